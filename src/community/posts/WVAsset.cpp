/*
 * Holds one picked photo with its upload state and reports changes to the tile that shows it. The
 * upload's progress comes in through multipartUploadProgress() and goes on to setProgress(), which
 * first moves the state to uploading if it is not there yet. Archiving writes the three places
 * under fixed keys and the decoding constructor reads the same keys, so a restored asset has its
 * picture, progress and state at their defaults.
 */
#include "src/community/posts/WVAsset.h"

#include "platform/core/CodableRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

WVAsset::WVAsset(const platform::KeyedUnarchiver& coder)
    : groupPropertyID_(coder.decodeString(key(kGroupPropertyIDKey)))
    , groupPropertyURL_(QUrl(coder.decodeString(key(kGroupPropertyURLKey))))
    , assetPropertyURL_(QUrl(coder.decodeString(key(kAssetPropertyURLKey)))) {}

void WVAsset::registerForArchiving() {
    platform::CodableRegistry::registerClass<WVAsset>(key(kArchiveClassName));
}

QString WVAsset::className() const {
    return key(kArchiveClassName);
}

void WVAsset::encode(platform::KeyedArchiver& archiver) const {
    archiver.encodeString(key(kGroupPropertyIDKey), groupPropertyID_);
    archiver.encodeString(key(kGroupPropertyURLKey),
                          groupPropertyURL_.toString(QUrl::FullyEncoded));
    archiver.encodeString(key(kAssetPropertyURLKey), identifier());
}

void WVAsset::setPhoto(const platform::Image& photo) {
    // Cache keys are compared instead of pixels, so setting the same shared image again leaves the
    // tile alone.
    if (photo.qimage().cacheKey() == photo_.qimage().cacheKey() &&
        photo.isNull() == photo_.isNull()) {
        return;
    }
    photo_ = photo;
    if (WVAssetUIDeleagte* tile = viewDelegate()) {
        tile->loadImageIfNeeded();
    }
}

void WVAsset::setProgress(float progress) {
    if (uploadStatus_ != Uploading) {
        updateUploadStatus(Uploading);
    }
    // A first report of 0 still switches the state to uploading, but it equals the starting
    // progress and goes no further.
    if (progress == progress_) {
        return;
    }
    progress_ = progress;
    if (WVAssetUIDeleagte* tile = viewDelegate()) {
        tile->updateUploadProgress(progress);
    }
}

void WVAsset::updateUploadStatus(qint32 status) {
    uploadStatus_ = status;
    if (WVAssetUIDeleagte* tile = viewDelegate()) {
        tile->updateUploadStatus(status);
    }
}

QString WVAsset::description() const {
    return QString::fromLatin1(kDescriptionFormat)
        .arg(groupPropertyID_, groupPropertyURL_.toString(QUrl::FullyEncoded), identifier());
}

void WVAsset::multipartUploadProgress(platform::MultipartUpload*, double progress) {
    setProgress(float(progress));
}
