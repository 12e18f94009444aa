#pragma once
// The in-app web view: a page of Qt WebEngine shown as a native widget laid over this view's
// rectangle on the screen widget (it follows moves, hides and removal of the view and of its
// ancestors). Loads URLs, HTML with a base URL and data; a delegate can refuse any navigation
// of the page or its frames (links, forms, scripts, redirects) and sees the URL text as sent;
// start, finish and failure reach the delegate with the platform's error codes. Scripts run
// with a callback or, where an answer is needed at once, with a bounded wait. Cookies are the
// app's shared cookie store (both ways); the user agent is the view's own, else the "UserAgent"
// user default, else the engine's.
//
// Everything runs on the main thread: delegate calls, script callbacks and filters included.
// The view owns its page and widget; a delegate is not owned (a QObject delegate that goes away
// is forgotten). A navigation to a scheme the engine cannot load (the app's own link schemes)
// is offered to the delegate and never loaded nor handed to the desktop.
// A render of the scene into a picture (a screen snapshot) draws the page as the widget shows
// it in the view's place; a page that is in no window of the screen is not drawn by the engine
// at all.
// A screen snapshot at a scale above the desktop's first has a copy of the page drawn at that
// scale on a hidden engine surface (see WebViewMirror; the page itself is left alone, its
// scripts see no resize nor zoom), and draws that copy where it looks as the page does, so the
// page is as sharp as the views beside it; otherwise, and in other renders (the pictures that
// transitions start from), the widget's frame is scaled up.
// Delegates must not delete the view from inside a delegate call (use deleteLater()).
//
// Alpha and transforms: the widget cannot be faded or turned, so while the view is drawn so
// (a fade, a sheet pushing the screen back) the scene draws the page's last frame in its place.
// The page goes on drawing meanwhile (its widget waits beside the screen, out of sight), and
// each frame it draws replaces the one the scene shows: a page that loads under a fade, a HUD
// or a dialog shows as soon as it has drawn, not once they have gone. A view hidden (or fully
// transparent) in a window of the screen keeps its widget drawing beside the screen too, so a
// page kept hidden while it loads shows at once when the view does.
//
// Presses: the left mouse button on the widget is one finger for the view layer too. Presses,
// moves and releases reach the page as usual and also go through the touch dispatcher as a
// touch at the same screen point, so the gesture recognisers of the view and its ancestors see
// them (a long press on the page, a drag of a sheet that holds the page).
//
// Certificates: a page whose server certificate chain fails only because its authority is
// unknown loads when the chain verifies up to one of the extra authorities of ZOZURU_CA_CERT
// (the local store server's test authority), for the address's host; every other certificate
// error refuses the load.

#include "platform/components/WebViewError.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QByteArray>
#include <QtCore/QRect>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <functional>
#include <memory>

class QWidget;

namespace platform {

class WebView;

// One request the page is about to make.
struct WebViewRequest {
    QUrl url;
    // The URL's text, fully encoded, as the engine asked for it (what the platform's
    // absoluteString answers): compare prefixes and schemes on this.
    QString urlText;
    bool isMainFrame = true;
    // A server redirect of an earlier request.
    bool isRedirect = false;
};

class WebViewDelegate {
public:
    // The platform's navigation kinds (its numbers). Redirects and script navigations are Other.
    enum class NavigationType {
        LinkClicked = 0,
        FormSubmitted = 1,
        BackForward = 2,
        Reload = 3,
        FormResubmitted = 4,
        Other = 5
    };

    virtual ~WebViewDelegate() = default;
    // Asked before every navigation of the page or of a frame in it, redirects included; false
    // refuses it (nothing of it loads and no failure is reported for it).
    virtual bool webViewShouldStartLoadWithRequest(WebView* webView, const WebViewRequest& request,
                                                   NavigationType navigationType);
    virtual void webViewDidStartLoad(WebView* webView);
    virtual void webViewDidFinishLoad(WebView* webView);
    virtual void webViewDidFailLoadWithError(WebView* webView, const WebViewError& error);
    // The page's measured size (contentSize()) changed; it is measured after the page has
    // drawn, so a finished load may report its size only here, a moment later.
    virtual void webViewDidChangeContentSize(WebView* webView);
};

class WebView : public View {
    Q_OBJECT

public:
    // The user default that gives every web view its user agent.
    static constexpr const char* kUserAgentDefaultsKey = "UserAgent";
    // How long stringByEvaluatingJavaScriptFromString() waits by default, in real milliseconds.
    static constexpr int kDefaultScriptWaitMs = 2000;
    static constexpr qsizetype kMaxContentURLLength = 2 * 1024 * 1024;
    // How long a screen snapshot waits for a page to be drawn at its scale, in real milliseconds.
    static constexpr int kSharpFrameWaitMs = 5000;

    using ScriptCompletion = std::function<void(const QVariant& result, bool ok)>;
    // Answers false to block a request of the page (any frame, subresources and redirects).
    using RequestFilter = std::function<bool(const WebViewRequest& request)>;

    explicit WebView(const QRectF& frame = QRectF());
    ~WebView() override;

    // The engine's own user agent (what navigator.userAgent answers with no agent set).
    static QString defaultUserAgent();

    WebViewDelegate* delegate() const { return delegate_.get(); }
    virtual void setDelegate(WebViewDelegate* delegate) { delegate_.reset(delegate); }

    // ---- Loading ----
    void loadRequest(const QUrl& url);
    // `baseURL` resolves the page's relative links and is its origin (a file: base lets the
    // page read files beside it).
    void loadHTMLString(const QString& html, const QUrl& baseURL = QUrl());
    // The engine takes content inline as a data: address of at most kMaxContentURLLength
    // characters (the content percent-encoded); larger content fails (at the next turn of the
    // event loop) with kDataLengthExceedsMaximum and nothing loads.
    void loadData(const QByteArray& data, const QString& mimeType, const QUrl& baseURL = QUrl());
    void reload();
    // Stops the load in progress; the delegate hears of it as a cancelled failure (−999).
    void stopLoading();
    bool isLoading() const;
    // The URL of the page shown or being loaded (the current request's URL); empty before any.
    QUrl requestURL() const;
    QString title() const;

    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();

    // ---- Scripts ----
    // Runs `script` in the page; the completion gets the value (numbers, text, booleans, arrays
    // and objects as variants) with ok = true, or ok = false when the script threw, answered
    // undefined, or there is no page yet. Never called after the view is gone.
    void evaluateJavaScript(const QString& script, ScriptCompletion completion = {});
    // Runs `script` and waits (pumping events) up to `timeoutMs` of real time for its value as
    // text; empty text when the script fails, gives nothing, or the wait runs out.
    QString stringByEvaluatingJavaScriptFromString(const QString& script,
                                                   int timeoutMs = kDefaultScriptWaitMs);

    // ---- Settings ----
    // The view's own agent; empty (the default) uses the "UserAgent" default, else the engine's.
    // Takes effect from the next load; agents are process-wide in the engine, so the agent of
    // the page that loaded last applies to every page's later requests.
    QString customUserAgent() const { return customUserAgent_; }
    void setCustomUserAgent(const QString& agent) { customUserAgent_ = agent; }
    // The agent the next load sends.
    QString effectiveUserAgent() const;
    // Zooms pages wider than the view out so their width fits (never zooms in). Off by default.
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales);
    bool isJavaScriptEnabled() const;
    void setJavaScriptEnabled(bool enabled);
    // Media starts only on a user's gesture unless this is false. True by default.
    bool mediaPlaybackRequiresUserAction() const;
    void setMediaPlaybackRequiresUserAction(bool required);
    // What the page shows under its content; white by default, transparent allowed.
    QColor pageBackgroundColor() const;
    void setPageBackgroundColor(const QColor& color);
    // Consulted for every request the page makes (after the delegate for main-frame
    // navigations); none set lets everything through.
    void setRequestFilter(RequestFilter filter);
    // Whether the engine's own context menu (back, reload, copy, save image…) opens on a right
    // click. On by default; views that offer their own long-press menu turn it off.
    bool isEngineContextMenuEnabled() const;
    void setEngineContextMenuEnabled(bool enabled);

    // ---- Geometry of the page ----
    // The size of the page's content, in the page's pixels at the current zoom.
    QSizeF contentSize() const;
    qreal zoomFactor() const;

    // ---- The native widget ----
    // The widget showing the page (a child of the screen widget while the view is in a window
    // on screen). For tests and for rendering; do not reparent it.
    QWidget* nativeWidget() const;
    // Where the widget sits in the screen widget's coordinates, as last placed.
    QRect nativeGeometry() const;
    // Places the widget over the view now (done by itself on moves, layout and repaints).
    void updateNativeWidget();
    // The page as the widget shows it now, at the desktop's scale; blank while the view is not
    // on screen.
    QImage pageSnapshot() const;
    // Whether views drawn above the page (a dialog, a HUD, a sheet) cut holes in the widget now.
    // Those parts show the page's last frame under them; a page they cover whole is off the
    // screen, its frames drawn by the scene.
    bool isNativeWidgetMasked() const;
    // Recomputes the holes now (done by itself after every change of the scene).
    void updateNativeMask();
    // Whether the scene draws the page's last frame in place of the widget now: while the view
    // is drawn at less than full opacity or scaled, turned or tilted (its own alpha and
    // transform or an ancestor's, animated or not). The widget comes back once it is drawn
    // upright and opaque again.
    bool isDrawingStill() const;

protected:
    // Watches the mouse on the engine's widgets (see "Presses" above).
    bool eventFilter(QObject* watched, QEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void draw(QPainter& painter, const QRectF& rect) override;
    void didMoveToWindow() override;
    void boundsDidChange() override;

private:
    class Page;
    class Interceptor;
    friend class Page;
    friend class Interceptor;

    struct Private;
    std::unique_ptr<Private> p_;
    WeakDelegate<WebViewDelegate> delegate_;
    QString customUserAgent_;
    bool scalesPageToFit_ = false;
    bool updateQueued_ = false;

    bool decideNavigation(const QUrl& url, int engineType, bool isMainFrame);
    bool filterRequest(const WebViewRequest& request);
    void loadStarted(const QUrl& url);
    void reportStart();
    void loadEnded(bool succeeded, int engineDomain, int engineCode, const QString& description,
                   const QUrl& url);
    void prepareLoad();
    void fitPage();
    void watchScene();
    void measureContent();
    QSizeF unzoomedContentSize() const;
    void watchPresses(QObject* widget);
    void enterStill();
    void leaveStill();
    // Takes the widget off the screen but keeps it shown (see Private::parked), or brings it
    // back to its place.
    void park();
    void unpark();
    // Counts the frames the engine draws, once its drawing widget exists; while the scene draws
    // the page from a frame of its own (covered or still), each new one replaces it.
    void watchFrames();
    void frameDrawn();
    // Before a picture of the screen at `scale` is drawn, the page is drawn at that scale too.
    void screenWillSnapshot(qreal scale);
    // Has a copy of the page drawn at `scale` where the desktop's is lower, for renders of the
    // scene into pictures (see WebViewMirror); until the page's widget draws anything new, those
    // renders use it. False when the view is not on screen, or the copy did not come out as the
    // page looks within `timeoutMs` of real time (renders then scale the widget's frame up).
    bool prepareSharpFrame(qreal scale, int timeoutMs);
    void cancelPressTouch();
};

} // namespace platform
