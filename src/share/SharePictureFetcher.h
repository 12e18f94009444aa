#pragma once
// The picture of a share whose address comes from outside (a share-back link's "imgURL"): only
// http and https addresses are fetched, the whole answer within 10 s and at most 5 MB, and only
// a picture that decodes is taken; anything else gives the app's icon "Icon-114.png". The
// picture is decoded off the main thread. Main thread only.

#include "platform/views/Image.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <cstdint>
#include <functional>

class QNetworkReply;

class SharePictureFetcher : public QObject {
    Q_OBJECT

public:
    static constexpr char kAppIconName[] = "Icon-114.png";
    static constexpr qint64 kTimeoutMs = 10000;
    static constexpr qint64 kMaxBytes = 5 * 1024 * 1024;

    using Done = std::function<void(const platform::Image& picture)>;

    // Fetches the picture at `address`; `done` runs once on the main thread (never before this
    // returns) with it or the app icon, unless `context` has gone by then.
    static void fetch(const QString& address, QObject* context, Done done);

    // Whether the address may be fetched: http or https with a host.
    static bool isFetchable(const QUrl& url);
    static platform::Image appIcon();

    ~SharePictureFetcher() override;

private:
    SharePictureFetcher(QObject* context, Done done);
    void start(const QUrl& url);
    void onReadyRead();
    void onFinished();
    // Stops the fetch and answers the icon.
    void giveUp();
    void finish(const QByteArray& data);

    QPointer<QObject> context_;
    bool hasContext_ = false;
    Done done_;
    QPointer<QNetworkReply> reply_;
    QByteArray data_;
    std::uint64_t timer_ = 0;
    bool finished_ = false;
};
