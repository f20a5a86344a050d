/*
 * Gives a file dialog its icons and type names from the style and the MIME database, looking at no
 * more than whether an entry is a folder and what it is called.
 */
#include "ui/FileTypeByName.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

namespace vemto {

QIcon FileTypeByName::icon(IconType type) const {
    const bool folder = type == Folder || type == Desktop || type == Trashcan || type == Network;
    return QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
}

QIcon FileTypeByName::icon(const QFileInfo& info) const {
    return icon(info.isDir() ? Folder : File);
}

QString FileTypeByName::type(const QFileInfo& info) const {
    if (info.isDir()) {
        return QStringLiteral("文件夹");
    }
    // MatchExtension: the name decides, the file is never opened.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    // The default type means that no known pattern fits the name.
    return mime.isDefault() ? QStringLiteral("文件") : mime.comment();
}

} // namespace vemto
