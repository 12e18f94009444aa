#include "platform/components/WebView.h"

#include "platform/components/WebViewEngine.h"
#include "platform/components/WebViewMirror.h"
#include "platform/components/WebViewTrust.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/Screen.h"
#include "platform/views/TouchDispatcher.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtQuick/QQuickWindow>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWebEngineCore/QWebEngineCertificateError>
#include <QtWebEngineCore/QWebEngineLoadingInfo>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineCore/QWebEngineUrlRequestInfo>
#include <QtWebEngineCore/QWebEngineUrlRequestInterceptor>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace platform {

bool WebViewDelegate::webViewShouldStartLoadWithRequest(WebView*, const WebViewRequest&,
                                                        NavigationType) {
    return true;
}
void WebViewDelegate::webViewDidStartLoad(WebView*) {}
void WebViewDelegate::webViewDidFinishLoad(WebView*) {}
void WebViewDelegate::webViewDidFailLoadWithError(WebView*, const WebViewError&) {}
void WebViewDelegate::webViewDidChangeContentSize(WebView*) {}

namespace {

// Schemes the engine shows itself; anything else is a link for the app to handle.
bool isLoadableScheme(const QUrl& url) {
    static const QStringList schemes = {
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
        QStringLiteral("data"), QStringLiteral("about"), QStringLiteral("blob"),
        QStringLiteral("qrc"),
    };
    return schemes.contains(url.scheme().toLower());
}

WebViewDelegate::NavigationType navigationTypeOf(int engineType) {
    using Type = WebViewDelegate::NavigationType;
    switch (static_cast<QWebEnginePage::NavigationType>(engineType)) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return Type::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return Type::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return Type::BackForward;
    case QWebEnginePage::NavigationTypeReload:
        return Type::Reload;
    default:
        return Type::Other;
    }
}

WebViewError::EngineDomain engineDomainOf(QWebEngineLoadingInfo::ErrorDomain domain) {
    switch (domain) {
    case QWebEngineLoadingInfo::InternalErrorDomain:
        return WebViewError::EngineDomain::Internal;
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
        return WebViewError::EngineDomain::Connection;
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return WebViewError::EngineDomain::Certificate;
    case QWebEngineLoadingInfo::HttpErrorDomain:
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        return WebViewError::EngineDomain::Http;
    case QWebEngineLoadingInfo::DnsErrorDomain:
        return WebViewError::EngineDomain::Dns;
    default:
        return WebViewError::EngineDomain::Other;
    }
}

// The text the platform gives for a script's value: JSON for arrays and objects.
QString scriptValueText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return {};
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (number == static_cast<double>(static_cast<qint64>(number))) {
            return QString::number(static_cast<qint64>(number));
        }
        return QString::number(number, 'g', 17);
    }
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    default:
        return value.toString();
    }
}

constexpr int kEngineAborted = -3;
// Drawn opacity from which the widget stands in for the view.
constexpr qreal kOpaque = 0.999;

constexpr qsizetype kRefusalsKept = 16;

} // namespace

// The engine page: hands navigation decisions to the view.
class WebView::Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile* profile, WebView& owner)
        : QWebEnginePage(profile)
        , owner_(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        return owner_.decideNavigation(url, type, isMainFrame);
    }
    // Page messages stay out of the app's output.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}

private:
    WebView& owner_;
};

// Sees every request of the page (redirects included) for the view's request filter.
class WebView::Interceptor : public QWebEngineUrlRequestInterceptor {
public:
    explicit Interceptor(WebView& owner)
        : owner_(owner) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        WebViewRequest request;
        request.url = info.requestUrl();
        request.urlText = QString::fromUtf8(info.requestUrl().toEncoded());
        request.isMainFrame =
            info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
        request.isRedirect =
            info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeRedirect;
        if (!owner_.filterRequest(request)) {
            info.block(true);
        }
    }

private:
    WebView& owner_;
};

struct WebView::Private {
    std::unique_ptr<Interceptor> interceptor;
    std::unique_ptr<Page> page;
    QPointer<QWebEngineView> widget;
    RequestFilter filter;
    QRect nativeGeometry;
    // Main-frame navigations refused, whose aborted loads are not failures of the page.
    QList<QUrl> refused;
    // The content load that loadHTMLString() or loadData() started, shown to the delegate
    // under its base URL rather than the engine's data: address.
    std::optional<QUrl> pendingContentBase;
    // The base URL of the content shown last: content given under a base of a scheme the engine
    // does not load itself still loads, and its start and finish are reported.
    QUrl contentBase;
    bool startReported = false;
    // Views drawn above the page cut holes in the widget; the holes show the scene, where the
    // page is drawn from its last frame.
    bool masked = false;
    QImage coveredFrame;
    // The widget is shown beside the screen widget's visible area rather than hidden, while the
    // page is covered whole or drawn still: the engine draws a hidden page no more, and the
    // scene, which shows the page's frames then, would keep the one from before it loaded.
    bool parked = false;
    // A copy of the engine's new frame into the frames the scene draws is on its way, or under
    // way (its own drawing of the widget is no new frame).
    bool refreshQueued = false;
    bool refreshing = false;
    QPointer<QGraphicsScene> watchedScene;
    QMetaObject::Connection sceneChanges;
    bool maskQueued = false;
    // A load the engine started before the navigation was decided (links the page follows):
    // the delegate hears of its start only once it is allowed.
    std::optional<QUrl> undecidedStart;
    // A navigation allowed before the engine said it started (loads the app asks for).
    std::optional<QUrl> allowedBeforeStart;
    bool startQueued = false;
    // The page's size in CSS pixels as last measured by script (the engine reports its own
    // size only while it draws on screen).
    QSizeF measuredSize;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
    // The touch the left mouse button on the engine's widgets holds down, or -1.
    int pressTouch = -1;
    // Set while the view goes away: the widget's last events are not watched.
    bool closing = false;
    // While the view is drawn faded or turned, the widget is away and the scene draws this.
    bool still = false;
    QImage stillFrame;
    // The page drawn at a picture's scale by a copy of it, while the widget has drawn nothing
    // new since (frames counted on the widget's engine).
    QImage sharpFrame;
    int framesAtSharpFrame = -1;
    QMetaObject::Connection engineFrames;
    QMetaObject::Connection snapshots;
    int framesDrawn = 0;
    bool preparing = false;

    ~Private() { delete widget.data(); }
};

WebView::WebView(const QRectF& frame)
    : View(frame)
    , p_(std::make_unique<Private>()) {
    setFlag(ItemSendsScenePositionChanges, true);
    WebViewEngine& engine = WebViewEngine::shared();
    p_->interceptor = std::make_unique<Interceptor>(*this);
    p_->page = std::make_unique<Page>(engine.profile(), *this);
    p_->page->setUrlRequestInterceptor(p_->interceptor.get());
    // Failures go to the delegate; the engine's own error page would replace what was shown.
    p_->page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    p_->page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    // Links to the app's own schemes must reach the delegate whether or not a person tapped
    // them (the engine would otherwise drop scripted ones unseen); we never load or open them.
    p_->page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);

    connect(p_->page.get(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) {
                // A link to a scheme the engine does not load is no load of the page: it
                // reaches the delegate as a navigation only.
                if (!isLoadableScheme(info.url()) &&
                    (p_->contentBase.isEmpty() || info.url() != p_->contentBase)) {
                    return;
                }
                switch (info.status()) {
                case QWebEngineLoadingInfo::LoadStartedStatus:
                    loadStarted(info.url());
                    break;
                case QWebEngineLoadingInfo::LoadSucceededStatus:
                    loadEnded(true, 0, 0, QString(), info.url());
                    break;
                case QWebEngineLoadingInfo::LoadStoppedStatus:
                    loadEnded(false, static_cast<int>(WebViewError::EngineDomain::Internal),
                              kEngineAborted, info.errorString(), info.url());
                    break;
                case QWebEngineLoadingInfo::LoadFailedStatus:
                    loadEnded(false, static_cast<int>(engineDomainOf(info.errorDomain())),
                              info.errorCode(), info.errorString(), info.url());
                    break;
                }
            });
    // The page's size is asked of the page itself: the engine can report the new contents size
    // before the zoom it goes with, and dividing one by the other then zooms out too far.
    connect(p_->page.get(), &QWebEnginePage::contentsSizeChanged, this,
            [this] { measureContent(); });
    connect(p_->page.get(), &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) {
                const bool trusted =
                    error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid &&
                    WebViewTrust::chainEndsInExtraAuthority(error.certificateChain(),
                                                            error.url().host());
                if (trusted) {
                    error.acceptCertificate();
                } else {
                    error.rejectCertificate();
                }
            });

    p_->widget = new QWebEngineView();
    p_->widget->setPage(p_->page.get());
    p_->widget->hide();
    watchPresses(p_->widget);
    updateNativeWidget();
}

WebView::~WebView() {
    cancelPressTouch();
    p_->closing = true;
}

QString WebView::defaultUserAgent() {
    return WebViewEngine::shared().defaultUserAgent();
}

// ---- Loading ----

void WebView::loadRequest(const QUrl& url) {
    p_->pendingContentBase.reset();
    p_->contentBase = QUrl();
    prepareLoad();
    p_->page->load(url);
}

void WebView::loadHTMLString(const QString& html, const QUrl& baseURL) {
    loadData(html.toUtf8(), QStringLiteral("text/html;charset=UTF-8"), baseURL);
}

void WebView::loadData(const QByteArray& data, const QString& mimeType, const QUrl& baseURL) {
    const qsizetype addressLength = qsizetype(sizeof("data:,") - 1) + mimeType.toUtf8().size() +
                                    data.toPercentEncoding().size();
    if (addressLength > kMaxContentURLLength) {
        WebViewError error;
        error.code = WebViewError::kDataLengthExceedsMaximum;
        error.failingURL = baseURL;
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                if (WebViewDelegate* const target = delegate()) {
                    target->webViewDidFailLoadWithError(this, error);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    p_->pendingContentBase = baseURL;
    p_->contentBase = baseURL;
    prepareLoad();
    p_->page->setContent(data, mimeType, baseURL);
}

void WebView::reload() {
    prepareLoad();
    p_->page->triggerAction(QWebEnginePage::Reload);
}

void WebView::stopLoading() {
    p_->page->triggerAction(QWebEnginePage::Stop);
}

bool WebView::isLoading() const {
    return p_->page->isLoading();
}

QUrl WebView::requestURL() const {
    return p_->page->url().isEmpty() ? p_->page->requestedUrl() : p_->page->url();
}

QString WebView::title() const {
    return p_->page->title();
}

bool WebView::canGoBack() const {
    return p_->page->action(QWebEnginePage::Back)->isEnabled();
}

bool WebView::canGoForward() const {
    return p_->page->action(QWebEnginePage::Forward)->isEnabled();
}

void WebView::goBack() {
    p_->page->triggerAction(QWebEnginePage::Back);
}

void WebView::goForward() {
    p_->page->triggerAction(QWebEnginePage::Forward);
}

bool WebView::decideNavigation(const QUrl& url, int engineType, bool isMainFrame) {
    WebViewRequest request;
    request.url = url;
    request.urlText = QString::fromUtf8(url.toEncoded());
    request.isMainFrame = isMainFrame;
    request.isRedirect = engineType == QWebEnginePage::NavigationTypeRedirect;
    if (isMainFrame && p_->pendingContentBase && url.scheme() == QLatin1String("data")) {
        // Our own content load: the delegate sees it under its base URL, as on the platform.
        request.url = p_->pendingContentBase->isEmpty() ? QUrl(QStringLiteral("about:blank"))
                                                        : *p_->pendingContentBase;
        request.urlText = QString::fromUtf8(request.url.toEncoded());
        p_->pendingContentBase.reset();
    }

    const QPointer<WebView> self(this);
    bool allowed = true;
    if (WebViewDelegate* const target = delegate()) {
        allowed =
            target->webViewShouldStartLoadWithRequest(this, request, navigationTypeOf(engineType));
    }
    if (self.isNull()) {
        return false;
    }
    // The app's own link schemes are for the delegate only: never loaded, never handed to the
    // desktop's opener.
    if (!isLoadableScheme(url)) {
        allowed = false;
    }
    if (allowed) {
        allowed = filterRequest(request);
    }
    // Only loads the engine would have shown end in a load event that must be kept quiet.
    if (!allowed && isMainFrame && isLoadableScheme(url)) {
        p_->refused.append(url);
        // Refusals whose end never came (the engine dropped them quietly) do not pile up.
        while (p_->refused.size() > kRefusalsKept) {
            p_->refused.removeFirst();
        }
    }
    if (allowed && isMainFrame) {
        prepareLoad();
        if (p_->undecidedStart == url) {
            p_->undecidedStart.reset();
            // Out of the engine's call: the delegate may well start another load.
            p_->startQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (p_->startQueued) {
                        reportStart();
                    }
                },
                Qt::QueuedConnection);
        } else {
            p_->allowedBeforeStart = url;
        }
    }
    return allowed;
}

bool WebView::filterRequest(const WebViewRequest& request) {
    return !p_->filter || p_->filter(request);
}

void WebView::loadStarted(const QUrl& url) {
    if (p_->allowedBeforeStart == url) {
        p_->allowedBeforeStart.reset();
        reportStart();
    } else {
        p_->undecidedStart = url;
    }
}

void WebView::reportStart() {
    p_->startQueued = false;
    p_->startReported = true;
    if (WebViewDelegate* const target = delegate()) {
        target->webViewDidStartLoad(this);
    }
}

void WebView::loadEnded(bool succeeded, int engineDomain, int engineCode,
                        const QString& description, const QUrl& url) {
    if (p_->undecidedStart == url) {
        p_->undecidedStart.reset();
        // Refused before it showed as started: nothing happened, as far as the delegate knows.
        if (p_->refused.removeOne(url)) {
            return;
        }
        // Loads the engine never asked about (history restores) still start before they end.
        reportStart();
    }
    if (p_->startQueued) {
        reportStart();
    }
    const bool wasStarted = std::exchange(p_->startReported, false);
    const auto domain = static_cast<WebViewError::EngineDomain>(engineDomain);
    // The platform never fails a load on an HTTP status: the page it got is shown.
    if (!succeeded && domain == WebViewError::EngineDomain::Http) {
        succeeded = true;
    }
    if (succeeded) {
        measureContent();
        if (WebViewDelegate* const target = delegate()) {
            target->webViewDidFinishLoad(this);
        }
        return;
    }
    WebViewError error = WebViewError::fromEngine(domain, engineCode, description, url);
    if (p_->refused.removeOne(url)) {
        // A refused navigation is no failure; one refused after its start (a redirect) still
        // ends what the delegate saw start, as cancelled.
        if (!wasStarted) {
            return;
        }
        error.code = WebViewError::kCancelled;
    }
    if (WebViewDelegate* const target = delegate()) {
        target->webViewDidFailLoadWithError(this, error);
    }
}

// ---- Scripts ----

void WebView::evaluateJavaScript(const QString& script, ScriptCompletion completion) {
    const std::weak_ptr<int> alive = p_->lifetime;
    p_->page->runJavaScript(script, QWebEngineScript::MainWorld,
                            [alive, completion = std::move(completion)](const QVariant& result) {
                                if (alive.expired() || !completion) {
                                    return;
                                }
                                completion(result, result.isValid());
                            });
}

QString WebView::stringByEvaluatingJavaScriptFromString(const QString& script, int timeoutMs) {
    const auto answer = std::make_shared<std::optional<QVariant>>();
    evaluateJavaScript(script, [answer](const QVariant& result, bool) { *answer = result; });
    // The engine answers from another process; the wait is bounded in real time.
    const QDeadlineTimer deadline(timeoutMs);
    while (!answer->has_value() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return answer->has_value() ? scriptValueText(**answer) : QString();
}

// ---- Settings ----

QString WebView::effectiveUserAgent() const {
    if (!customUserAgent_.isEmpty()) {
        return customUserAgent_;
    }
    const QString registered =
        UserDefaults::standard().stringForKey(QString::fromLatin1(kUserAgentDefaultsKey));
    return registered.isEmpty() ? defaultUserAgent() : registered;
}

// Called before every load: the agent, and cookies the app set during this turn of the event
// loop (the store's change signal reaches the engine only at the next one).
void WebView::prepareLoad() {
    WebViewEngine& engine = WebViewEngine::shared();
    engine.setUserAgent(effectiveUserAgent());
    engine.pushStoreCookies();
}

void WebView::setScalesPageToFit(bool scales) {
    scalesPageToFit_ = scales;
    fitPage();
}

void WebView::measureContent() {
    // Measured in the application's own script world: the page's scripts never see it, and it
    // runs when the page's scripts are switched off (the engine's own contents size is not
    // reported for a page off the screen).
    const std::weak_ptr<int> alive = p_->lifetime;
    const ScriptCompletion measured = [this](const QVariant& value, bool ok) {
        const QVariantList size = value.toList();
        if (!ok || size.size() != 2) {
            // No answer (scripts off): the engine's own size goes.
            p_->measuredSize = QSizeF();
            fitPage();
            return;
        }
        const QSizeF before = p_->measuredSize;
        p_->measuredSize = QSizeF(size[0].toDouble(), size[1].toDouble());
        fitPage();
        if (p_->measuredSize != before) {
            if (WebViewDelegate* const target = delegate()) {
                target->webViewDidChangeContentSize(this);
            }
        }
    };
    p_->page->runJavaScript(
        QStringLiteral("(function(){var d=document.documentElement,b=document.body;"
                       "return [Math.max(d?d.scrollWidth:0,b?b.scrollWidth:0),"
                       "Math.max(d?d.scrollHeight:0,b?b.scrollHeight:0)];})()"),
        QWebEngineScript::ApplicationWorld, [alive, measured](const QVariant& result) {
            if (!alive.expired()) {
                measured(result, result.isValid());
            }
        });
}

QSizeF WebView::unzoomedContentSize() const {
    if (!p_->measuredSize.isEmpty()) {
        return p_->measuredSize;
    }
    const qreal zoom = p_->page->zoomFactor();
    return p_->page->contentsSize() / zoom;
}

void WebView::fitPage() {
    if (!scalesPageToFit_) {
        if (p_->page->zoomFactor() != 1.0) {
            p_->page->setZoomFactor(1.0);
        }
        return;
    }
    const qreal zoom = p_->page->zoomFactor();
    const qreal pageWidth = unzoomedContentSize().width();
    const qreal viewWidth = bounds().width();
    if (pageWidth <= 0 || viewWidth <= 0) {
        return;
    }
    // The engine zooms between a quarter and five times.
    const qreal wanted = std::clamp(viewWidth / pageWidth, 0.25, 1.0);
    if (std::abs(wanted - zoom) > 0.01) {
        p_->page->setZoomFactor(wanted);
    }
}

bool WebView::isJavaScriptEnabled() const {
    return p_->page->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled);
}

void WebView::setJavaScriptEnabled(bool enabled) {
    p_->page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, enabled);
}

bool WebView::mediaPlaybackRequiresUserAction() const {
    return p_->page->settings()->testAttribute(QWebEngineSettings::PlaybackRequiresUserGesture);
}

void WebView::setMediaPlaybackRequiresUserAction(bool required) {
    p_->page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, required);
}

QColor WebView::pageBackgroundColor() const {
    return p_->page->backgroundColor();
}

void WebView::setPageBackgroundColor(const QColor& color) {
    p_->page->setBackgroundColor(color);
}

void WebView::setRequestFilter(RequestFilter filter) {
    p_->filter = std::move(filter);
}

bool WebView::isEngineContextMenuEnabled() const {
    return p_->widget != nullptr && p_->widget->contextMenuPolicy() == Qt::DefaultContextMenu;
}

void WebView::setEngineContextMenuEnabled(bool enabled) {
    if (p_->widget != nullptr) {
        p_->widget->setContextMenuPolicy(enabled ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    }
}

QSizeF WebView::contentSize() const {
    return unzoomedContentSize() * p_->page->zoomFactor();
}

qreal WebView::zoomFactor() const {
    return p_->page->zoomFactor();
}

// ---- The native widget ----

QWidget* WebView::nativeWidget() const {
    return p_->widget.data();
}

QRect WebView::nativeGeometry() const {
    return p_->nativeGeometry;
}

void WebView::updateNativeWidget() {
    QWebEngineView* const widget = p_->widget.data();
    if (widget == nullptr) {
        return;
    }
    const bool onScreen =
        window() != nullptr && scene() != nullptr && scene() == Screen::mainScreen().scene();
    bool shown = onScreen;
    for (const View* view = this; shown && view != nullptr; view = view->superview()) {
        shown = !view->isHidden() && view->alpha() > 0;
    }
    QGraphicsView* const screenWidget = onScreen ? Screen::mainScreen().view() : nullptr;
    if (screenWidget != nullptr && widget->parentWidget() != screenWidget->viewport()) {
        widget->setParent(screenWidget->viewport());
    }
    if (!shown) {
        // Off screen the page still lays out at the view's size.
        leaveStill();
        p_->nativeGeometry = QRect();
        widget->resize(bounds().size().toSize());
        if (screenWidget != nullptr) {
            // Hidden or transparent in a window of the screen (a page kept hidden until its
            // first load ends): the engine draws a hidden widget no more, and the page would
            // show blank for as long as its first frame takes once the view shows. The widget
            // waits beside the screen instead, drawing, and shows its page at once.
            p_->parked = false;
            park();
            return;
        }
        p_->parked = false;
        widget->hide();
        return;
    }
    watchScene();
    if (!p_->snapshots) {
        p_->snapshots = connect(&Screen::mainScreen(), &Screen::willSnapshot, this,
                                &WebView::screenWillSnapshot);
    }
    // A widget is an upright, opaque rectangle: while the view is drawn faded or turned (a fade,
    // a sheet pushing the screen back), the scene draws the page's last frame instead.
    if (effectiveOpacity() < kOpaque || sceneTransform().type() > QTransform::TxTranslate) {
        enterStill();
        return;
    }
    leaveStill();
    // Where the view is drawn now, so the widget follows slides as they run.
    const QRectF sceneRect = mapRectToScene(presentationBounds());
    const QRect placed = screenWidget->viewportTransform().mapRect(sceneRect).toRect();
    if (placed == p_->nativeGeometry && widget->isVisibleTo(screenWidget->viewport())) {
        return;
    }
    p_->nativeGeometry = placed;
    p_->parked = false;
    widget->setGeometry(placed);
    widget->show();
    widget->raise();
    watchFrames();
    updateNativeMask();
}

void WebView::enterStill() {
    if (p_->still) {
        return;
    }
    p_->stillFrame = p_->masked ? p_->coveredFrame : pageSnapshot();
    p_->still = true;
    p_->nativeGeometry = QRect();
    park();
    update();
}

void WebView::park() {
    QWebEngineView* const widget = p_->widget.data();
    // A page off the screen cannot keep a finger on it.
    cancelPressTouch();
    if (widget == nullptr || p_->parked) {
        return;
    }
    p_->parked = true;
    widget->setGeometry(QRect(QPoint(-widget->width(), 0), widget->size()));
    widget->show();
    watchFrames();
}

void WebView::unpark() {
    QWebEngineView* const widget = p_->widget.data();
    if (widget == nullptr) {
        return;
    }
    if (p_->parked) {
        p_->parked = false;
        widget->setGeometry(p_->nativeGeometry);
    }
    widget->show();
}

void WebView::watchFrames() {
    QWebEngineView* const widget = p_->widget.data();
    auto* const engine =
        widget != nullptr ? qobject_cast<QQuickWidget*>(widget->focusProxy()) : nullptr;
    if (engine == nullptr || p_->engineFrames) {
        return;
    }
    p_->engineFrames = connect(engine->quickWindow(), &QQuickWindow::afterRendering, this, [this] {
        ++p_->framesDrawn;
        frameDrawn();
    });
}

void WebView::frameDrawn() {
    if (p_->refreshing || p_->refreshQueued || !(p_->still || p_->masked)) {
        return;
    }
    // After the engine's drawing, out of it.
    p_->refreshQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            p_->refreshQueued = false;
            if (!(p_->still || p_->masked)) {
                return;
            }
            p_->refreshing = true;
            const QImage frame = pageSnapshot();
            p_->refreshing = false;
            if (frame.isNull()) {
                return;
            }
            if (p_->still) {
                p_->stillFrame = frame;
            }
            if (p_->masked) {
                p_->coveredFrame = frame;
            }
            update();
        },
        Qt::QueuedConnection);
}

void WebView::leaveStill() {
    if (!p_->still) {
        return;
    }
    p_->still = false;
    p_->stillFrame = QImage();
    update();
}

namespace {

// Whether `sharp`, brought down to the size of `shown`, is the picture `shown` is. Text and
// edges laid out at two scales fall up to half a pixel of `shown` apart, so each patch of
// 4 × 4 pixels of `shown` is matched against `sharp` moved by up to half a pixel each way;
// what a copy cannot show as the page does (a missing frame or video, an animation at another
// moment) differs over whole patches. A thousandth of them may differ (a caret).
bool sharpens(const QImage& sharp, const QImage& shown) {
    constexpr int kPatch = 4;
    constexpr int kDifferent = 120;
    if (sharp.isNull() || shown.isNull() || sharp.width() < shown.width()) {
        return false;
    }
    const QSize patches = (shown.size() / kPatch).expandedTo(QSize(1, 1));
    const auto patchesOf = [&](const QImage& image) {
        return image.scaled(patches, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    };
    const QImage target = patchesOf(shown);
    const int half = std::max(1, qRound(qreal(sharp.width()) / shown.width() / 2));
    std::vector<int> nearest(size_t(patches.width() * patches.height()), INT_MAX);
    for (int dy = -half; dy <= half; dy += half) {
        for (int dx = -half; dx <= half; dx += half) {
            const QImage moved = patchesOf(sharp.copy(sharp.rect().translated(dx, dy)));
            for (int y = 0; y < patches.height(); ++y) {
                for (int x = 0; x < patches.width(); ++x) {
                    const QRgb p = moved.pixel(x, y);
                    const QRgb q = target.pixel(x, y);
                    const int difference =
                        std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                        std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
                    int& best = nearest[size_t(y * patches.width() + x)];
                    best = std::min(best, difference);
                }
            }
        }
    }
    const auto different = std::count_if(nearest.begin(), nearest.end(),
                                         [](int difference) { return difference > kDifferent; });
    return different * 1000 <= qsizetype(nearest.size());
}

// Draws the scroll bars of `shown` into their place in `frame`, `factor` times larger: the
// copy of the page leaves it clear.
void drawScrollBars(QImage& frame, const QImage& shown, const QSize& bars, qreal factor) {
    if (frame.isNull() || shown.isNull() || (bars.width() <= 0 && bars.height() <= 0)) {
        return;
    }
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect parts[] = {
        QRect(shown.width() - bars.width(), 0, bars.width(), shown.height()),
        QRect(0, shown.height() - bars.height(), shown.width(), bars.height()),
    };
    for (const QRect& part : parts) {
        if (!part.isEmpty()) {
            painter.drawImage(
                QRectF(QPointF(part.topLeft()) * factor, QSizeF(part.size()) * factor), shown,
                part);
        }
    }
}

// The pixels per point `painter` draws at, its device's ratio included.
qreal drawnScale(const QPainter& painter) {
    const QTransform transform = painter.deviceTransform();
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1;
    return std::sqrt(std::abs(transform.determinant())) * ratio;
}

} // namespace

void WebView::screenWillSnapshot(qreal scale) {
    if (scene() != nullptr && scene() == Screen::mainScreen().scene()) {
        prepareSharpFrame(scale, kSharpFrameWaitMs);
    }
}

bool WebView::prepareSharpFrame(qreal scale, int timeoutMs) {
    QWebEngineView* const widget = p_->widget.data();
    auto* const engine =
        widget != nullptr ? qobject_cast<QQuickWidget*>(widget->focusProxy()) : nullptr;
    const qreal desktop = widget != nullptr ? widget->devicePixelRatioF() : 1;
    // A page covered whole by views above it is off screen, and the scene draws it as it was
    // when they came.
    if (engine == nullptr || p_->still || p_->preparing || p_->nativeGeometry.isEmpty() ||
        !(widget->isVisible() || p_->masked) || scale <= desktop) {
        return false;
    }
    watchFrames();
    const QSize size = widget->size();
    const bool current = p_->framesAtSharpFrame == p_->framesDrawn &&
                         p_->sharpFrame.size() == (QSizeF(size) * scale).toSize();
    if (current) {
        return true;
    }
    p_->preparing = true;
    WebViewMirror mirror(p_->interceptor.get());
    const qreal factor = scale / desktop;
    const WebViewMirror::Picture copy =
        mirror.draw(*p_->page, widget->parentWidget(), size, factor, timeoutMs);
    // What the scene shows of the page now, after the wait: the copy stands in for it only
    // when it shows the same.
    const QImage shown = p_->masked ? p_->coveredFrame : pageSnapshot();
    p_->preparing = false;
    QImage frame = copy.frame;
    drawScrollBars(frame, shown, copy.scrollBars, factor);
    if (!sharpens(frame, shown)) {
        p_->sharpFrame = QImage();
        p_->framesAtSharpFrame = -1;
        return false;
    }
    frame.setDevicePixelRatio(scale);
    p_->sharpFrame = frame;
    p_->framesAtSharpFrame = p_->framesDrawn;
    return true;
}

bool WebView::isDrawingStill() const {
    return p_->still;
}

// Every change of the scene may move something over the page or away from it.
void WebView::watchScene() {
    QGraphicsScene* const current = scene();
    if (p_->watchedScene == current) {
        return;
    }
    QObject::disconnect(p_->sceneChanges);
    p_->watchedScene = current;
    if (current == nullptr) {
        return;
    }
    p_->sceneChanges = connect(current, &QGraphicsScene::changed, this, [this] {
        if (p_->maskQueued) {
            return;
        }
        p_->maskQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                p_->maskQueued = false;
                updateNativeMask();
            },
            Qt::QueuedConnection);
    });
}

namespace {

// Whether `item`, drawn above the page, hides what is under it: plain clear containers (a
// window's root, a layout box) do not; anything that draws does.
bool coversPage(const QGraphicsItem* item) {
    if (!item->isVisible() || item->effectiveOpacity() < 0.01) {
        return false;
    }
    const View* const view = View::fromItem(const_cast<QGraphicsItem*>(item));
    if (view == nullptr) {
        // Helper items that take no touches (the screen's dimming layer) are left out.
        return item->acceptedMouseButtons() != Qt::NoButton;
    }
    const QMetaObject* const type = view->metaObject();
    if (type != &View::staticMetaObject && type != &Window::staticMetaObject) {
        return true;
    }
    return (view->backgroundColor().isValid() && view->backgroundColor().alpha() > 0) ||
           !view->contents().isNull() || view->borderWidth() > 0;
}

} // namespace

void WebView::updateNativeMask() {
    QWebEngineView* const widget = p_->widget.data();
    QGraphicsScene* const current = scene();
    if (widget == nullptr || current == nullptr || p_->nativeGeometry.isEmpty() ||
        current != Screen::mainScreen().scene()) {
        return;
    }
    QGraphicsView* const screenWidget = Screen::mainScreen().view();
    const QRectF mine = convertRectToView(bounds(), nullptr);
    const QRect whole(QPoint(0, 0), p_->nativeGeometry.size());
    QRegion covered;
    for (QGraphicsItem* item :
         current->items(mine, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder)) {
        if (item == this) {
            break;
        }
        if (coversPage(item)) {
            covered += screenWidget->viewportTransform()
                           .mapRect(item->sceneBoundingRect())
                           .toAlignedRect()
                           .translated(-p_->nativeGeometry.topLeft());
        }
    }
    covered &= whole;
    if (covered.isEmpty()) {
        if (p_->masked) {
            p_->masked = false;
            p_->coveredFrame = QImage();
            widget->clearMask();
            unpark();
        }
        return;
    }
    if (!p_->masked) {
        p_->coveredFrame = pageSnapshot();
        p_->masked = true;
        update();
    }
    const QRegion visible = QRegion(whole) - covered;
    // An empty mask means no mask at all to Qt: a page covered whole goes off screen instead.
    if (visible.isEmpty()) {
        park();
    } else {
        widget->setMask(visible);
        unpark();
    }
}

// ---- Presses ----

// The engine draws and takes input through a widget of its own inside the view widget, made
// when the page first shows; every widget that turns up there is watched.
void WebView::watchPresses(QObject* widget) {
    widget->installEventFilter(this);
    for (QObject* child : widget->children()) {
        if (child->isWidgetType()) {
            watchPresses(child);
        }
    }
}

void WebView::cancelPressTouch() {
    const int touch = std::exchange(p_->pressTouch, -1);
    if (touch >= 0) {
        TouchDispatcher::shared().cancelTouch(touch);
    }
}

bool WebView::eventFilter(QObject* watched, QEvent* event) {
    if (p_ == nullptr || p_->closing) {
        return false;
    }
    if (event->type() == QEvent::ChildAdded) {
        QObject* const child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) {
            watchPresses(child);
            // The engine's drawing widget is made when the page first shows.
            QMetaObject::invokeMethod(
                this, [this] { watchFrames(); }, Qt::QueuedConnection);
        }
        return false;
    }
    if (event->type() == QEvent::Hide && watched == p_->widget.data()) {
        // A page taken off the screen cannot keep a finger on it.
        cancelPressTouch();
        return false;
    }
    const bool isPress =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const bool isMove = event->type() == QEvent::MouseMove;
    const bool isRelease = event->type() == QEvent::MouseButtonRelease;
    if (!(isPress || isMove || isRelease) || !watched->isWidgetType()) {
        return false;
    }
    auto* const mouse = static_cast<QMouseEvent*>(event);
    QGraphicsView* const screenWidget = Screen::mainScreen().view();
    auto* const source = static_cast<QWidget*>(watched);
    if (!screenWidget->viewport()->isAncestorOf(source)) {
        return false;
    }
    const QPointF point = screenWidget->mapToScene(
        source->mapTo(screenWidget->viewport(), mouse->position().toPoint()));
    TouchDispatcher& dispatcher = TouchDispatcher::shared();
    // The page gets every event as well: this only watches.
    if (isPress && mouse->button() == Qt::LeftButton) {
        cancelPressTouch();
        p_->pressTouch = dispatcher.beginTouch(point);
    } else if (isMove && p_->pressTouch >= 0 && (mouse->buttons() & Qt::LeftButton)) {
        dispatcher.moveTouch(p_->pressTouch, point);
    } else if (isRelease && p_->pressTouch >= 0 && mouse->button() == Qt::LeftButton) {
        dispatcher.moveTouch(p_->pressTouch, point);
        dispatcher.endTouch(std::exchange(p_->pressTouch, -1));
    }
    return false;
}

bool WebView::isNativeWidgetMasked() const {
    return p_->masked;
}

QImage WebView::pageSnapshot() const {
    if (p_->widget.isNull()) {
        return {};
    }
    return p_->widget->grab().toImage();
}

QVariant WebView::itemChange(GraphicsItemChange change, const QVariant& value) {
    const QVariant result = View::itemChange(change, value);
    switch (change) {
    case ItemScenePositionHasChanged:
    case ItemVisibleHasChanged:
    case ItemSceneHasChanged:
    case ItemParentHasChanged:
    case ItemTransformHasChanged:
        if (p_ != nullptr) {
            updateNativeWidget();
        }
        break;
    default:
        break;
    }
    return result;
}

void WebView::draw(QPainter& painter, const QRectF& rect) {
    View::draw(painter, rect);
    // A render into a picture (a snapshot) cannot see the native widget, and holes cut in it
    // show the scene: both get the page's frame here. Under an ancestor drawn through an effect
    // (a mask, a shadow, rounded corners: a slide-in panel) the picture is first a pixmap.
    const bool intoPicture =
        painter.device() != nullptr && (painter.device()->devType() == QInternal::Image ||
                                        painter.device()->devType() == QInternal::Pixmap);
    if (p_->still) {
        painter.drawImage(bounds(), p_->stillFrame);
    } else if (intoPicture && !p_->sharpFrame.isNull() && !p_->widget.isNull() &&
               p_->framesAtSharpFrame == p_->framesDrawn &&
               drawnScale(painter) > p_->widget->devicePixelRatioF()) {
        painter.drawImage(bounds(), p_->sharpFrame);
    } else if (intoPicture || p_->masked) {
        const QImage frame = p_->masked ? p_->coveredFrame : pageSnapshot();
        if (!frame.isNull()) {
            painter.drawImage(bounds(), frame);
        }
    }
    if (!intoPicture && !updateQueued_) {
        // Alpha changes up the tree reach us only as repaints; place the widget after this one.
        updateQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                updateQueued_ = false;
                updateNativeWidget();
            },
            Qt::QueuedConnection);
    }
}

void WebView::didMoveToWindow() {
    View::didMoveToWindow();
    updateNativeWidget();
}

void WebView::boundsDidChange() {
    View::boundsDidChange();
    if (p_ != nullptr) {
        updateNativeWidget();
        fitPage();
    }
}

} // namespace platform
