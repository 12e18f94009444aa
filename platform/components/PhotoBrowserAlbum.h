#pragma once
// The photo album pictures are saved to: the Pictures folder of the app home (what the photo
// picker shows by default). Saving needs photo access (the picker's authorisation state); a
// picture is written whole under a new name or not at all.

#include "platform/views/Image.h"

#include <QtCore/QString>

#include <functional>

namespace platform {

struct PhotoAlbumSaveResult {
    enum class Error { None, AccessDenied, NoImage, WriteFailed };
    Error error = Error::None;
    QString path; // the file written
    QString localizedDescription;

    bool isSuccess() const { return error == Error::None; }
};

class PhotoBrowserAlbum {
public:
    using Completion = std::function<void(const PhotoAlbumSaveResult&)>;

    // home()/Pictures.
    static QString directory();
    // Writes `image` as a PNG file of a new name in the album. Access not yet asked for is
    // granted as on a desktop; denied or restricted access writes nothing.
    static PhotoAlbumSaveResult saveImage(const Image& image);
    // The same, with the completion on the main thread at the next clock turn.
    static void saveImage(const Image& image, Completion completion);
};

} // namespace platform
