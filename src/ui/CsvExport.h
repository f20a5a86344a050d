#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace vemto {

// Asks where to save (a save dialog) and writes the model's rows in columns, each under its
// header, as CSV that spreadsheets open with Chinese text intact. A file that cannot be written
// is told in a box. False when nothing was written.
bool ExportModelAsCsv(QWidget* parent, const QAbstractItemModel& model, const std::vector<int>& columns,
                      const QString& suggestedName);

// Test hook: answers the save dialog instead of a person (an empty path is Cancel).
using SaveFileChooser = std::function<QString(QWidget* parent, const QString& suggestedName)>;
void SetSaveFileChooser(SaveFileChooser chooser);

} // namespace vemto
