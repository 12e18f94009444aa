/*
 * Posts a multipart form through the shared network access manager and reports progress and the
 * end to delegates. start() opens the body and hands it to the reply, whose signals drive the
 * rest: progress restarts the time-out, and finished leads through onReplyFinished() to finish().
 * running_ is both the state of the attempt and the sign that one is under way; finish() and
 * cancel() move it out first, so only one of them ends an attempt. finish() tells the delegate,
 * cancel() does not.
 */
#include "platform/net/MultipartUpload.h"

#include "platform/core/Clock.h"
#include "platform/net/HttpClient.h"
#include "platform/net/MultipartFormData.h"
#include "platform/net/TrustedCertificates.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#if QT_CONFIG(ssl)
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>
#endif

#include <algorithm>

namespace platform {

struct MultipartUpload::Running {
    QPointer<QNetworkReply> reply;
    Clock::TimerId timer = 0;
    bool timedOut = false;
};

MultipartUpload::MultipartUpload(const QUrl& url, QObject* parent)
    : QObject(parent)
    , url_(url)
    , body_(std::make_unique<MultipartFormData>()) {}

MultipartUpload::~MultipartUpload() {
    // Aborts the reply while body_, which it reads from, still exists.
    cancel();
}

void MultipartUpload::addField(const QString& name, const QString& value) {
    body_->addField(name, value);
}

void MultipartUpload::addFile(const QString& name, const QString& filePath, const QString& fileName,
                              const QByteArray& contentType) {
    body_->addFile(name, filePath, fileName, contentType);
}

void MultipartUpload::addFileData(const QString& name, const QByteArray& data,
                                  const QString& fileName, const QByteArray& contentType) {
    body_->addFileData(name, data, fileName, contentType);
}

bool MultipartUpload::isRunning() const {
    return running_ != nullptr;
}

void MultipartUpload::start() {
    if (running_) {
        return;
    }
    // Set before open() is tried, because finish() does nothing without it and a failed open must
    // still be reported.
    running_ = std::make_unique<Running>();
    bytesSent_ = 0;
    if (!body_->open(QIODevice::ReadOnly)) {
        const TransportError error{TransportError::Kind::Other, body_->errorString()};
        // The delegate never hears of the end before start() returns.
        running_->timer = Clock::current().schedule(
            0, [this, error] { finish(error); }, this);
        return;
    }
    totalBytes_ = body_->size();

    QNetworkRequest request(url_);
    // HTTP/1.1 only, as HttpClient::issue() says why.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("User-Agent", HttpClient::shared().userAgent().toUtf8());
    request.setRawHeader("Content-Type", body_->contentType());
    request.setHeader(QNetworkRequest::ContentLengthHeader, qint64(totalBytes_));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
#if QT_CONFIG(ssl)
    if (url_.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = request.sslConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls.setCaCertificates(TrustedCertificates::caCertificates());
        request.setSslConfiguration(tls);
    }
#endif
    // The reply reads body_ while it sends and does not own it, so the body has to stay open until
    // finish() or cancel().
    QNetworkReply* reply = HttpClient::shared().networkAccessManager().post(request, body_.get());
    running_->reply = reply;
    connect(reply, &QNetworkReply::uploadProgress, this,
            [this](qint64 sent, qint64) { onProgress(sent); });
    // Answer bytes count as activity too: a slow answer is not a stalled line.
    connect(reply, &QNetworkReply::downloadProgress, this, [this] { restartTimeout(); });
    connect(reply, &QNetworkReply::finished, this, [this] { onReplyFinished(); });
    // Also covers the time before the first progress signal, such as a connection that never
    // opens.
    restartTimeout();
}

void MultipartUpload::cancel() {
    if (!running_) {
        return;
    }
    const std::unique_ptr<Running> running = std::move(running_);
    Clock::current().cancel(running->timer);
    if (QNetworkReply* reply = running->reply) {
        reply->disconnect(this);
        reply->abort();
        // cancel() may be called from inside one of the reply's own signals, through the progress
        // delegate, so the reply is not deleted on the spot.
        reply->deleteLater();
    }
    body_->close();
}

void MultipartUpload::onProgress(std::int64_t sent) {
    if (!running_) {
        return;
    }
    restartTimeout();
    if (sent <= bytesSent_) {
        return;
    }
    bytesSent_ = sent;
    // With 512 of 2048 bytes sent the delegate gets 0.25; the test on totalBytes_ keeps the
    // division from a zero divisor.
    if (progressDelegate_ && totalBytes_ > 0) {
        progressDelegate_->multipartUploadProgress(
            this, std::clamp(double(sent) / double(totalBytes_), 0.0, 1.0));
    }
}

void MultipartUpload::restartTimeout() {
    if (!running_) {
        return;
    }
    Clock& clock = Clock::current();
    clock.cancel(running_->timer);
    // The limit is on silence, not on the whole upload: 2.5 seconds become 2500 ms counted from
    // the last activity, and a negative setting counts as 0.
    const auto timeoutMs = static_cast<qint64>(std::max(0.0, timeoutSeconds_) * 1000.0);
    running_->timer = clock.schedule(
        timeoutMs, [this] { onTimeout(); }, this);
}

void MultipartUpload::onTimeout() {
    if (!running_) {
        return;
    }
    running_->timer = 0;
    // Must be set before abort(), which runs finish() before it returns; finish() passes the flag
    // on so that a time-out can be told from another abort.
    running_->timedOut = true;
    if (QNetworkReply* reply = running_->reply) {
        reply->abort(); // finishes the reply, which lands in onReplyFinished
    }
}

void MultipartUpload::onReplyFinished() {
    finish({});
}

void MultipartUpload::finish(const TransportError& failure) {
    if (!running_) {
        return;
    }
    const std::unique_ptr<Running> running = std::move(running_);
    Clock::current().cancel(running->timer);
    HttpResponse response;
    response.attempts = 1;
    response.error = failure;
    if (QNetworkReply* reply = running->reply) {
        reply->disconnect(this);
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        response.statusCode = status.isValid() ? status.toInt() : 0;
        for (const auto& [name, value] : reply->rawHeaderPairs()) {
            response.headers.add(name, value);
        }
        if (reply->isOpen()) {
            response.body = reply->readAll();
        }
        response.url = reply->url();
        // The reply's own error replaces failure, which therefore counts only when there is no
        // reply, as after a failed open().
        response.error = TransportError::fromReply(*reply, running->timedOut);
    }
    // Closed before the delegate hears of the end, since open() refuses an open body and the
    // delegate may call start() again from its callback.
    body_->close();
    if (!delegate_) {
        return;
    }
    if (response.error.isError()) {
        delegate_->multipartUploadFailed(this, response.error);
    } else {
        delegate_->multipartUploadFinished(this, response);
    }
}

} // namespace platform
