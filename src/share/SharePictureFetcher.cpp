/*
 * Downloads a picture from an outside address and answers with it or with the app icon. fetch()
 * makes an object for a single request: start() sends it, onReadyRead() gathers the bytes in
 * data_, and the end of the reply, the timeout or a broken limit leads to finish(). That is the
 * one way out: finished_ lets it run once, and it decodes on a background queue, then returns to
 * the main queue to answer and delete the object.
 */
#include "src/share/SharePictureFetcher.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/net/HttpClient.h"
#include "platform/net/TrustedCertificates.h"

#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslConfiguration>

void SharePictureFetcher::fetch(const QString& address, QObject* context, Done done) {
    // Owned by itself: it goes once it has answered.
    auto* fetcher = new SharePictureFetcher(context, std::move(done));
    // StrictMode refuses a malformed address instead of repairing it; the invalid URL then fails
    // isFetchable().
    const QUrl url(address, QUrl::StrictMode);
    if (!isFetchable(url)) {
        platform::DispatchQueue::main()->async([fetcher = QPointer<SharePictureFetcher>(fetcher)] {
            if (fetcher) {
                fetcher->giveUp();
            }
        });
        return;
    }
    fetcher->start(url);
}

bool SharePictureFetcher::isFetchable(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

platform::Image SharePictureFetcher::appIcon() {
    return platform::Image::named(QString::fromLatin1(kAppIconName));
}

// hasContext_ records whether a context was given at all, since a QPointer whose object has gone
// looks the same as one that was null from the start.
SharePictureFetcher::SharePictureFetcher(QObject* context, Done done)
    : context_(context)
    , hasContext_(context != nullptr)
    , done_(std::move(done)) {}

SharePictureFetcher::~SharePictureFetcher() {
    platform::Clock::current().cancel(timer_);
    if (reply_) {
        reply_->abort();
        reply_->deleteLater();
    }
}

void SharePictureFetcher::start(const QUrl& url) {
    QNetworkRequest request(url);
    // A redirect may go on to another web address, never to a file or from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("User-Agent", platform::HttpClient::shared().userAgent().toUtf8());
#if QT_CONFIG(ssl)
    QSslConfiguration tls = request.sslConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setCaCertificates(platform::TrustedCertificates::caCertificates());
    request.setSslConfiguration(tls);
#endif
    reply_ = platform::HttpClient::shared().networkAccessManager().get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &SharePictureFetcher::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &SharePictureFetcher::onFinished);
    // The time runs over the whole exchange, redirects included, and is not restarted when data
    // arrives, so a slow trickle is ended as well.
    timer_ = platform::Clock::current().schedule(
        kTimeoutMs, [this] { giveUp(); }, this);
}

void SharePictureFetcher::onReadyRead() {
    if (!reply_ || finished_) {
        return;
    }
    // An announced length over the cap ends it before anything is read.
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > kMaxBytes) {
        giveUp();
        return;
    }
    // Asks for at most one byte beyond the cap: with 5242880 bytes held it still reads 1, and
    // getting that byte proves the answer too long. This also covers answers that announce no
    // length.
    data_ += reply_->read(kMaxBytes + 1 - data_.size());
    if (data_.size() > kMaxBytes) {
        giveUp();
    }
}

void SharePictureFetcher::onFinished() {
    if (!reply_ || finished_) {
        return;
    }
    // Bytes may still wait in the reply when it ends. Taking them can itself pass the cap and
    // finish the fetch, hence the second test of finished_.
    onReadyRead();
    if (finished_) {
        return;
    }
    // An error page may have a body too, so only a 2xx status counts. Without a status the value
    // is 0 and the icon is answered.
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply_->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    finish(ok ? data_ : QByteArray());
}

void SharePictureFetcher::giveUp() {
    finish({});
}

void SharePictureFetcher::finish(const QByteArray& data) {
    if (finished_) {
        return;
    }
    finished_ = true;
    platform::Clock::current().cancel(timer_);
    timer_ = 0;
    if (reply_) {
        // abort() emits finished() at once, which would lead back into onFinished(), so the
        // connections are cut first.
        disconnect(reply_, nullptr, this, nullptr);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    data_.clear();
    // Decoding a picture of some megabytes takes a while: off the main thread.
    platform::DispatchQueue::global()->async([data, self = QPointer<SharePictureFetcher>(this)] {
        // A failed fetch arrives here as empty data and takes the same path as a picture that does
        // not decode: a null image, which becomes the icon.
        QImage decoded = data.isEmpty() ? QImage() : QImage::fromData(data);
        platform::DispatchQueue::main()->async([self, decoded = std::move(decoded)] {
            if (!self) {
                return;
            }
            const platform::Image picture = decoded.isNull() ? appIcon() : platform::Image(decoded);
            // If a context was given and has gone, the answer is dropped but the object is still
            // deleted below. A fetch started with a null context is answered regardless.
            if ((!self->hasContext_ || self->context_) && self->done_) {
                self->done_(picture);
            }
            self->deleteLater();
        });
    });
}
