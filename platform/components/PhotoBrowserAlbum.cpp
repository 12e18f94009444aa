#include "platform/components/PhotoBrowserAlbum.h"

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/views/ImagePickerController.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>

namespace platform {

namespace {

constexpr const char* kFolderName = "Pictures";
constexpr const char* kNoAccess = "无法访问相册";
constexpr const char* kNoImage = "没有可保存的图片";
constexpr const char* kWriteFailed = "图片保存失败";

PhotoAlbumSaveResult failure(PhotoAlbumSaveResult::Error error, const char* description) {
    PhotoAlbumSaveResult result;
    result.error = error;
    result.localizedDescription = QString::fromUtf8(description);
    return result;
}

// IMG_yyyyMMdd_HHmmss.png, numbered when a picture of that second exists already.
QString freshPath(const QString& folder) {
    const QString stem =
        QStringLiteral("IMG_") + Clock::current().now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = QDir(folder).filePath(stem + QStringLiteral(".png"));
    for (int n = 2; QFile::exists(path); ++n) {
        path = QDir(folder).filePath(stem + QStringLiteral("_%1.png").arg(n));
    }
    return path;
}

} // namespace

QString PhotoBrowserAlbum::directory() {
    return QDir(Paths::home()).filePath(QString::fromLatin1(kFolderName));
}

PhotoAlbumSaveResult PhotoBrowserAlbum::saveImage(const Image& image) {
    using Status = ImagePickerController::AuthorizationStatus;
    if (ImagePickerController::authorizationStatus() == Status::NotDetermined) {
        ImagePickerController::setAuthorizationStatus(Status::Authorized);
    }
    if (ImagePickerController::authorizationStatus() != Status::Authorized) {
        return failure(PhotoAlbumSaveResult::Error::AccessDenied, kNoAccess);
    }
    if (image.isNull()) {
        return failure(PhotoAlbumSaveResult::Error::NoImage, kNoImage);
    }
    const QString folder = directory();
    if (!Paths::ensureDirectory(folder)) {
        return failure(PhotoAlbumSaveResult::Error::WriteFailed, kWriteFailed);
    }
    const QString path = freshPath(folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image.pngData()) <= 0 || !file.commit()) {
        return failure(PhotoAlbumSaveResult::Error::WriteFailed, kWriteFailed);
    }
    PhotoAlbumSaveResult result;
    result.path = path;
    return result;
}

void PhotoBrowserAlbum::saveImage(const Image& image, Completion completion) {
    const PhotoAlbumSaveResult result = saveImage(image);
    Clock::current().schedule(0, [result, completion = std::move(completion)] {
        if (completion) {
            completion(result);
        }
    });
}

} // namespace platform
