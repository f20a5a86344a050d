#include "ui/CsvExport.h"

#include "app/CsvWriter.h"
#include "ui/FileTypeByName.h"
#include "ui/MessageBoxService.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace vemto {

namespace {

SaveFileChooser& Chooser() {
    static SaveFileChooser chooser;
    return chooser;
}

QString ChooseFile(QWidget* parent, const QString& suggestedName) {
    if (Chooser()) {
        return Chooser()(parent, suggestedName);
    }
    // The documents folder, never the program's, where the database may lie. Qt's own dialog
    // everywhere, with a provider that reads no file: a dialog of the desktop's runs in this
    // process too and sniffs the files it lists.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(folder).exists()) {
        folder = QDir::homePath(); // a missing folder would make Qt start in the working folder
    }
    FileTypeByName fileTypes;
    QFileDialog dialog(parent, QStringLiteral("导出CSV"), folder);
    dialog.setNameFilters({QStringLiteral("CSV 文件 (*.csv)"), QStringLiteral("所有文件 (*)")});
    dialog.setObjectName(QStringLiteral("csvSaveDialog"));
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontResolveSymlinks |
                      QFileDialog::DontUseCustomDirectoryIcons);
    dialog.setIconProvider(&fileTypes);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

std::string Field(const QVariant& exported, const QVariant& shown) {
    return (exported.isValid() ? exported : shown).toString().toStdString();
}

// The model's rows in columns, each under its header, one row at a time through one list of
// fields.
void WriteRows(CsvWriter& csv, const QAbstractItemModel& model, const std::vector<int>& columns) {
    std::vector<std::string> fields(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        fields[i] = Field(model.headerData(columns[i], Qt::Horizontal, kCsvRole),
                          model.headerData(columns[i], Qt::Horizontal));
    }
    csv.row(fields);
    for (int row = 0; row < model.rowCount(); ++row) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const QModelIndex cell = model.index(row, columns[i]);
            fields[i] = Field(model.data(cell, kCsvRole), model.data(cell));
        }
        csv.row(fields);
    }
}

} // namespace

QString ExportedMessage(int rows, const QString& path) {
    return QStringLiteral("已导出 %1 行，保存在：\n%2").arg(rows).arg(QDir::toNativeSeparators(path));
}

void SetSaveFileChooser(SaveFileChooser chooser) {
    Chooser() = std::move(chooser);
}

bool ExportModelAsCsv(QWidget* parent, const QAbstractItemModel& model, const std::vector<int>& columns,
                      const QString& suggestedName) {
    const QString path = ChooseFile(parent, suggestedName);
    if (path.isEmpty()) {
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = WriteCsvFile(std::filesystem::path(path.toStdU16String()),
                                      [&](CsvWriter& csv) { WriteRows(csv, model, columns); });
    QApplication::restoreOverrideCursor();
    if (!written) {
        MessageBoxService::showMessage(parent, QStringLiteral("无法写入文件：") + path, {},
                                       QMessageBox::Warning);
        return false;
    }
    MessageBoxService::showMessage(parent, ExportedMessage(model.rowCount(), path));
    return true;
}

} // namespace vemto
