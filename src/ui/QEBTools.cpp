#include "ui/QEBTools.h"

#include "platform/components/WebView.h"
#include "util/NSStringHelper.h"

#include <QtCore/QByteArray>

// The page script, stored in Base64. Its text:
//   function QEBGetIMGAtPoint(x,y) — from the element at the point up through its ancestors,
//     the first <img> with a non-empty src, drawn on a canvas of twice its shown size and
//     answered as a PNG data address; '' when there is none or the canvas cannot be exported
//     (a picture of another origin taints it).
//   function QEBGetElementsAtPoint(x,y) — the tag names from the element at the point up,
//     each followed by ','.
//   function QEBGetPathValueAtPoint(p,x,y) — property p of the element at the point or of its
//     nearest ancestor where it is non-empty, as text; '' when none.
const char* const QEBTools::kScriptBase64 =
    "ZnVuY3Rpb24gUUVCR2V0SU1HQXRQb2ludCh4LHkpe3ZhciBlPWRvY3VtZW50LmVsZW1lbnRGcm9tUG9pbnQoeCx5"
    "KTt3aGlsZShlKXtpZihlLnRhZ05hbWUmJmUudGFnTmFtZS50b0xvd2VyQ2FzZSgpPT0naW1nJyYmZS5zcmMpe3Ry"
    "eXt2YXIgdz1lLndpZHRoLGg9ZS5oZWlnaHQsYz1kb2N1bWVudC5jcmVhdGVFbGVtZW50KCdjYW52YXMnKTtjLndp"
    "ZHRoPXcqMjtjLmhlaWdodD1oKjI7Yy5nZXRDb250ZXh0KCcyZCcpLmRyYXdJbWFnZShlLDAsMCx3KjIsaCoyKTty"
    "ZXR1cm4gYy50b0RhdGFVUkwoJ2ltYWdlL3BuZycpO31jYXRjaChlcnIpe3JldHVybiAnJzt9fWU9ZS5wYXJlbnRO"
    "b2RlO31yZXR1cm4gJyc7fQpmdW5jdGlvbiBRRUJHZXRFbGVtZW50c0F0UG9pbnQoeCx5KXt2YXIgdD0nJyxlPWRv"
    "Y3VtZW50LmVsZW1lbnRGcm9tUG9pbnQoeCx5KTt3aGlsZShlKXtpZihlLnRhZ05hbWUpe3QrPWUudGFnTmFtZSsn"
    "LCc7fWU9ZS5wYXJlbnROb2RlO31yZXR1cm4gdDt9CmZ1bmN0aW9uIFFFQkdldFBhdGhWYWx1ZUF0UG9pbnQocCx4"
    "LHkpe3ZhciBlPWRvY3VtZW50LmVsZW1lbnRGcm9tUG9pbnQoeCx5KTt3aGlsZShlKXt2YXIgdj1lW3BdO2lmKHYp"
    "e3JldHVybiBTdHJpbmcodik7fWU9ZS5wYXJlbnROb2RlO31yZXR1cm4gJyc7fQo=";

namespace {

const char* const kElementsCall = "QEBGetElementsAtPoint(%.0f,%.0f)";
const char* const kPathValueCall = "QEBGetPathValueAtPoint('%1',%2,%3)";
const char* const kImageCall = "QEBGetIMGAtPoint(%.0f,%.0f)";
const char* const kImageTag = "IMG";
const char* const kSourceProperty = "src";

// A point of the view in the page's CSS pixels.
QPointF pagePoint(platform::WebView& webView, const QPointF& point) {
    QEBTools::qeb_injectJSTools(webView);
    const qreal viewWidth = webView.bounds().width();
    const int innerWidth = QEBTools::qeb_windowSize(webView).width();
    if (viewWidth <= 0 || innerWidth <= 0) {
        return point;
    }
    return point * (innerWidth / viewWidth);
}

} // namespace

void QEBTools::qeb_injectJSTools(platform::WebView& webView) {
    const QString script = QString::fromUtf8(QByteArray::fromBase64(kScriptBase64));
    webView.stringByEvaluatingJavaScriptFromString(script);
}

QSize QEBTools::qeb_windowSize(platform::WebView& webView) {
    const int width =
        webView.stringByEvaluatingJavaScriptFromString(QStringLiteral("window.innerWidth")).toInt();
    const int height =
        webView.stringByEvaluatingJavaScriptFromString(QStringLiteral("window.innerHeight"))
            .toInt();
    return QSize(width, height);
}

QString QEBTools::qeb_getElementsAtPoint(platform::WebView& webView, const QPointF& point) {
    return webView.stringByEvaluatingJavaScriptFromString(
        QString::asprintf(kElementsCall, point.x(), point.y()));
}

QString QEBTools::qeb_getPathValueAtPoint(platform::WebView& webView, const QPointF& point,
                                          const QString& path) {
    return webView.stringByEvaluatingJavaScriptFromString(
        QString::fromLatin1(kPathValueCall)
            .arg(path, QString::asprintf("%.0f", point.x()), QString::asprintf("%.0f", point.y())));
}

QString QEBTools::qeb_getImageURLAtPoint(platform::WebView& webView, const QPointF& point) {
    const QPointF inPage = pagePoint(webView, point);
    if (!NSStringHelper::hasSubStr(qeb_getElementsAtPoint(webView, inPage),
                                   QString::fromLatin1(kImageTag), false)) {
        return {};
    }
    return qeb_getPathValueAtPoint(webView, inPage, QString::fromLatin1(kSourceProperty));
}

platform::Image QEBTools::qeb_getImageAtPoint(platform::WebView& webView, const QPointF& point) {
    const QPointF inPage = pagePoint(webView, point);
    const QString drawn = webView.stringByEvaluatingJavaScriptFromString(
        QString::asprintf(kImageCall, inPage.x(), inPage.y()));
    const QString encoded = drawn.split(QLatin1Char(',')).last();
    if (encoded.isEmpty()) {
        return {};
    }
    const auto bytes =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) {
        return {};
    }
    return platform::Image::fromData(*bytes);
}
