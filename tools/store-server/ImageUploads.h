#pragma once
// The pictures readers upload for their posts: kept in the data folder under names the server
// makes, shown by the picture host at "/zqs/up/<name>", and recognised again when a post names
// them by their address.

#include <QtCore/QString>

namespace storeserver {

struct ServerContext;
struct ServerFolders;

class ImageUploads {
public:
    // The picture host's path of the uploads.
    static constexpr char kPathPrefix[] = "/zqs/up/";

    // The folder of the uploads.
    static QString folder(const ServerFolders& folders);
    // The stored file of a picture-host name below "up/" ("<32 hex>.jpg" or ".png"); "" when
    // the name is no upload or the file is gone.
    static QString storedFile(const ServerFolders& folders, const QString& name);
    // The picture-host path ("/zqs/up/…") of an address `origin` + path that names a stored
    // upload; "" for any other address.
    static QString ownPicturePath(const ServerFolders& folders, const QString& origin,
                                  const QString& address);
};

} // namespace storeserver
