/*
 * Converts between the names of uploaded pictures, their files in the data folder and their
 * addresses on the picture host. Recognising an address goes through the same file lookup as
 * serving a name, so it takes the same names and also needs the file to exist at that moment.
 */
#include "tools/store-server/ImageUploads.h"

#include "tools/store-server/ServerContext.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace storeserver {

namespace imageuploads {

constexpr char kFolderName[] = "image-uploads";

} // namespace imageuploads

QString ImageUploads::folder(const ServerFolders& folders) {
    return QDir(folders.data).filePath(QString::fromLatin1(imageuploads::kFolderName));
}

QString ImageUploads::storedFile(const ServerFolders& folders, const QString& name) {
    // Only names the server makes, so a name never leads outside the folder.
    static const QRegularExpression made(QStringLiteral("^[0-9a-f]{32}\\.(jpg|png)$"));
    if (!made.match(name).hasMatch()) {
        return {};
    }
    const QString path = QDir(folder(folders)).filePath(name);
    return QFileInfo(path).isFile() ? path : QString();
}

QString ImageUploads::ownPicturePath(const ServerFolders& folders, const QString& origin,
                                     const QString& address) {
    // The comparison is literal: an address with another scheme, host spelling or port than
    // `origin` gives an empty text.
    const QString prefix = origin + QString::fromLatin1(kPathPrefix);
    if (!address.startsWith(prefix)) {
        return {};
    }
    const QString name = address.mid(prefix.size());
    return storedFile(folders, name).isEmpty() ? QString()
                                               : QString::fromLatin1(kPathPrefix) + name;
}

} // namespace storeserver
