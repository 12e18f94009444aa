/*
 * Shows a picture fetched from a URL, with at most one download in flight per view. Entering a
 * superview either takes the picture from the shared cache or starts loadImageAtURL, whose reply
 * then drives the view: metadata is checked, data is gathered and perhaps shown in part, and the
 * finished picture is decoded, shown, reported to the delegate and cached. A set reply_ is what
 * marks a running download, so the reply handlers return at once without it. Success, failure,
 * time-out, cancelling and destruction all end in dropDownload.
 */
#include "epub/layout/KXLazyImageView.h"

#include "platform/net/HttpClient.h"

#include <QtCore/QBuffer>
#include <QtCore/QHash>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace {

const QString kImageMimePrefix = QStringLiteral("image");

// Pictures already downloaded, by URL; shared by every lazy image view (main thread only).
QHash<QUrl, QImage>& imageCache() {
    static QHash<QUrl, QImage> cache;
    return cache;
}

bool isHttp(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

void KXLazyImageViewDelegate::lazyImageViewDidChangeImageSize(KXLazyImageView*, const QSizeF&) {}

KXLazyImageView::KXLazyImageView(const QRectF& frame)
    : platform::ImageView(frame) {}

// The network manager created the reply, and it would go on downloading after the view is gone.
KXLazyImageView::~KXLazyImageView() {
    dropDownload();
}

QImage KXLazyImageView::cachedImageForURL(const QUrl& url) {
    return imageCache().value(url);
}

void KXLazyImageView::clearImageCache() {
    imageCache().clear();
}

void KXLazyImageView::didMoveToSuperview() {
    platform::ImageView::didMoveToSuperview();
    // Does nothing when the view has no superview, already shows a picture, has no usable URL or
    // is still downloading, so moving a view that has its picture fetches nothing.
    if (!superview() || !image().isNull() || !url_.isValid() || url_.isEmpty() || reply_) {
        return;
    }
    const QImage cached = cachedImageForURL(url_);
    if (cached.isNull()) {
        loadImageAtURL(url_);
        return;
    }
    setImage(platform::Image(cached));
    fullWidth_ = cached.width();
    fullHeight_ = cached.height();
    platform::Clock::current().schedule(
        0, [this] { tellDelegate(); }, this);
}

void KXLazyImageView::loadImageAtURL(const QUrl& url) {
    // The old download goes first, even when the new URL turns out to be unusable.
    // didMoveToSuperview passes url_ itself by reference, so dropDownload must leave url_ alone.
    dropDownload();
    url_ = url;
    if (!url.isValid() || url.isEmpty()) {
        return;
    }
    QNetworkRequest request(url);
    // HTTP/1.1 only, as HttpClient::issue() says why.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply* reply = platform::HttpClient::shared().networkAccessManager().get(request);
    reply_ = reply;
    fullWidth_ = -1;
    fullHeight_ = -1;
    expectedSize_ = 0;
    connect(reply, &QNetworkReply::metaDataChanged, this, &KXLazyImageView::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &KXLazyImageView::onData);
    connect(reply, &QNetworkReply::finished, this, &KXLazyImageView::onFinished);
    // The clock starts with the request and is not restarted by arriving data, so the whole
    // download has to fit into the limit.
    timeout_ = platform::Clock::current().schedule(
        kTimeoutMs,
        [this] {
            // The timer has fired already; clearing its id keeps dropDownload from cancelling it.
            timeout_ = 0;
            fail();
        },
        this);
}

void KXLazyImageView::cancelLoading() {
    dropDownload();
}

void KXLazyImageView::onMetaData() {
    if (!reply_) {
        return;
    }
    receivedData_.clear();
    // Only web answers are judged by their type: "image/png" passes, while "text/html" or a
    // missing header fails.
    if (isHttp(url_)) {
        const QString type = reply_->header(QNetworkRequest::ContentTypeHeader).toString();
        // A page or an error text is no picture; give up rather than decode it.
        if (!type.startsWith(kImageMimePrefix)) {
            fail();
            return;
        }
    }
    fullWidth_ = -1;
    fullHeight_ = -1;
    expectedSize_ = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
}

void KXLazyImageView::onData() {
    if (!reply_) {
        return;
    }
    receivedData_ += reply_->readAll();
    if (shouldShowProgressiveDownload_) {
        showPartialImage();
    }
}

void KXLazyImageView::showPartialImage() {
    // The size comes from the picture's header and is looked up only until it is known; too few
    // bytes leave it unset and show nothing yet.
    if (fullWidth_ <= 0 || fullHeight_ <= 0) {
        QBuffer buffer(&receivedData_);
        buffer.open(QIODevice::ReadOnly);
        const QSize size = QImageReader(&buffer).size();
        if (size.isValid()) {
            fullWidth_ = size.width();
            fullHeight_ = size.height();
        }
    }
    if (fullWidth_ <= 0 || fullHeight_ <= 0) {
        return;
    }
    const QImage partial = QImage::fromData(receivedData_);
    if (partial.isNull()) {
        return;
    }
    // The canvas has the final size from the first piece on, and what the partial picture does not
    // cover stays transparent.
    QImage canvas(int(fullWidth_), int(fullHeight_), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.drawImage(QRectF(0, 0, fullWidth_, partial.height()), partial);
    }
    setImage(platform::Image(canvas));
}

void KXLazyImageView::onFinished() {
    if (!reply_) {
        return;
    }
    if (reply_->error() != QNetworkReply::NoError) {
        fail();
        return;
    }
    // readAll() takes just the bytes left since the last onData, so this completes the buffer
    // without doubling it.
    receivedData_ += reply_->readAll();
    const QImage picture = QImage::fromData(receivedData_);
    if (picture.isNull()) {
        fail();
        return;
    }
    setImage(platform::Image(picture));
    fullWidth_ = picture.width();
    fullHeight_ = picture.height();
    setBounds(QRectF(bounds().topLeft(), QSizeF(fullWidth_, fullHeight_)));
    tellDelegate();
    imageCache().insert(url_, picture);
    dropDownload();
}

void KXLazyImageView::fail() {
    dropDownload();
}

void KXLazyImageView::dropDownload() {
    if (timeout_ != 0) {
        platform::Clock::current().cancel(timeout_);
        timeout_ = 0;
    }
    if (QNetworkReply* reply = reply_.data()) {
        reply_ = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        // Aborting from inside one of the reply's own signals upsets the network stack, so
        // the abort waits for the next turn; nothing of the reply reaches this view any more.
        if (!reply->isFinished()) {
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
        // Deletion is deferred too, and posted after the abort, so the abort still finds a living
        // reply.
        reply->deleteLater();
    }
    receivedData_.clear();
}

void KXLazyImageView::tellDelegate() {
    if (KXLazyImageViewDelegate* delegate = delegate_.get()) {
        delegate->lazyImageViewDidChangeImageSize(this, fullSize());
    }
}
