#pragma once
// The microblog's client: the user's authorisation (access token, its expiry date and the user
// id), the login, the logout and the authorisation test. The login is an OAuth 2
// authorisation-code flow: the microblog's authorisation page opens in a web page over the app;
// when the page goes to the redirect address (or the app is handed a "sina…" address with the
// answer), the code is exchanged for the token, its expiry (seconds from now, made a date) and
// the uid, and the delegate hears of the login. Main thread only. The delegate is not owned; a
// QObject delegate that goes away is forgotten.

#include "platform/sdk/microblog/MicroblogError.h"
#include "platform/sdk/microblog/MicroblogSettings.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <cstdint>
#include <memory>

namespace platform {

class MicroblogAuthorizeController;
class MicroblogClient;

class MicroblogClientDelegate {
public:
    virtual ~MicroblogClientDelegate() = default;
    virtual void microblogDidLogIn(MicroblogClient& client) {}
    virtual void microblogDidLogOut(MicroblogClient& client) {}
    virtual void microblogLogInDidCancel(MicroblogClient& client) {}
    virtual void microblogLogInDidFailWithError(MicroblogClient& client,
                                                const MicroblogError& error) {}
    virtual void microblogAccessTokenInvalidOrExpired(MicroblogClient& client,
                                                      const MicroblogError& error) {}
};

class MicroblogClient {
public:
    // The prefix of the app's addresses that carry the microblog's answers ("sina…").
    static constexpr char kSchemePrefix[] = "sina";
    // The parameters of the authorisation answer.
    static constexpr char kCodeParameter[] = "code";
    static constexpr char kErrorParameter[] = "error";
    static constexpr char kErrorDescriptionParameter[] = "error_description";
    static constexpr char kStateParameter[] = "state";
    // The answer of a refusal by the user.
    static constexpr char kAccessDenied[] = "access_denied";

    MicroblogClient(MicroblogSettings settings, MicroblogClientDelegate* delegate);
    ~MicroblogClient();
    MicroblogClient(const MicroblogClient&) = delete;
    MicroblogClient& operator=(const MicroblogClient&) = delete;

    const MicroblogSettings& settings() const { return settings_; }
    MicroblogClientDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(MicroblogClientDelegate* delegate) { delegate_.reset(delegate); }

    QString accessToken() const { return accessToken_; }
    void setAccessToken(const QString& token) { accessToken_ = token; }
    QDateTime expirationDate() const { return expirationDate_; }
    void setExpirationDate(const QDateTime& date) { expirationDate_ = date; }
    QString userID() const { return userID_; }
    void setUserID(const QString& uid) { userID_ = uid; }

    // A token is present.
    bool isLoggedIn() const;
    // The expiry date has passed (by the platform clock), or there is none.
    bool isAuthorizeExpired() const;
    // A token is present and not expired.
    bool isAuthValid() const;

    // Opens the authorisation page over the app's key window. A login under way is left alone.
    void logIn();
    // Forgets the authorisation and tells the delegate.
    void logOut();

    // The address the login page loads (client id, redirect, a fresh state).
    QUrl authorizeURL() const;
    // The page of the login under way, else null.
    MicroblogAuthorizeController* authorizeController() const;

    // Takes an address of the app whose scheme starts with "sina" and carries an authorisation
    // answer ("code" or "error", with the login's state); answers whether it was taken.
    bool handleOpenURL(const QUrl& url);
    // The web page's redirect: the same answer read from the redirect address.
    bool handleRedirect(const QUrl& url);

    // Whether a code is being exchanged for a token.
    bool isExchangingCode() const { return exchangeId_ != 0; }

private:
    bool takeAnswer(const QUrl& url);
    void exchangeCode(const QString& code);
    void closeLoginPage();
    void failLogIn(const MicroblogError& error);

    MicroblogSettings settings_;
    WeakDelegate<MicroblogClientDelegate> delegate_;
    QString accessToken_;
    QDateTime expirationDate_;
    QString userID_;
    QString state_;
    QPointer<MicroblogAuthorizeController> page_;
    std::uint64_t exchangeId_ = 0;
};

} // namespace platform
