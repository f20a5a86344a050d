#pragma once

#include <QTabWidget>

namespace vemto {

// The main window's tab sheet: up to 16 pages, one shown at a time. A click on a tab shows its
// page; the program shows a page with showPage.
class CTabSheet : public QTabWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPages = 16;

    explicit CTabSheet(QWidget* parent = nullptr);

    // Appends a page; a seventeenth page is not added (false).
    bool addPage(const QString& title, QWidget* page);
    // Shows the page at index and selects its tab, unless it is shown already.
    void showPage(int index);
};

} // namespace vemto
