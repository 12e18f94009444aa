#pragma once
// The app's one cookie store, shared by the HTTP client and the web view: lookup per URL,
// set, delete, a change signal, and persistence of non-session cookies in the app home.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkCookie>
#include <QtNetwork/QNetworkCookieJar>

#include <mutex>

namespace platform {

class CookieStore : public QNetworkCookieJar {
    Q_OBJECT

public:
    // The store in Library/Cookies; made on first use, lives on the main thread.
    static CookieStore& shared();

    // A store kept in `filePath`, loaded from it now. A missing or unreadable file gives an
    // empty store; expired cookies are dropped on loading.
    explicit CookieStore(const QString& filePath, QObject* parent = nullptr);

    QString filePath() const { return filePath_; }

    // The cookies a request to `url` carries.
    QList<QNetworkCookie> cookies(const QUrl& url) const;
    // Every cookie held, session cookies included.
    QList<QNetworkCookie> storedCookies() const;
    // Stores `cookie` as if `url` had sent it (its domain and path default from the URL);
    // false when it is not valid for that URL. Without a URL the cookie must carry its
    // domain. A cookie with an expiry in the past deletes its namesake.
    bool setCookie(const QNetworkCookie& cookie, const QUrl& url = {});
    // Deletes the cookie with the same name, domain and path; false when there is none.
    bool deleteCookie(const QNetworkCookie& cookie) override;
    void deleteAllCookies();

    // The jar interface the network stack calls; all of it is safe from any thread.
    QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url) override;
    bool insertCookie(const QNetworkCookie& cookie) override;
    bool updateCookie(const QNetworkCookie& cookie) override;

Q_SIGNALS:
    // Emitted once per change that altered the store, on the thread that made it (the main
    // thread for cookies that replies set).
    void cookiesChanged();

private:
    class ChangeScope;
    void load();
    bool save(const QList<QNetworkCookie>& persistent) const;

    QString filePath_;
    mutable std::recursive_mutex mutex_;
    int changeDepth_ = 0;
    QList<QNetworkCookie> snapshot_; // the store when the outermost change began
};

} // namespace platform
