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

std::vector<std::vector<std::string>> Rows(const QAbstractItemModel& model, const std::vector<int>& columns) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(static_cast<std::size_t>(model.rowCount()) + 1);
    std::vector<std::string> header;
    for (int column : columns) {
        header.push_back(Field(model.headerData(column, Qt::Horizontal, kCsvRole),
                               model.headerData(column, Qt::Horizontal)));
    }
    rows.push_back(std::move(header));
    for (int row = 0; row < model.rowCount(); ++row) {
        std::vector<std::string> fields;
        fields.reserve(columns.size());
        for (int column : columns) {
            const QModelIndex cell = model.index(row, column);
            fields.push_back(Field(model.data(cell, kCsvRole), model.data(cell)));
        }
        rows.push_back(std::move(fields));
    }
    return rows;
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
    const bool written = WriteCsvFile(std::filesystem::path(path.toStdU16String()), Rows(model, columns));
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
