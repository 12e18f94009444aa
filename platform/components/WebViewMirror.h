#pragma once
// A second engine surface that draws a copy of a web view's page at more pixels than the
// desktop gives the page's own widget, for pictures of the scene at the screen's scale.
//
// The engine draws a page at its widget's pixel ratio, which the desktop sets; the only way to
// more pixels is a larger widget with the page zoomed by as much. Done to the page shown, its
// scripts would see it (resize events, a changed devicePixelRatio). So the copy is made
// instead: the page's document as it is now (form values, canvases, style rules added by
// scripts, scroll positions) is written out from a world of its own that the page's scripts
// cannot see, and loaded into a hidden page of its own that runs no scripts, follows no links,
// loads no frames and asks the view's request filter for every resource. What the copy cannot
// carry (a video's frame, an animation's moment) the caller finds by comparing the two.
//
// Lives on the main thread; draw() waits in real time, pumping events.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <memory>

class QWebEnginePage;
class QWebEngineUrlRequestInterceptor;
class QWebEngineView;
class QWidget;

namespace platform {

class WebViewMirror : public QObject {
    Q_OBJECT

public:
    // `interceptor` (not owned, outlives the mirror) sees every request of the copy.
    explicit WebViewMirror(QWebEngineUrlRequestInterceptor* interceptor);
    ~WebViewMirror() override;
    WebViewMirror(const WebViewMirror&) = delete;
    WebViewMirror& operator=(const WebViewMirror&) = delete;

    struct Picture {
        // Null when the page cannot be copied (too large, no document yet) or the engine did
        // not draw the copy in time.
        QImage frame;
        // The width of the page's vertical scroll bar and the height of its horizontal one in
        // the desktop's pixels of the page's widget; the copy leaves their place clear.
        QSize scrollBars;
    };

    // Copies `page` as it is now and draws it as a widget of `size` (desktop pixels) would
    // show it, `factor` times larger, waiting up to `timeoutMs` of real time; the copy's
    // widget waits in `host` out of its visible area.
    Picture draw(QWebEnginePage& page, QWidget* host, const QSize& size, qreal factor,
                 int timeoutMs);

private:
    class Page;

    QImage drawCopy(const QVariantMap& copy, QWebEnginePage& page, QWidget* host, const QSize& size,
                    qreal factor, int timeoutMs);
    // Counts the frames the copy's engine draws, once its drawing widget exists.
    bool watchFrames();
    // Pumps events until the copy has drawn a frame and then none for a short while.
    bool waitForFrames(int timeoutMs);

    QWebEngineUrlRequestInterceptor* interceptor_;
    std::unique_ptr<Page> page_;
    QPointer<QWebEngineView> widget_;
    QMetaObject::Connection frames_;
    int framesDrawn_ = 0;
};

} // namespace platform
