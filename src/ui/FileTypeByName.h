#pragma once

#include <QAbstractFileIconProvider>

namespace vemto {

// Icons and types of the files a file dialog lists, told by their names alone. Qt's own provider
// opens a file whose name says nothing (Wsvemto.dll-wal, -shm) to guess its type from its bytes,
// and closing that descriptor drops every POSIX lock the process holds on the file: the store's
// SQLite locks, so that another program takes the database for unused and removes its log.
class FileTypeByName : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

} // namespace vemto
