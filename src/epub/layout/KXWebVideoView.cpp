/*
 * Draws a play mark until the reader taps it, then puts a web view over itself and decides which
 * navigations that web view may follow. A tap runs through handlePlaceholderTap, which checks the
 * attachment and its address, to loadInView, which creates the web view and records the address it
 * requests. The web view then asks webViewShouldStartLoadWithRequest about a navigation, and the
 * recorded address is what lets the first one pass. Whether webView_ is set decides between
 * placeholder and page, both for drawing and for touches.
 */
#include "epub/layout/KXWebVideoView.h"

#include "epub/layout/KXTextAttachment.h"
#include "platform/views/Application.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace {

const QString kHttps = QStringLiteral("https");
const QString kHttp = QStringLiteral("http");
const QColor kPlaceholderColor(0x20, 0x20, 0x20);
const QColor kPlayColor(255, 255, 255, 220);
// The play mark's height as a fraction of the view's shorter side.
constexpr double kPlayMarkScale = 0.3;

// A function-local static is built on first use, so the prefix exists even if it is asked for
// while other globals are still being initialised.
QString& embedPrefixStorage() {
    static QString prefix = QString::fromLatin1(KXWebVideoView::kDefaultEmbedURLPrefix);
    return prefix;
}

} // namespace

bool KXWebVideoViewDelegate::videoViewShouldOpenExternalURL(KXWebVideoView*, const QUrl&) {
    return true;
}

KXWebVideoView::KXWebVideoView(const QRectF& frame)
    : platform::View(frame) {
    setUserInteractionEnabled(true);
}

KXWebVideoView::~KXWebVideoView() {
    // The web view can outlive this destructor body, so the raw delegate pointer to this object is
    // cut first. webView_ is null if no page was loaded or the web view has already gone.
    if (webView_) {
        webView_->setDelegate(nullptr);
    }
}

QString KXWebVideoView::embedURLPrefix() {
    return embedPrefixStorage();
}

void KXWebVideoView::setEmbedURLPrefix(const QString& prefix) {
    embedPrefixStorage() = prefix;
}

bool KXWebVideoView::isEmbedURL(const QUrl& url, const QString& urlText) {
    const QString prefix = embedURLPrefix();
    // The configured prefix must itself be https; an empty prefix matches no address, although
    // startsWith alone would accept everything.
    return url.scheme() == kHttps && !prefix.isEmpty() && QUrl(prefix).scheme() == kHttps &&
           urlText.startsWith(prefix);
}

void KXWebVideoView::setAttachment(std::shared_ptr<KXTextAttachment> attachment) {
    attachment_ = std::move(attachment);
    setNeedsDisplay();
}

bool KXWebVideoView::handlePlaceholderTap() {
    if (!attachment_ || attachment_->contentType() != KXTextAttachment::IFrame) {
        return false;
    }
    const QUrl url = attachment_->contentURL();
    // The address is compared in its fully encoded form, the same form loadInView records.
    if (!isEmbedURL(url, url.toString(QUrl::FullyEncoded))) {
        return false;
    }
    loadInView(url);
    return true;
}

void KXWebVideoView::loadInView(const QUrl& url) {
    if (!webView_) {
        auto* web = new platform::WebView(bounds());
        web->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        web->setDelegate(this);
        addSubview(web);
        webView_ = web;
    }
    // Pages opened from disk never run scripts.
    webView_->setJavaScriptEnabled(!url.isLocalFile());
    webView_->setMediaPlaybackRequiresUserAction(true);
    // Recorded before loadRequest, because the decision method compares the request with this text
    // and would otherwise refuse the view's own load as a navigation that is not a tapped link.
    expectedURLText_ = url.toString(QUrl::FullyEncoded);
    webView_->loadRequest(url);
    setNeedsDisplay();
}

bool KXWebVideoView::webViewShouldStartLoadWithRequest(platform::WebView*,
                                                       const platform::WebViewRequest& request,
                                                       NavigationType navigationType) {
    if (!expectedURLText_.isEmpty() && request.urlText == expectedURLText_) {
        // Cleared on first use, so a later request for the same address has to pass the ordinary
        // tests below.
        expectedURLText_.clear();
        return true;
    }
    // The service may redirect its own embed page to another embed page.
    if (request.isRedirect) {
        return isEmbedURL(request.url, request.urlText);
    }
    if (navigationType != NavigationType::LinkClicked) {
        // Nothing the page does on its own leaves the view.
        return false;
    }
    if (isEmbedURL(request.url, request.urlText)) {
        if (webView_) {
            webView_->setJavaScriptEnabled(true);
        }
        return true;
    }
    openExternally(request.url);
    return false;
}

void KXWebVideoView::openExternally(const QUrl& url) {
    // Other schemes, such as mailto or file, are dropped before the delegate is asked.
    const QString scheme = url.scheme().toLower();
    if (scheme != kHttp && scheme != kHttps) {
        return;
    }
    if (KXWebVideoViewDelegate* delegate = delegate_.get();
        delegate && !delegate->videoViewShouldOpenExternalURL(this, url)) {
        return;
    }
    platform::Application::shared().openURL(url);
}

void KXWebVideoView::touchesEnded(const platform::TouchSet& touches, platform::Event* event) {
    // Before the first load the touch is used up here, whether or not a load starts; afterwards it
    // takes the normal view path.
    if (!webView_) {
        handlePlaceholderTap();
        return;
    }
    platform::View::touchesEnded(touches, event);
}

void KXWebVideoView::draw(QPainter& painter, const QRectF& rect) {
    platform::View::draw(painter, rect);
    if (webView_) {
        return;
    }
    const QRectF box = bounds();
    painter.save();
    painter.fillRect(box, kPlaceholderColor);
    // A 300 by 200 box gives a side of 60: the triangle runs from 20 left of the centre to 40
    // right of it and 30 up and down, which puts its centre of gravity on the centre of the box.
    const double side = std::min(box.width(), box.height()) * kPlayMarkScale;
    if (side > 0) {
        const QPointF centre = box.center();
        QPainterPath mark;
        mark.moveTo(centre.x() - side / 3, centre.y() - side / 2);
        mark.lineTo(centre.x() + side * 2 / 3, centre.y());
        mark.lineTo(centre.x() - side / 3, centre.y() + side / 2);
        mark.closeSubpath();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(mark, kPlayColor);
    }
    painter.restore();
}
