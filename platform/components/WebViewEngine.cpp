/*
 * Keeps one shared web engine profile and the app's cookie store holding the same cookies, and
 * sets the profile's user agent. Changes flow both ways through one list, mirror_, which records
 * what both sides were last known to hold: store changes are compared with it and sent to the
 * engine, engine signals are compared with it and written to the store. Recording a new value
 * there before passing it on is what stops a change from bouncing back and forth. The process
 * environment has to be prepared before the profile is created.
 */
#include "platform/components/WebViewEngine.h"

#include "platform/net/CookieStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWebEngineCore/QWebEngineCookieStore>
#include <QtWebEngineCore/QWebEngineProfile>

#include <algorithm>

#include <unistd.h>

namespace platform {

namespace {

// A leading dot and letter case do not count when domains are compared, so ".Example.com" and
// "example.com" are one domain here.
QString bareDomain(const QNetworkCookie& cookie) {
    QString domain = cookie.domain();
    if (domain.startsWith(QLatin1Char('.'))) {
        domain.remove(0, 1);
    }
    return domain.toLower();
}

QString cookiePath(const QNetworkCookie& cookie) {
    return cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
}

bool sameCookie(const QNetworkCookie& a, const QNetworkCookie& b) {
    return a.name() == b.name() && bareDomain(a) == bareDomain(b) && cookiePath(a) == cookiePath(b);
}

// Attributes the two sides may write differently (expiry precision, flags) are left out, so an
// echo of a cookie we handed over never counts as a change.
bool sameCookieAndValue(const QNetworkCookie& a, const QNetworkCookie& b) {
    return sameCookie(a, b) && a.value() == b.value();
}

// The engine's cookie calls take an origin, so one is built from the cookie: a secure cookie for
// ".example.com" without a path gives scheme https, host example.com and path "/".
QUrl originOf(const QNetworkCookie& cookie) {
    QUrl url;
    url.setScheme(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(bareDomain(cookie));
    url.setPath(cookiePath(cookie));
    return url;
}

} // namespace

WebViewEngine& WebViewEngine::shared() {
    // The application object owns the engine and deletes it; the guarded pointer then reads null
    // instead of dangling.
    static QPointer<WebViewEngine> engine;
    if (engine.isNull()) {
        prepareProcess();
        engine = new WebViewEngine(QCoreApplication::instance());
    }
    return *engine;
}

void WebViewEngine::prepareProcess() {
    // Chromium will not start its sandbox as root; everywhere else it stays on.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
}

WebViewEngine::WebViewEngine(QObject* parent)
    : QObject(parent)
    , profile_(new QWebEngineProfile(this))
    , store_(CookieStore::shared()) {
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // Read before setUserAgent() can change it, since an empty agent later falls back to this.
    defaultUserAgent_ = profile_->httpUserAgent();

    QWebEngineCookieStore* const engineCookies = profile_->cookieStore();
    connect(engineCookies, &QWebEngineCookieStore::cookieAdded, this,
            &WebViewEngine::engineCookieAdded);
    connect(engineCookies, &QWebEngineCookieStore::cookieRemoved, this,
            &WebViewEngine::engineCookieRemoved);
    // Queued, so a store change made inside engineCookieAdded() or engineCookieRemoved() starts a
    // push only after that handler has returned, never while it is working on mirror_.
    connect(&store_, &CookieStore::cookiesChanged, this, &WebViewEngine::pushStoreCookies,
            Qt::QueuedConnection);
    pushStoreCookies();
}

void WebViewEngine::setUserAgent(const QString& agent) {
    const QString wanted = agent.isEmpty() ? defaultUserAgent_ : agent;
    if (profile_->httpUserAgent() != wanted) {
        profile_->setHttpUserAgent(wanted);
    }
}

void WebViewEngine::pushStoreCookies() {
    QWebEngineCookieStore* const engineCookies = profile_->cookieStore();
    const QList<QNetworkCookie> current = store_.storedCookies();
    for (const QNetworkCookie& cookie : current) {
        const auto known =
            std::find_if(mirror_.begin(), mirror_.end(),
                         [&](const QNetworkCookie& m) { return sameCookie(m, cookie); });
        if (known != mirror_.end() && sameCookieAndValue(*known, cookie)) {
            continue;
        }
        // With sid=1 in the mirror and sid=2 in the store, the entry becomes sid=2 before the
        // engine is told, so the engine's signal for sid=2 matches it and goes no further.
        if (known != mirror_.end()) {
            *known = cookie;
        } else {
            mirror_.append(cookie);
        }
        engineCookies->setCookie(cookie, originOf(cookie));
    }
    // What the mirror holds but the store no longer does was deleted in the store, so it leaves
    // the engine too.
    for (auto it = mirror_.begin(); it != mirror_.end();) {
        const bool kept = std::any_of(current.begin(), current.end(),
                                      [&](const QNetworkCookie& c) { return sameCookie(c, *it); });
        if (kept) {
            ++it;
            continue;
        }
        engineCookies->deleteCookie(*it, originOf(*it));
        it = mirror_.erase(it);
    }
}

void WebViewEngine::engineCookieAdded(const QNetworkCookie& cookie) {
    const auto known = std::find_if(mirror_.begin(), mirror_.end(),
                                    [&](const QNetworkCookie& m) { return sameCookie(m, cookie); });
    if (known != mirror_.end() && sameCookieAndValue(*known, cookie)) {
        return;
    }
    if (known != mirror_.end()) {
        *known = cookie;
    } else {
        mirror_.append(cookie);
    }
    QNetworkCookie stored = cookie;
    if (stored.domain().isEmpty()) {
        return;
    }
    // An empty path is stored as "/", the same form sameCookie() compares.
    stored.setPath(cookiePath(cookie));
    store_.setCookie(stored);
}

void WebViewEngine::engineCookieRemoved(const QNetworkCookie& cookie) {
    const auto known = std::find_if(mirror_.begin(), mirror_.end(),
                                    [&](const QNetworkCookie& m) { return sameCookie(m, cookie); });
    // An older value going as we hand the engine a newer one is no removal of ours.
    if (known == mirror_.end() || !sameCookieAndValue(*known, cookie)) {
        return;
    }
    // Copied first, because erasing the entry ends the life of what the iterator points to.
    const QNetworkCookie removed = *known;
    mirror_.erase(known);
    for (const QNetworkCookie& stored : store_.storedCookies()) {
        if (sameCookie(stored, removed)) {
            store_.deleteCookie(stored);
        }
    }
}

} // namespace platform
