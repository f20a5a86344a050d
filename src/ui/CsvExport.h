#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace vemto {

// The role a model answers with a cell's (or header's) exported text where it differs from the
// shown one: the file keeps values a spreadsheet can compute with (seconds, not "3分5秒").
inline constexpr int kCsvRole = Qt::UserRole + 1;

// Asks where to save (a save dialog) and writes the model's rows in columns, each under its
// header, as CSV that spreadsheets open with Chinese text intact. A box then tells where the file
// went (ExportedMessage), or that it could not be written. False when nothing was written.
bool ExportModelAsCsv(QWidget* parent, const QAbstractItemModel& model, const std::vector<int>& columns,
                      const QString& suggestedName);

// "已导出 N 行，保存在：" and the file, as the system writes paths.
QString ExportedMessage(int rows, const QString& path);

// Test hook: answers the save dialog instead of a person (an empty path is Cancel).
using SaveFileChooser = std::function<QString(QWidget* parent, const QString& suggestedName)>;
void SetSaveFileChooser(SaveFileChooser chooser);

} // namespace vemto
