#pragma once
// Point queries on a web page, added to the web view: a small script of our own, injected into
// the page, answers which elements, which property value and which picture lie under a point.
// Points given in the view's coordinates are scaled to the page's CSS pixels by the page's
// inner width over the view's width. Every query is a bounded synchronous script call on the
// main thread (see WebView::stringByEvaluatingJavaScriptFromString).

#include "platform/views/Image.h"

#include <QtCore/QPointF>
#include <QtCore/QSize>
#include <QtCore/QString>

namespace platform {
class WebView;
}

class QEBTools {
public:
    // Defines the script's functions in the page (again: defining them twice does no harm).
    static void qeb_injectJSTools(platform::WebView& webView);
    // The page's window.innerWidth and window.innerHeight, as integers.
    static QSize qeb_windowSize(platform::WebView& webView);
    // The tag names at a page point, innermost first, each followed by ",".
    static QString qeb_getElementsAtPoint(platform::WebView& webView, const QPointF& point);
    // The property `path` of the element at a page point or of its nearest ancestor that has it
    // non-empty; empty when none has. `path` is a property name of the app's own code.
    static QString qeb_getPathValueAtPoint(platform::WebView& webView, const QPointF& point,
                                           const QString& path);
    // The address of the picture under a point of the view; empty when there is none.
    static QString qeb_getImageURLAtPoint(platform::WebView& webView, const QPointF& point);
    // The picture under a point of the view, drawn by the page at twice its shown size; a null
    // image when there is none or the page refuses to draw it (a picture of another origin).
    static platform::Image qeb_getImageAtPoint(platform::WebView& webView, const QPointF& point);

    // The script, as stored: standard Base64 of its UTF-8 text.
    static const char* const kScriptBase64;
};
