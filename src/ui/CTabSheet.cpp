/*
 * Adds pages up to a limit and ignores needless or out-of-range page switches.
 */
#include "ui/CTabSheet.h"

namespace vemto {

CTabSheet::CTabSheet(QWidget* parent) : QTabWidget(parent) {}

bool CTabSheet::addPage(const QString& title, QWidget* page) {
    if (count() >= kMaxPages) {
        // The refused page is not reparented, so it stays with the caller.
        return false;
    }
    addTab(page, title);
    return true;
}

void CTabSheet::showPage(int index) {
    if (count() > 1 && index >= 0 && index < count() && currentIndex() != index) {
        setCurrentIndex(index);
    }
}

} // namespace vemto
