/*
 * Edits the item lists of combo boxes while keeping the selection under control. Each function
 * blocks the box's signals before it changes anything, and RemoveFirst and SelectFirst share
 * FindExact for the lookup. Inserting and removing work out the selected index anew, since Qt
 * adjusts it by its own rules.
 */
#include "ui/ChooserItems.h"

#include <QSignalBlocker>
#include <algorithm>

namespace vemto {

namespace {

int FindExact(const QComboBox& combo, const QString& text, int leading) {
    for (int i = leading; i < combo.count(); ++i) {
        if (combo.itemText(i) == text) {
            return i;
        }
    }
    return -1;
}

bool SortsBefore(const QString& a, const QString& b) {
    // Case decides only between texts that are otherwise equal, so that "anna" and "Anna" keep a
    // fixed order.
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

} // namespace

void InsertSorted(QComboBox& combo, const QString& text, int leading) {
    const QSignalBlocker blocker(&combo);
    const int selected = combo.currentIndex();
    int position = std::min(leading, combo.count());
    // An equal text does not sort before its twin, so a duplicate lands after those already there.
    while (position < combo.count() && !SortsBefore(text, combo.itemText(position))) {
        ++position;
    }
    // With Anna at 0 and carl selected at 1, Bob goes in at 1 and the selection moves to 2.
    combo.insertItem(position, text);
    // A drop-down list selects its first item by itself; keep the selection where it was.
    combo.setCurrentIndex(selected < 0 ? -1 : (selected >= position ? selected + 1 : selected));
}

bool RemoveFirst(QComboBox& combo, const QString& text, int leading) {
    const QSignalBlocker blocker(&combo);
    const int found = FindExact(combo, text, leading);
    if (found < 0) {
        return false;
    }
    const int selected = combo.currentIndex();
    combo.removeItem(found);
    combo.setCurrentIndex(selected == found || selected < 0 ? -1
                                                            : (selected > found ? selected - 1 : selected));
    return true;
}

bool SelectFirst(QComboBox& combo, const QString& text, int leading) {
    const int found = FindExact(combo, text, leading);
    if (found < 0) {
        return false;
    }
    const QSignalBlocker blocker(&combo);
    combo.setCurrentIndex(found);
    return true;
}

void SetItems(QComboBox& combo, const QStringList& texts) {
    const QSignalBlocker blocker(&combo);
    combo.clear();
    combo.addItems(texts);
    combo.setCurrentIndex(-1);
}

void ClearSelection(QComboBox& combo) {
    const QSignalBlocker blocker(&combo);
    combo.setCurrentIndex(-1);
}

} // namespace vemto
