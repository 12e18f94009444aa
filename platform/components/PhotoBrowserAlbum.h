#pragma once
// The photo album pictures are saved to: the Pictures folder of the app home (what the photo
// picker shows by default). Saving needs photo access (the picker's authorisation state); a
// picture is written whole under a new name or not at all.

#include "platform/views/Image.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <functional>

namespace platform {

struct PhotoAlbumSaveResult {
    enum class Error { None, AccessDenied, NoImage, WriteFailed };
    Error error = Error::None;
    QString path; // the file written
    QString localizedDescription;

    bool isSuccess() const { return error == Error::None; }
};

// A picture of the album looked up by its asset URL: the full-resolution picture, upright, or
// why there is none.
struct PhotoAlbumAsset {
    enum class Error { None, AccessDenied, NotFound, Broken };
    // The codes and texts the library's callers see.
    static constexpr int kNotFoundCode = 404;
    static constexpr const char* kNotFoundDomain = "Error Domain";
    static constexpr const char* kNotFoundText = "image not found";
    static constexpr int kBrokenCode = 500;
    static constexpr const char* kBrokenDomain = "Bad Domain";
    static constexpr const char* kBrokenText = "image is broken";
    static constexpr int kAccessDeniedCode = 403;
    static constexpr const char* kAccessDeniedDomain = "Photo Library Domain";

    Error error = Error::None;
    QImage image;
    QString domain;
    int code = 0;
    QString localizedDescription;

    bool isSuccess() const { return error == Error::None; }
};

class PhotoBrowserAlbum {
public:
    using Completion = std::function<void(const PhotoAlbumSaveResult&)>;
    using AssetCompletion = std::function<void(const PhotoAlbumAsset&)>;

    // home()/Pictures.
    static QString directory();
    // The album's persistent id and its URL (what a picked photo records as its group).
    static QString persistentID();
    static QUrl albumURL();
    // The asset URL of a picture file of the album (a file URL).
    static QUrl assetURLForPath(const QString& path);
    // Reads the picture an asset URL names, at full resolution: not found for a URL that names
    // no picture file directly inside the album (nothing outside it is ever read), broken for a
    // file that does not decode, refused without photo access.
    static PhotoAlbumAsset assetForURL(const QUrl& url);
    // The same, decoded on a background queue; the completion runs on the main thread.
    static void assetForURL(const QUrl& url, AssetCompletion completion);
    // Writes `image` as a PNG file of a new name in the album. Access not yet asked for is
    // granted as on a desktop; denied or restricted access writes nothing.
    static PhotoAlbumSaveResult saveImage(const Image& image);
    // The same, with the completion on the main thread at the next clock turn.
    static void saveImage(const Image& image, Completion completion);
};

} // namespace platform
