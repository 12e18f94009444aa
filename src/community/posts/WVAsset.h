#pragma once
// One photo picked for a post: where it lives in the photo library (its album's id and URL and
// its own asset URL, which is its identity), a picture to show, and its upload state and
// progress, which it passes on to the tile that shows it. Archived with its three places only.
// Main thread.

#include "src/community/posts/WVAssetUIDeleagte.h"

#include "platform/core/Codable.h"
#include "platform/net/MultipartUpload.h"
#include "platform/views/Image.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace platform {
class KeyedUnarchiver;
}

class WVAsset : public platform::Codable, public platform::MultipartUploadProgressDelegate {
public:
    static constexpr char kArchiveClassName[] = "WVAsset";
    static constexpr char kGroupPropertyIDKey[] = "kWVPickerGroupPropertyID";
    static constexpr char kGroupPropertyURLKey[] = "kWVPickerGroupPropertyURL";
    static constexpr char kAssetPropertyURLKey[] = "kWVPickerAssetPropertyURL";
    static constexpr char kDescriptionFormat[] = "\n-%1\n-%2\n-%3\n";

    // `uploadStatus`.
    enum UploadStatus : qint32 {
        NotUploaded = 0,
        Waiting = 1,
        Uploading = 2,
        Uploaded = 3,
        Failed = 4,
    };

    WVAsset() = default;
    explicit WVAsset(const platform::KeyedUnarchiver& coder);
    static void registerForArchiving();
    QString className() const override;
    void encode(platform::KeyedArchiver& archiver) const override;

    const QString& groupPropertyID() const { return groupPropertyID_; }
    void setGroupPropertyID(const QString& id) { groupPropertyID_ = id; }
    const QUrl& groupPropertyURL() const { return groupPropertyURL_; }
    void setGroupPropertyURL(const QUrl& url) { groupPropertyURL_ = url; }
    const QUrl& assetPropertyURL() const { return assetPropertyURL_; }
    void setAssetPropertyURL(const QUrl& url) { assetPropertyURL_ = url; }
    // The absolute text of the asset URL: the key uploads are recorded under.
    QString identifier() const { return assetPropertyURL_.toString(QUrl::FullyEncoded); }

    // The tile showing the photo now (not owned; a destroyed tile reads as none).
    WVAssetUIDeleagte* viewDelegate() const { return viewDelegate_.get(); }
    void setViewDelegate(WVAssetUIDeleagte* delegate) { viewDelegate_.reset(delegate); }

    const platform::Image& photo() const { return photo_; }
    // A different picture is kept and the tile asked to show it.
    void setPhoto(const platform::Image& photo);
    float progress() const { return progress_; }
    // Upload progress: the state becomes uploading, and a new value reaches the tile.
    void setProgress(float progress);
    qint32 uploadStatus() const { return uploadStatus_; }
    // Keeps the state and tells the tile.
    void updateUploadStatus(qint32 status);

    // "\n-<album id>\n-<album URL>\n-<asset URL>\n".
    QString description() const;

    // Same class and same asset URL.
    friend bool operator==(const WVAsset& a, const WVAsset& b) {
        return a.assetPropertyURL_ == b.assetPropertyURL_;
    }

    // The upload's progress reaches setProgress().
    void multipartUploadProgress(platform::MultipartUpload* upload, double progress) override;

private:
    QString groupPropertyID_;
    QUrl groupPropertyURL_;
    QUrl assetPropertyURL_;
    platform::WeakDelegate<WVAssetUIDeleagte> viewDelegate_;
    platform::Image photo_;
    float progress_ = 0;
    qint32 uploadStatus_ = NotUploaded;
};
