#include "platform/components/WebViewMirror.h"

#include "platform/components/WebView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QtMath>
#include <QtQuick/QQuickWindow>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineCore/QWebEngineUrlRequestInterceptor>
#include <QtWebEngineWidgets/QWebEngineView>

#include <optional>
#include <utility>

namespace platform {

namespace {

// Writes the document out as it is now: what scripts changed after it loaded goes into the
// markup (form values, checked boxes, chosen options, canvases as pictures, style rules added
// or removed, scroll positions), and whatever would run or navigate in the copy (scripts,
// refreshes) is left out, as are <noscript> blocks a page without scripts would show. Password
// fields keep their length, never their text. Runs in a world of its own: nothing of it is
// seen by the page's scripts (the copy is a detached tree).
const char* const kCopyScript = R"((function () {
  var d = document, root = d.documentElement;
  if (!root) return null;
  var copy = root.cloneNode(true);
  function pairs(selector, each) {
    var a = root.querySelectorAll(selector), b = copy.querySelectorAll(selector);
    for (var i = 0; i < a.length && i < b.length; ++i) each(a[i], b[i]);
  }
  pairs('input,textarea,select', function (s, t) {
    if (s.tagName === 'TEXTAREA') { t.textContent = s.value; return; }
    if (s.tagName === 'SELECT') {
      for (var j = 0; j < s.options.length && j < t.options.length; ++j)
        t.options[j].toggleAttribute('selected', s.options[j].selected);
      return;
    }
    if (s.type === 'checkbox' || s.type === 'radio') { t.toggleAttribute('checked', s.checked); return; }
    if (s.type === 'password') { t.setAttribute('value', '*'.repeat(s.value.length)); return; }
    if (s.type !== 'file') t.setAttribute('value', s.value);
  });
  pairs('style', function (s, t) {
    try {
      var rules = s.sheet && s.sheet.cssRules, text = '';
      if (!rules) return;
      for (var k = 0; k < rules.length; ++k) text += rules[k].cssText + '\n';
      t.textContent = text;
    } catch (e) {}
  });
  var all = root.getElementsByTagName('*'), copies = copy.getElementsByTagName('*');
  for (var i = 0; i < all.length && i < copies.length; ++i) {
    if (all[i].scrollTop || all[i].scrollLeft)
      copies[i].setAttribute('data-mirror-scroll', all[i].scrollLeft + ',' + all[i].scrollTop);
  }
  pairs('canvas', function (s, t) {
    var picture = d.createElement('img'), style = getComputedStyle(s);
    try { picture.src = s.toDataURL(); } catch (e) { return; }
    for (var k = 0; k < t.attributes.length; ++k)
      picture.setAttribute(t.attributes[k].name, t.attributes[k].value);
    picture.style.width = style.width;
    picture.style.height = style.height;
    picture.style.display = style.display;
    t.parentNode.replaceChild(picture, t);
  });
  // The page's scroll bars are as wide in the desktop's pixels at any zoom: in the larger,
  // zoomed copy they are made as wide in page pixels as the page's, so the page lays out the
  // same, and clear (their place is drawn from the page's own frame).
  var barX = Math.max(0, innerWidth - root.clientWidth), barY = Math.max(0, innerHeight - root.clientHeight);
  if (barX || barY) {
    var bars = d.createElement('style'), head = copy.querySelector('head') || copy;
    bars.textContent = 'html::-webkit-scrollbar,body::-webkit-scrollbar{width:' + barX +
      'px;height:' + barY + 'px;background:transparent}';
    head.insertBefore(bars, head.firstChild);
  }
  var gone = copy.querySelectorAll('script,noscript,meta[http-equiv="refresh" i]');
  for (var g = 0; g < gone.length; ++g) gone[g].remove();
  return { html: (d.compatMode === 'CSS1Compat' ? '<!DOCTYPE html>' : '') + copy.outerHTML,
           base: d.baseURI, x: scrollX, y: scrollY, width: innerWidth, barX: barX, barY: barY };
})())";

// Puts the copy where the page was scrolled to, once it has loaded; answers the copy's width
// in page pixels, which is the page's once the zoom has reached it.
const char* const kPlaceScript = R"((function (x, y) {
  var marked = document.querySelectorAll('[data-mirror-scroll]');
  for (var i = 0; i < marked.length; ++i) {
    var at = marked[i].getAttribute('data-mirror-scroll').split(',');
    marked[i].scrollLeft = +at[0];
    marked[i].scrollTop = +at[1];
  }
  scrollTo(x, y);
  return innerWidth;
}))";

// Whether everything the copy shows has arrived: the document, its pictures and its fonts.
const char* const kLoadedScript =
    "document.readyState === 'complete' && document.fonts.status === 'loaded' && "
    "Array.prototype.every.call(document.images, function (i) { return i.complete; })";

// Runs `script` in the embedder's own world of `page` and waits for its value until
// `deadline`; nothing when it threw or the wait ran out.
std::optional<QVariant> evaluate(QWebEnginePage& page, const QString& script,
                                 const QDeadlineTimer& deadline) {
    const auto answer = std::make_shared<std::optional<QVariant>>();
    page.runJavaScript(script, QWebEngineScript::ApplicationWorld,
                       [answer](const QVariant& value) { *answer = value; });
    while (!answer->has_value() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    if (!answer->has_value() || !(*answer)->isValid()) {
        return std::nullopt;
    }
    return **answer;
}

} // namespace

// The copy's page: loads the markup it is given and nothing else.
class WebViewMirror::Page : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return isMainFrame && url.scheme() == QLatin1String("data") &&
               !std::exchange(loaded_, true);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}

private:
    bool loaded_ = false;
};

WebViewMirror::WebViewMirror(QWebEngineUrlRequestInterceptor* interceptor)
    : interceptor_(interceptor) {}

WebViewMirror::~WebViewMirror() {
    QObject::disconnect(frames_);
    // The widget shows the page: it goes first.
    delete widget_.data();
}

WebViewMirror::Picture WebViewMirror::draw(QWebEnginePage& page, QWidget* host, const QSize& size,
                                           qreal factor, int timeoutMs) {
    if (host == nullptr || size.isEmpty() || factor <= 1 || page_ != nullptr) {
        return {};
    }
    const QDeadlineTimer deadline(timeoutMs);
    const std::optional<QVariant> copy = evaluate(page, QString::fromUtf8(kCopyScript), deadline);
    if (!copy || copy->typeId() != QMetaType::QVariantMap) {
        return {};
    }
    const QVariantMap map = copy->toMap();
    Picture picture;
    picture.frame = drawCopy(map, page, host, size, factor, int(deadline.remainingTime()));
    // Page pixels to the desktop's: the page's zoom and the desktop's ratio.
    const qreal pixels = page.zoomFactor() * host->devicePixelRatioF();
    picture.scrollBars = QSize(qCeil(map.value(QStringLiteral("barX")).toDouble() * pixels),
                               qCeil(map.value(QStringLiteral("barY")).toDouble() * pixels));
    return picture;
}

QImage WebViewMirror::drawCopy(const QVariantMap& copy, QWebEnginePage& page, QWidget* host,
                               const QSize& size, qreal factor, int timeoutMs) {
    const QByteArray html = copy.value(QStringLiteral("html")).toString().toUtf8();
    const QString mimeType = QStringLiteral("text/html;charset=UTF-8");
    // The engine takes content as a data: address of bounded length.
    if (html.toPercentEncoding().size() + mimeType.size() + 6 > WebView::kMaxContentURLLength) {
        return {};
    }
    QUrl base(copy.value(QStringLiteral("base")).toString());
    if (base.scheme() == QLatin1String("data")) {
        base = QUrl();
    }
    const QDeadlineTimer deadline(timeoutMs);
    page_ = std::make_unique<Page>(page.profile());
    page_->setUrlRequestInterceptor(interceptor_);
    page_->setBackgroundColor(page.backgroundColor());
    QWebEngineSettings* const settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

    // A widget `factor` times larger with the page zoomed by as much lays the page out as the
    // view does, at `factor` times the pixels; it waits beside the host's visible area.
    const QSize large = (QSizeF(size) * factor).toSize();
    widget_ = new QWebEngineView(host);
    widget_->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget_->setFocusPolicy(Qt::NoFocus);
    widget_->setPage(page_.get());
    widget_->setGeometry(QRect(QPoint(-large.width() - size.width(), 0), large));
    widget_->lower();
    widget_->show();

    bool finished = false;
    bool succeeded = false;
    const QMetaObject::Connection loading =
        connect(page_.get(), &QWebEnginePage::loadFinished, this, [&](bool ok) {
            finished = true;
            succeeded = ok;
        });
    const qreal zoom = page.zoomFactor() * factor;
    page_->setZoomFactor(zoom);
    page_->setContent(html, mimeType, base);
    while (!finished && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        watchFrames();
    }
    QObject::disconnect(loading);
    if (!succeeded) {
        return {};
    }
    page_->setZoomFactor(zoom);
    while (evaluate(*page_, QString::fromUtf8(kLoadedScript), deadline).value_or(false) != true) {
        if (deadline.hasExpired()) {
            return {};
        }
    }
    const QString place = QStringLiteral("%1(%2, %3)")
                              .arg(QString::fromUtf8(kPlaceScript))
                              .arg(copy.value(QStringLiteral("x")).toDouble())
                              .arg(copy.value(QStringLiteral("y")).toDouble());
    const QVariant width = copy.value(QStringLiteral("width"));
    // Both the size and the zoom have reached the copy once it is as wide as the page.
    while (evaluate(*page_, place, deadline).value_or(QVariant()) != width) {
        if (deadline.hasExpired()) {
            return {};
        }
    }
    if (!watchFrames()) {
        return {};
    }
    const QSize expected = (QSizeF(large) * widget_->devicePixelRatioF()).toSize();
    while (!deadline.hasExpired()) {
        waitForFrames(int(deadline.remainingTime()));
        QImage frame = widget_->grab().toImage();
        if (frame.size() == expected) {
            return frame;
        }
    }
    return {};
}

bool WebViewMirror::watchFrames() {
    if (frames_) {
        return true;
    }
    // The engine draws through a widget of its own, made once the page first shows.
    auto* const engine = qobject_cast<QQuickWidget*>(widget_->focusProxy());
    if (engine == nullptr) {
        return false;
    }
    frames_ = connect(engine->quickWindow(), &QQuickWindow::afterRendering, this,
                      [this] { ++framesDrawn_; });
    return true;
}

bool WebViewMirror::waitForFrames(int timeoutMs) {
    // The engine hands over frames one by one as it catches up; a pause shows it has. One that
    // draws nothing for a while has nothing new to draw.
    constexpr qint64 kQuietMs = 150;
    constexpr qint64 kIdleMs = 400;
    const QDeadlineTimer deadline(timeoutMs);
    const QDeadlineTimer idle(kIdleMs);
    const int before = framesDrawn_;
    int seen = before;
    QDeadlineTimer quiet(kQuietMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        if (framesDrawn_ != seen) {
            seen = framesDrawn_;
            quiet.setRemainingTime(kQuietMs);
        } else if (seen != before ? quiet.hasExpired() : idle.hasExpired()) {
            return true;
        }
    }
    return false;
}

} // namespace platform
