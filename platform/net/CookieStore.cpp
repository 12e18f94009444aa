/*
 * Puts locking, change detection and a JSON file around Qt's cookie jar. Methods that alter the
 * jar after loading open a ChangeScope, which holds the mutex and, when the outermost one closes,
 * compares the jar with its earlier contents, saves the persistent cookies if those differ, and
 * then signals. The mutex is recursive because the jar's own methods call back into these
 * overrides. Loading bypasses the scope, so it neither rewrites the file nor signals.
 */
#include "platform/net/CookieStore.h"

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/net/MainThreadSingleton.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

const QString kCookiesFile = QStringLiteral("/Cookies/Cookies.json");
const QString kCookiesKey = QStringLiteral("cookies");

// Gives cookies in a comparable form: full raw text, sorted, because replacing a cookie with an
// identical one moves it to the end of the jar without really changing the store.
QList<QByteArray> rawForms(const QList<QNetworkCookie>& cookies) {
    QList<QByteArray> out;
    out.reserve(cookies.size());
    for (const QNetworkCookie& c : cookies) {
        out.append(c.toRawForm(QNetworkCookie::Full));
    }
    std::sort(out.begin(), out.end());
    return out;
}

QList<QNetworkCookie> persistentOnly(const QList<QNetworkCookie>& cookies) {
    QList<QNetworkCookie> out;
    std::copy_if(cookies.begin(), cookies.end(), std::back_inserter(out),
                 [](const QNetworkCookie& c) { return !c.isSessionCookie(); });
    return out;
}

} // namespace

// Groups the nested calls one change makes (an insert deletes its namesake first) so that the
// file is written and the signal emitted once, and only when the store really changed.
class CookieStore::ChangeScope {
public:
    explicit ChangeScope(CookieStore& store)
        : store_(store)
        , lock_(store.mutex_) {
        // Only the outermost scope takes the snapshot. Replacing a=1 with a=2 runs insertCookie()
        // at depth 1 and its deleteCookie() at depth 2, so the state between the two is not
        // compared.
        if (store_.changeDepth_++ == 0) {
            store_.snapshot_ = store_.allCookies();
        }
    }
    ~ChangeScope() {
        if (--store_.changeDepth_ != 0) {
            return;
        }
        const QList<QNetworkCookie> before = std::exchange(store_.snapshot_, {});
        const QList<QNetworkCookie> after = store_.allCookies();
        if (rawForms(after) == rawForms(before)) {
            return;
        }
        // A change to session cookies alone is signalled but leaves the file as it is, since they
        // are not kept there.
        const QList<QNetworkCookie> persistent = persistentOnly(after);
        if (rawForms(persistent) != rawForms(persistentOnly(before))) {
            store_.save(persistent);
        }
        // Released before signalling, so that slots do not run under this lock and other threads
        // can use the store meanwhile.
        lock_.unlock();
        Q_EMIT store_.cookiesChanged();
    }

private:
    CookieStore& store_;
    std::unique_lock<std::recursive_mutex> lock_;
};

CookieStore& CookieStore::shared() {
    return detail::mainThreadSingleton<CookieStore>(
        [] { return std::make_unique<CookieStore>(Paths::library() + kCookiesFile); });
}

CookieStore::CookieStore(const QString& filePath, QObject* parent)
    : QNetworkCookieJar(parent)
    , filePath_(filePath) {
    load();
}

void CookieStore::load() {
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject()) {
        qWarning("CookieStore: ignoring unreadable %s", qPrintable(filePath_));
        return;
    }
    const QDateTime now = Clock::current().now();
    QList<QNetworkCookie> cookies;
    for (const QJsonValue& entry : doc.object().value(kCookiesKey).toArray()) {
        for (const QNetworkCookie& c : QNetworkCookie::parseCookies(entry.toString().toUtf8())) {
            // setAllCookies() takes the list as it is, so anything that must not come back from
            // the file has to be dropped here.
            if (!c.isSessionCookie() && c.expirationDate() > now && !c.domain().isEmpty()) {
                cookies.append(c);
            }
        }
    }
    std::lock_guard lock(mutex_);
    setAllCookies(cookies);
}

bool CookieStore::save(const QList<QNetworkCookie>& persistent) const {
    if (!Paths::ensureDirectory(QFileInfo(filePath_).absolutePath())) {
        return false;
    }
    QJsonArray entries;
    for (const QNetworkCookie& c : persistent) {
        entries.append(QString::fromUtf8(c.toRawForm(QNetworkCookie::Full)));
    }
    // QSaveFile writes to a temporary file and replaces the old one in commit(), so a failed write
    // leaves the earlier cookies on disk.
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("CookieStore: cannot write %s", qPrintable(filePath_));
        return false;
    }
    // Cookies are credentials: only the user may read them.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(QJsonObject{{kCookiesKey, entries}}).toJson(QJsonDocument::Compact));
    return file.commit();
}

QList<QNetworkCookie> CookieStore::cookies(const QUrl& url) const {
    return cookiesForUrl(url);
}

QList<QNetworkCookie> CookieStore::storedCookies() const {
    std::lock_guard lock(mutex_);
    return allCookies();
}

bool CookieStore::setCookie(const QNetworkCookie& cookie, const QUrl& url) {
    if (url.isValid()) {
        return setCookiesFromUrl({cookie}, url);
    }
    if (cookie.domain().isEmpty()) {
        return false;
    }
    // Spans both calls below; with only their own scopes, a replacement would be saved and
    // signalled twice, first as a deletion.
    ChangeScope scope(*this);
    // An expired cookie deletes its namesake and is not stored; that still counts as done.
    const bool deleted = deleteCookie(cookie);
    return insertCookie(cookie) || deleted;
}

bool CookieStore::deleteCookie(const QNetworkCookie& cookie) {
    ChangeScope scope(*this);
    return QNetworkCookieJar::deleteCookie(cookie);
}

void CookieStore::deleteAllCookies() {
    ChangeScope scope(*this);
    setAllCookies({});
}

QList<QNetworkCookie> CookieStore::cookiesForUrl(const QUrl& url) const {
    std::lock_guard lock(mutex_);
    return QNetworkCookieJar::cookiesForUrl(url);
}

// The base class passes each acceptable cookie to insertCookie(), so this outer scope turns a
// reply with three cookies into one comparison and at most one signal.
bool CookieStore::setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url) {
    ChangeScope scope(*this);
    return QNetworkCookieJar::setCookiesFromUrl(cookieList, url);
}

bool CookieStore::insertCookie(const QNetworkCookie& cookie) {
    ChangeScope scope(*this);
    return QNetworkCookieJar::insertCookie(cookie);
}

bool CookieStore::updateCookie(const QNetworkCookie& cookie) {
    ChangeScope scope(*this);
    return QNetworkCookieJar::updateCookie(cookie);
}

} // namespace platform
