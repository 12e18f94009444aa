#pragma once
// The web engine the web views share: one in-memory browser profile (nothing of it is written
// to disk: cookies persist through the app's cookie store), kept in step with the shared cookie
// store both ways, and the engine's own user agent. Made on first use, after the application
// object; Chromium's sandbox is turned off only when the process runs as root (as CI does),
// where Chromium refuses to start with it. Lives on the main thread and ends with the
// application object.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QNetworkCookie>

class QWebEngineProfile;

namespace platform {

class CookieStore;

class WebViewEngine : public QObject {
    Q_OBJECT

public:
    static WebViewEngine& shared();

    QWebEngineProfile* profile() const { return profile_; }
    // The agent the engine sends when nobody set one.
    QString defaultUserAgent() const { return defaultUserAgent_; }
    // Sets the agent every page sends from its next request on.
    void setUserAgent(const QString& agent);

    // Copies cookies changed in the shared store into the engine now (done on every change
    // signal of the store as well).
    void pushStoreCookies();

    // Sets the process up before the engine starts (the sandbox switch); called by shared().
    static void prepareProcess();

private:
    explicit WebViewEngine(QObject* parent);

    void engineCookieAdded(const QNetworkCookie& cookie);
    void engineCookieRemoved(const QNetworkCookie& cookie);

    QWebEngineProfile* profile_ = nullptr;
    CookieStore& store_;
    QString defaultUserAgent_;
    // The cookies both sides hold, as last made equal; changes are the difference to it.
    QList<QNetworkCookie> mirror_;
};

} // namespace platform
