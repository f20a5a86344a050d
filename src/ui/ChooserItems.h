#pragma once

#include <QComboBox>
#include <QString>

namespace vemto {

// The account and category choosers. Changes made by the program never count as the user's
// choice: no selection-change signal goes out for them.

// The first `leading` items of a list are fixed entries (such as "全部用户") that the functions
// below neither sort nor match.

// Inserts text where a sorted drop-down list keeps it (alphabetical, case ignored). The
// selection stays on the item it was on; a list without a selection keeps none.
void InsertSorted(QComboBox& combo, const QString& text, int leading = 0);
// Removes the first item whose text equals text exactly; when it was the selected one, the list
// is left without a selection. False when there is no such item.
bool RemoveFirst(QComboBox& combo, const QString& text, int leading = 0);
// Selects the first item whose text equals text exactly; false (selection unchanged) when none.
bool SelectFirst(QComboBox& combo, const QString& text, int leading = 0);
// Replaces the items by texts, in order, with nothing selected.
void SetItems(QComboBox& combo, const QStringList& texts);
// Clears the list's selection.
void ClearSelection(QComboBox& combo);

} // namespace vemto
