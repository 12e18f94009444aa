/*
 * Keeps pictures as PNG files in one folder under the app home and reads them back by file URL.
 * Both directions check the photo picker's authorisation state first, but only saving turns an
 * undecided state into a granted one. Failures come back as filled-in result values, so a caller
 * looks at the error field before using the path or image. The overloads that take a completion
 * wrap the synchronous ones or their helpers and deliver the result after the call has returned.
 */
#include "platform/components/PhotoBrowserAlbum.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Paths.h"
#include "platform/views/ImagePickerController.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QImageReader>

namespace platform {

namespace {

constexpr const char* kFolderName = "Pictures";
constexpr const char* kNoAccess = "无法访问相册";
constexpr const char* kNoImage = "没有可保存的图片";
constexpr const char* kWriteFailed = "图片保存失败";
constexpr const char* kAlbumID = "zozuru.album.pictures";

// The path stays empty in a failed result.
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
    // The first picture of a second gets the bare stem, and later ones count from 2:
    // IMG_20240101_120000.png, then IMG_20240101_120000_2.png, then _3.
    QString path = QDir(folder).filePath(stem + QStringLiteral(".png"));
    for (int n = 2; QFile::exists(path); ++n) {
        path = QDir(folder).filePath(stem + QStringLiteral("_%1.png").arg(n));
    }
    return path;
}

// An undecided state counts as no access here, so reading is refused until something, such as a
// first save, has set it to Authorized.
bool authorised() {
    return ImagePickerController::authorizationStatus() ==
           ImagePickerController::AuthorizationStatus::Authorized;
}

PhotoAlbumAsset failedAsset(PhotoAlbumAsset::Error error, const char* domain, int code,
                            const QString& description) {
    PhotoAlbumAsset asset;
    asset.error = error;
    asset.domain = QString::fromLatin1(domain);
    asset.code = code;
    asset.localizedDescription = description;
    return asset;
}

PhotoAlbumAsset refusedAsset() {
    return failedAsset(PhotoAlbumAsset::Error::AccessDenied, PhotoAlbumAsset::kAccessDeniedDomain,
                       PhotoAlbumAsset::kAccessDeniedCode, QString::fromUtf8(kNoAccess));
}

// Any thread: only a file directly inside `album` is read, so a URL never leads the read
// anywhere else.
PhotoAlbumAsset readAsset(const QUrl& url, const QString& album) {
    const QFileInfo file(url.isLocalFile() ? url.toLocalFile() : QString());
    // Canonical paths have symbolic links resolved, so a link in the album to a file elsewhere is
    // judged by its target's folder and reported as not found. A file in a subfolder fails too,
    // because its parent is not the album itself.
    if (!url.isLocalFile() || !file.isFile() ||
        file.canonicalPath() != QFileInfo(album).canonicalFilePath()) {
        return failedAsset(PhotoAlbumAsset::Error::NotFound, PhotoAlbumAsset::kNotFoundDomain,
                           PhotoAlbumAsset::kNotFoundCode,
                           QString::fromLatin1(PhotoAlbumAsset::kNotFoundText));
    }
    QImageReader reader(file.canonicalFilePath());
    // Applies the orientation stored in the file's metadata; without it, photos taken with a
    // turned camera would come out sideways.
    reader.setAutoTransform(true);
    PhotoAlbumAsset asset;
    asset.image = reader.read();
    if (asset.image.isNull()) {
        return failedAsset(PhotoAlbumAsset::Error::Broken, PhotoAlbumAsset::kBrokenDomain,
                           PhotoAlbumAsset::kBrokenCode,
                           QString::fromLatin1(PhotoAlbumAsset::kBrokenText));
    }
    return asset;
}

} // namespace

QString PhotoBrowserAlbum::directory() {
    return QDir(Paths::home()).filePath(QString::fromLatin1(kFolderName));
}

QString PhotoBrowserAlbum::persistentID() {
    return QString::fromLatin1(kAlbumID);
}

QUrl PhotoBrowserAlbum::albumURL() {
    return QUrl::fromLocalFile(directory());
}

QUrl PhotoBrowserAlbum::assetURLForPath(const QString& path) {
    // A relative path is resolved against the working directory. Whether the file exists or lies
    // in the album is checked only when the URL is read.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

PhotoAlbumAsset PhotoBrowserAlbum::assetForURL(const QUrl& url) {
    return authorised() ? readAsset(url, directory()) : refusedAsset();
}

void PhotoBrowserAlbum::assetForURL(const QUrl& url, AssetCompletion completion) {
    // Access and the album are read here, on the main thread, where tests and settings set
    // them; only the decoding moves to the background.
    if (!authorised()) {
        // Even a refusal is delivered through the clock, so the completion does not run inside
        // this call and callers see the same order of events on both paths.
        Clock::current().schedule(0, [completion = std::move(completion)] {
            if (completion) {
                completion(refusedAsset());
            }
        });
        return;
    }
    // The folder is captured by value now, so a later change of home does not affect a read
    // already queued. The lambda is mutable so that the completion can be moved on into the
    // main-queue block.
    DispatchQueue::global()->async(
        [url, album = directory(), completion = std::move(completion)]() mutable {
            PhotoAlbumAsset asset = readAsset(url, album);
            DispatchQueue::main()->async(
                [asset = std::move(asset), completion = std::move(completion)] {
                    if (completion) {
                        completion(asset);
                    }
                });
        });
}

PhotoAlbumSaveResult PhotoBrowserAlbum::saveImage(const Image& image) {
    using Status = ImagePickerController::AuthorizationStatus;
    // Must come before the access check below, or the first save with an undecided state would be
    // refused.
    if (ImagePickerController::authorizationStatus() == Status::NotDetermined) {
        ImagePickerController::setAuthorizationStatus(Status::Authorized);
    }
    if (ImagePickerController::authorizationStatus() != Status::Authorized) {
        return failure(PhotoAlbumSaveResult::Error::AccessDenied, kNoAccess);
    }
    // Tested before the folder is made, so a null image leaves nothing on disk.
    if (image.isNull()) {
        return failure(PhotoAlbumSaveResult::Error::NoImage, kNoImage);
    }
    const QString folder = directory();
    if (!Paths::ensureDirectory(folder)) {
        return failure(PhotoAlbumSaveResult::Error::WriteFailed, kWriteFailed);
    }
    const QString path = freshPath(folder);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it under the final name only on commit, so an
    // early exit here leaves no partial picture. Empty PNG data writes 0 bytes and counts as a
    // failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(image.pngData()) <= 0 || !file.commit()) {
        return failure(PhotoAlbumSaveResult::Error::WriteFailed, kWriteFailed);
    }
    PhotoAlbumSaveResult result;
    result.path = path;
    return result;
}

// The file is written before this returns; only the completion is put off.
void PhotoBrowserAlbum::saveImage(const Image& image, Completion completion) {
    const PhotoAlbumSaveResult result = saveImage(image);
    Clock::current().schedule(0, [result, completion = std::move(completion)] {
        if (completion) {
            completion(result);
        }
    });
}

} // namespace platform
