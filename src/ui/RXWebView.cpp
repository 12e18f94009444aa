/*
 * Wraps a web view with a loading indicator, delegate forwarding and a menu for long-pressed
 * pictures. Load callbacks go to the outer delegate, and then the indicator and visibility are
 * updated. A long press first asks the page whether a picture lies under it; after a further wait
 * checkPress fetches the picture, directly or by download, decodes any QR code and hands both to
 * imageRecognizedBlock_. The start time stamped on the recogniser ties these delayed steps
 * together, so results of an earlier press are dropped. Ownership of the indicator moves between
 * the view and its superview.
 */
#include "ui/RXWebView.h"

#include "platform/components/BlockActionSheet.h"
#include "platform/components/BlockAlertView.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/net/HttpClient.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/Application.h"
#include "platform/views/Pasteboard.h"
#include "ui/QEBTools.h"
#include "ui/QEBWebLongPressGestureRecognizer.h"
#include "ui/SavedToAlbum.h"
#include "ui/decodeQRCodeMessage.h"

#include <QtCore/QUrl>

using platform::GestureRecognizer;

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Whole milliseconds as seconds, so 1500 ms gives 1.5. The press code uses the value as the mark
// of one press.
double clockSeconds() {
    return double(platform::Clock::current().now().toMSecsSinceEpoch()) / 1000.0;
}

// A QR text the app can open: an address with a scheme, nothing that is only text.
bool isAddress(const QString& qrText) {
    // The text "hello" parses as a valid relative reference but has no scheme, so it counts as
    // plain text. Strict mode rejects malformed input instead of repairing it.
    const QUrl url(qrText, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

// The alert with a QR text that is no address: "复制" puts exactly that text on the pasteboard.
void showQRCodeText(const QString& qrText) {
    auto* alert = new platform::BlockAlertView(text(RXWebView::kQRCodeContentTitle), qrText);
    alert->setCancelButtonWithTitle(text(RXWebView::kCancelTitle));
    // The text is copied into the closure, because the button may be tapped after this function
    // has returned.
    alert->addButtonWithTitle(text(RXWebView::kCopyTitle), [qrText] {
        platform::Pasteboard::generalPasteboard().setString(qrText);
    });
    alert->show();
}

} // namespace

RXWebView::RXWebView(const QRectF& frame)
    : WebView(frame) {
    rxWebViewCommoninit();
    setHidden(true);
}

RXWebView::RXWebView(FromArchive, const QRectF& frame)
    : WebView(frame) {
    rxWebViewCommoninit();
}

RXWebView::~RXWebView() {
    // An indicator placed in the superview goes with the view.
    if (!detachedIndicator_) {
        // The guarded pointer is null if the superview has already destroyed the indicator, and
        // deleting null does nothing. While detachedIndicator_ is set, that member frees it
        // instead.
        delete loadingIndicator_.data();
    }
}

void RXWebView::rxWebViewCommoninit() {
    WebView::setDelegate(this);
    setEngineContextMenuEnabled(false);
    setAutoresizesSubviews(true);
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    setPageBackgroundColor(Qt::transparent);

    // The view owns the indicator until willMoveToSuperview hands it over; loadingIndicator_
    // follows it without owning it in either state.
    detachedIndicator_ = std::make_unique<platform::ActivityIndicator>(
        QRectF(0, 0, kIndicatorSize, kIndicatorSize), platform::ActivityIndicator::Style::Gray);
    loadingIndicator_ = detachedIndicator_.get();

    auto* press = new QEBWebLongPressGestureRecognizer(this);
    press->addTarget(this, &RXWebView::onLongPressRecognized);
    press->setMinimumPressDuration(kMinimumPressDuration);
    press->setDelegate(this);
    // Back in the Possible state the recogniser is ready for another press, so the next one has to
    // ask the page again.
    connect(press, &GestureRecognizer::stateChanged, this, [this](GestureRecognizer::State state) {
        if (state == GestureRecognizer::State::Possible) {
            pressProbed_ = false;
        }
    });
    addGestureRecognizer(press);
    longPress_ = press;

    imageRecognizedBlock_ = standardMenu();
}

void RXWebView::setDelegate(platform::WebViewDelegate* delegate) {
    WebView::setDelegate(this);
    // Were the view its own outer delegate, each forwarded callback would call itself without end.
    // Passing null clears the outer delegate.
    if (delegate != this) {
        outerDelegate_.reset(delegate);
    }
}

void RXWebView::setLoadingAnimationsHidden(bool hidden) {
    // The superview holds the indicator while it is in place and may destroy it first, leaving
    // nothing to animate.
    if (loadingIndicator_.isNull()) {
        return;
    }
    if (hidden) {
        loadingIndicator_->stopAnimating();
    } else {
        loadingIndicator_->startAnimating();
    }
}

void RXWebView::setImageRecognizedBlock(ImageRecognizedBlock block) {
    // This replaces the standard menu. An empty closure turns the feature off, since both
    // gestureRecognizerShouldBegin and isCurrentPress require one.
    imageRecognizedBlock_ = std::move(block);
}

platform::ActivityIndicator* RXWebView::loadingIndicator() const {
    return loadingIndicator_.data();
}

QEBWebLongPressGestureRecognizer* RXWebView::qeb_longPressGesture() const {
    return longPress_.data();
}

void RXWebView::setQeb_longPressGesture(QEBWebLongPressGestureRecognizer* recognizer) {
    longPress_ = recognizer;
}

// Moves the indicator along with the view. It becomes a sibling of the web view, not a child, so
// it can be seen while the view itself is still hidden.
void RXWebView::willMoveToSuperview(platform::View* newSuperview) {
    WebView::willMoveToSuperview(newSuperview);
    if (loadingIndicator_.isNull()) {
        return;
    }
    if (newSuperview == nullptr) {
        loadingIndicator_->stopAnimating();
        // On removal the indicator is taken back from the old superview, so it is not left behind
        // there and can be placed again later.
        if (!detachedIndicator_ && loadingIndicator_->superview() != nullptr) {
            std::unique_ptr<platform::View> taken = loadingIndicator_->takeFromSuperview();
            detachedIndicator_.reset(static_cast<platform::ActivityIndicator*>(taken.release()));
        }
        return;
    }
    for (platform::View* subview : subviews()) {
        subview->setBackgroundColor(Qt::transparent);
    }
    platform::ActivityIndicator* const indicator = loadingIndicator_.data();
    const QRectF area = newSuperview->bounds();
    // In a superview of 320 by 480 the centre is (160, 240), so the 20-point indicator starts at
    // (150, 230). The flexible margins then keep it centred when the superview is resized.
    indicator->setFrame(QRectF(area.center() - QPointF(kIndicatorSize, kIndicatorSize) / 2,
                               QSizeF(kIndicatorSize, kIndicatorSize)));
    indicator->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin |
                                   FlexibleBottomMargin);
    // The superview must take the indicator before the unique_ptr lets go. On a move straight from
    // one superview to another the unique_ptr is already empty, and releasing it does nothing.
    newSuperview->addSubview(indicator);
    (void)detachedIndicator_.release(); // the superview holds it now
}

// ---- Web-view delegate: the owner hears everything, the view keeps its indicator ----

bool RXWebView::webViewShouldStartLoadWithRequest(platform::WebView* webView,
                                                  const platform::WebViewRequest& request,
                                                  NavigationType navigationType) {
    // With no outer delegate each load is allowed; otherwise its answer is returned unchanged.
    platform::WebViewDelegate* const outer = outerDelegate();
    return outer == nullptr ||
           outer->webViewShouldStartLoadWithRequest(webView, request, navigationType);
}

void RXWebView::webViewDidStartLoad(platform::WebView* webView) {
    // The owner may destroy this view inside its callback, so the members are touched afterwards
    // only if the guarded pointer is still set.
    const QPointer<RXWebView> self(this);
    if (platform::WebViewDelegate* const outer = outerDelegate()) {
        outer->webViewDidStartLoad(webView);
    }
    if (self) {
        setLoadingAnimationsHidden(false);
    }
}

void RXWebView::webViewDidFinishLoad(platform::WebView* webView) {
    const QPointer<RXWebView> self(this);
    // The scripts go in before the owner is told, so its callback can already count on them. The
    // view is checked after this step as well as after the callback.
    QEBTools::qeb_injectJSTools(*this);
    if (self.isNull()) {
        return;
    }
    if (platform::WebViewDelegate* const outer = outerDelegate()) {
        outer->webViewDidFinishLoad(webView);
    }
    if (self) {
        setLoadingAnimationsHidden(true);
        setHidden(false);
    }
}

void RXWebView::webViewDidFailLoadWithError(platform::WebView* webView,
                                            const platform::WebViewError& error) {
    const QPointer<RXWebView> self(this);
    if (platform::WebViewDelegate* const outer = outerDelegate()) {
        outer->webViewDidFailLoadWithError(webView, error);
    }
    // A failed load also reveals the view; otherwise one made with a frame would stay hidden after
    // a failed first load.
    if (self) {
        setLoadingAnimationsHidden(true);
        setHidden(false);
    }
}

// ---- The long press ----

bool RXWebView::isLongPress(const GestureRecognizer* recognizer) const {
    // The null test matters: without it a null recogniser would match an empty longPress_. A true
    // answer therefore means longPress_ is set, and the callers below dereference it on that
    // basis.
    return recognizer != nullptr && recognizer == longPress_.data();
}

// Lets other recognisers begin freely. For the long press it probes the page once and keeps the
// answer on the recogniser, where the three methods after it read whether the press is on a
// picture.
bool RXWebView::gestureRecognizerShouldBegin(GestureRecognizer* recognizer) {
    if (!isLongPress(recognizer)) {
        return true;
    }
    if (!pressProbed_) {
        pressProbed_ = true;
        const QPointF point = recognizer->locationInView(this);
        // A non-empty image address at the point is what counts as being on a picture.
        longPress_->setLocatesInImageContent(
            !QEBTools::qeb_getImageURLAtPoint(*this, point).isEmpty());
    }
    return longPress_ != nullptr && longPress_->locatesInImageContent() &&
           bool(imageRecognizedBlock_);
}

bool RXWebView::gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer* recognizer,
                                                               GestureRecognizer* other) {
    // On a picture the press may run beside other gestures, except another long press.
    return isLongPress(recognizer) && longPress_->locatesInImageContent() &&
           qobject_cast<platform::LongPressGestureRecognizer*>(other) == nullptr;
}

bool RXWebView::gestureRecognizerShouldRequireFailureOf(GestureRecognizer* recognizer,
                                                        GestureRecognizer*) {
    // This rule holds on a picture and the next one off a picture, so the two failure requirements
    // never apply to the same press at once.
    return isLongPress(recognizer) && longPress_->locatesInImageContent();
}

bool RXWebView::gestureRecognizerShouldBeRequiredToFailBy(GestureRecognizer* recognizer,
                                                          GestureRecognizer*) {
    return isLongPress(recognizer) && !longPress_->locatesInImageContent();
}

void RXWebView::onLongPressRecognized(QEBWebLongPressGestureRecognizer* recognizer) {
    switch (recognizer->state()) {
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled:
    case GestureRecognizer::State::Failed:
        // Cleared at the end of a press, so the picture answer does not carry over to the next
        // one.
        recognizer->setLocatesInImageContent(false);
        break;
    case GestureRecognizer::State::Began: {
        // The stamp is both stored on the recogniser and captured by the delayed call, which lets
        // checkPress tell whether the same press is still under way.
        const double startTime = clockSeconds();
        recognizer->setQeb_startTime(startTime);
        const QPointer<RXWebView> self(this);
        // 0.25 * 1000 gives a wait of 250 ms, added to the recogniser's own minimum duration.
        platform::DispatchQueue::after(qint64(kMinimumPressDuration * 1000),
                                       platform::DispatchQueue::main(), [self, startTime] {
                                           if (self) {
                                               self->checkPress(startTime);
                                           }
                                       });
        break;
    }
    default:
        break;
    }
}

bool RXWebView::isCurrentPress(double startTime) const {
    // Exact comparison of doubles works because the stamp is passed along unchanged, never
    // recomputed. A newer press overwrites it, and all pending work for the older one then fails
    // this test.
    return longPress_ != nullptr && longPress_->qeb_startTime() == startTime &&
           longPress_->qeb_isValid() && bool(imageRecognizedBlock_);
}

void RXWebView::checkPress(double startTime) {
    if (!isCurrentPress(startTime)) {
        return;
    }
    const QPointF point = longPress_->locationInView(this);
    const QPointer<RXWebView> self(this);
    const QString address = QEBTools::qeb_getImageURLAtPoint(*this, point);
    // Asking the page may outlast the view, so it is checked after each question before any member
    // is used again.
    if (self.isNull()) {
        return;
    }
    const platform::Image picture = QEBTools::qeb_getImageAtPoint(*this, point);
    if (self.isNull()) {
        return;
    }
    if (picture.isNull()) {
        // The page refused to draw it (a picture of another origin): fetch it ourselves.
        downloadPicture(address, startTime);
        return;
    }
    // No QR code becomes an empty text, which makes the standard menu leave out its recognise
    // entry.
    const QString qrText = decodeQRCodeMessage::qeb_QRCodeMessage(picture).value_or(QString());
    platform::DispatchQueue::main()->async([self, picture, qrText, address, startTime] {
        if (self) {
            self->deliver(picture, qrText, address, startTime);
        }
    });
}

void RXWebView::downloadPicture(const QString& address, double startTime) {
    const QUrl url(address);
    // An empty address has no scheme, so it ends here too, without a request or a menu.
    const QString scheme = url.scheme().toLower();
    // A page may name any address as a picture's source; only the web is fetched, never a
    // local file or another scheme of the app's.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return;
    }
    platform::HttpRequest request(url);
    request.owner = this;
    const QPointer<RXWebView> self(this);
    platform::HttpClient::shared().send(request, [self, startTime](
                                                     const platform::HttpResponse& response) {
        // The press may have ended or been replaced during the download; testing that first avoids
        // decoding a picture nobody is waiting for.
        if (self.isNull() || response.body.isEmpty() || !self->isCurrentPress(startTime)) {
            return;
        }
        const platform::Image picture = platform::Image::fromData(response.body);
        if (picture.isNull()) {
            return;
        }
        const QString qrText = decodeQRCodeMessage::qeb_QRCodeMessage(picture).value_or(QString());
        // The address is passed empty on this path, so a closure must not rely on having one.
        platform::DispatchQueue::main()->async([self, picture, qrText, startTime] {
            if (self) {
                self->deliver(picture, qrText, QString(), startTime);
            }
        });
    });
}

void RXWebView::deliver(const platform::Image& picture, const QString& qrText,
                        const QString& address, double startTime) {
    // Delivery was queued, so the press is tested once more. The test also guarantees a non-empty
    // closure; calling an empty std::function would throw.
    if (isCurrentPress(startTime)) {
        imageRecognizedBlock_(picture, qrText, address);
    }
}

RXWebView::ImageRecognizedBlock RXWebView::standardMenu() {
    // The closure is stored in the view itself and can be copied out through the getter, so it may
    // outlive the view and checks for that before showing anything.
    const QPointer<RXWebView> weakSelf(this);
    return [weakSelf](const platform::Image& picture, const QString& qrText, const QString&) {
        if (weakSelf.isNull()) {
            return;
        }
        auto* sheet = new platform::BlockActionSheet();
        sheet->setCancelButtonWithTitle(text(kCancelTitle));
        // The picture and the QR text are captured by value, since the buttons act after this
        // closure has returned.
        sheet->addButtonWithTitle(text(kSaveImageTitle),
                                  [picture] { SavedToAlbum::qeb_saveToAlbum(picture); });
        if (!qrText.isEmpty()) {
            sheet->addButtonWithTitle(text(kRecognizeQRCodeTitle), [qrText] {
                // A text with a scheme is opened by the application; anything else is shown in an
                // alert that offers to copy it.
                if (isAddress(qrText)) {
                    platform::Application::shared().openURL(QUrl(qrText));
                } else {
                    showQRCodeText(qrText);
                }
            });
        }
        sheet->showInView(weakSelf.data());
    };
}
