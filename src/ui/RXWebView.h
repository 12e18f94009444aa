#pragma once
// The web view every in-app page uses: a centred loading indicator while a page loads, a page
// hidden until its first load ends (made with a frame), a clear background, the owner's delegate
// told of every load, and a long-press menu on pictures of the page: "保存图片" and, when the
// picture holds a QR code, "识别二维码" (open its link, or show its text with "复制").
//
// The view is its own web-view delegate and the delegate of its long press; an owner given as
// delegate becomes the outer delegate (not owned; a QObject owner that goes away is forgotten).
// Everything runs on the main thread; a picture the page refuses to draw is downloaded (http and
// https addresses only) and handed back to the main thread.

#include "platform/components/WebView.h"
#include "platform/views/GestureRecognizer.h"
#include "platform/views/Image.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>

class QEBWebLongPressGestureRecognizer;

namespace platform {
class ActivityIndicator;
}

class RXWebView : public platform::WebView,
                  public platform::WebViewDelegate,
                  public platform::GestureRecognizerDelegate {
    Q_OBJECT

public:
    // (picture, its QR text or empty, its address or empty).
    using ImageRecognizedBlock = std::function<void(const platform::Image& picture,
                                                    const QString& qrText, const QString& address)>;

    static constexpr double kMinimumPressDuration = 0.25;
    static constexpr qreal kIndicatorSize = 20;
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kSaveImageTitle = "保存图片";
    static constexpr const char* kRecognizeQRCodeTitle = "识别二维码";
    static constexpr const char* kQRCodeContentTitle = "二维码内容";
    static constexpr const char* kCopyTitle = "复制";

    // Made with a frame: hidden until the first load ends or fails.
    explicit RXWebView(const QRectF& frame = QRectF());
    // Made from an archive (a laid-out screen): the same set-up, and visible at once.
    struct FromArchive {};
    explicit RXWebView(FromArchive, const QRectF& frame = QRectF());
    ~RXWebView() override;

    // The view stays its own delegate; any other object becomes the outer delegate.
    void setDelegate(platform::WebViewDelegate* delegate) override;
    // Stops (true) or starts (false) the loading indicator, for loads an owner drives itself.
    void setLoadingAnimationsHidden(bool hidden);

    ImageRecognizedBlock imageRecognizedBlock() const { return imageRecognizedBlock_; }
    void setImageRecognizedBlock(ImageRecognizedBlock block);
    platform::ActivityIndicator* loadingIndicator() const;
    platform::WebViewDelegate* outerDelegate() const { return outerDelegate_.get(); }
    void setOuterDelegate(platform::WebViewDelegate* delegate) { outerDelegate_.reset(delegate); }
    QEBWebLongPressGestureRecognizer* qeb_longPressGesture() const;
    void setQeb_longPressGesture(QEBWebLongPressGestureRecognizer* recognizer);

    // ---- Web-view delegate ----
    bool webViewShouldStartLoadWithRequest(platform::WebView* webView,
                                           const platform::WebViewRequest& request,
                                           NavigationType navigationType) override;
    void webViewDidStartLoad(platform::WebView* webView) override;
    void webViewDidFinishLoad(platform::WebView* webView) override;
    void webViewDidFailLoadWithError(platform::WebView* webView,
                                     const platform::WebViewError& error) override;

    // ---- Gesture-recogniser delegate (and, for the same name, the view's own question) ----
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer) override;
    bool
    gestureRecognizerShouldRecognizeSimultaneously(platform::GestureRecognizer* recognizer,
                                                   platform::GestureRecognizer* other) override;
    bool gestureRecognizerShouldRequireFailureOf(platform::GestureRecognizer* recognizer,
                                                 platform::GestureRecognizer* other) override;
    bool gestureRecognizerShouldBeRequiredToFailBy(platform::GestureRecognizer* recognizer,
                                                   platform::GestureRecognizer* other) override;

    void onLongPressRecognized(QEBWebLongPressGestureRecognizer* recognizer);

protected:
    void willMoveToSuperview(platform::View* newSuperview) override;

private:
    void rxWebViewCommoninit();
    // The menu the view offers at creation; holds the view weakly.
    ImageRecognizedBlock standardMenu();
    void checkPress(double startTime);
    void downloadPicture(const QString& address, double startTime);
    // Calls the closure when the press of `startTime` is still the current, valid one.
    void deliver(const platform::Image& picture, const QString& qrText, const QString& address,
                 double startTime);
    bool isCurrentPress(double startTime) const;
    bool isLongPress(const platform::GestureRecognizer* recognizer) const;

    ImageRecognizedBlock imageRecognizedBlock_;
    QPointer<platform::ActivityIndicator> loadingIndicator_;
    // The indicator while it is in no superview.
    std::unique_ptr<platform::ActivityIndicator> detachedIndicator_;
    QPointer<QEBWebLongPressGestureRecognizer> longPress_;
    platform::WeakDelegate<platform::WebViewDelegate> outerDelegate_;
    // The page has been asked about the press now under way (the view and its recogniser's
    // delegate both ask whether it may begin; one probe of the page answers both).
    bool pressProbed_ = false;
};
