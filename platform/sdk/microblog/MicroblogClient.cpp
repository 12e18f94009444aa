/*
 * Takes a login from the authorisation page to a stored token and tells the delegate how it ended.
 * logIn() draws a state and presents the page; the answer comes back through the page's redirect
 * or an opened address, and both ways meet in takeAnswer(), which checks the state and either
 * fails the login or exchanges the code. A page or a running exchange blocks a second login, and
 * an empty state_ means that no answer is accepted. Token, expiry and uid are stored together,
 * only after the whole reply has been checked.
 */
#include "platform/sdk/microblog/MicroblogClient.h"

#include "platform/core/Clock.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/sdk/microblog/MicroblogAuthorizeController.h"
#include "platform/sdk/microblog/MicroblogRequest.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"

#include <QtCore/QRandomGenerator>

#include <QtCore/QUrlQuery>
#include <utility>

namespace platform {

namespace microblogclient {

constexpr char kClientIdParameter[] = "client_id";
constexpr char kClientSecretParameter[] = "client_secret";
constexpr char kRedirectParameter[] = "redirect_uri";
constexpr char kResponseTypeParameter[] = "response_type";
constexpr char kGrantTypeParameter[] = "grant_type";
constexpr char kAuthorizationCode[] = "authorization_code";
constexpr char kExpiresInKey[] = "expires_in";
constexpr char kUidKey[] = "uid";
// A page on a phone that fits the app's window.
constexpr char kDisplayParameter[] = "display";
constexpr char kDisplayMobile[] = "mobile";

QString text(const char* value) {
    return QString::fromUtf8(value);
}

// The top-most screen of the key window, which the login page goes over.
ViewController* topScreen() {
    Window* window = Application::shared().keyWindow();
    ViewController* top = window ? window->rootViewController() : nullptr;
    // Walks to the last presented screen. Without a key window or a root screen the result is
    // null, which logIn() reports as a failure.
    while (top && top->presentedViewController()) {
        top = top->presentedViewController();
    }
    return top;
}

} // namespace microblogclient

MicroblogClient::MicroblogClient(MicroblogSettings settings, MicroblogClientDelegate* delegate)
    : settings_(std::move(settings)) {
    delegate_.reset(delegate);
}

// The exchange callback and the page's handlers capture `this`, so both are cut off here. The
// shared HTTP client may already be gone at shutdown, hence the test before it is used.
MicroblogClient::~MicroblogClient() {
    if (exchangeId_ != 0 && !HttpClient::sharedIsGone()) {
        HttpClient::shared().cancel(exchangeId_);
    }
    closeLoginPage();
}

bool MicroblogClient::isLoggedIn() const {
    return !accessToken_.isEmpty();
}

// The expiry moment itself counts as expired. A token set without a date is therefore present but
// not valid.
bool MicroblogClient::isAuthorizeExpired() const {
    return !expirationDate_.isValid() || Clock::current().now() >= expirationDate_;
}

bool MicroblogClient::isAuthValid() const {
    return isLoggedIn() && !isAuthorizeExpired();
}

void MicroblogClient::logIn() {
    if (page_ || exchangeId_ != 0) {
        return;
    }
    ViewController* top = microblogclient::topScreen();
    if (!top) {
        failLogIn({MicroblogError::Domain::Authorization, 0,
                   QStringLiteral("no window to show the login page in")});
        return;
    }
    // 64 random bits as hexadecimal text. It must be set before authorizeURL() is called below,
    // which puts it into the address; takeAnswer() later expects the same text back.
    state_ = QString::number(QRandomGenerator::system()->generate64(), 16);
    auto* page = new MicroblogAuthorizeController(
        authorizeURL(), settings_.redirectURI, [this](const QUrl& url) { handleRedirect(url); },
        [this] {
            // The state goes first, so a late answer to this login is refused. The page is let go
            // before the delegate hears of it, so the delegate may call logIn() again from its
            // callback.
            state_.clear();
            closeLoginPage();
            if (MicroblogClientDelegate* listener = delegate()) {
                listener->microblogLogInDidCancel(*this);
            }
        });
    page_ = page;
    top->presentViewController(page, true);
}

// The fields are emptied before the delegate is told, so it sees a logged-out client. A login
// under way is not stopped, and the delegate is told even if no token was present.
void MicroblogClient::logOut() {
    accessToken_.clear();
    expirationDate_ = QDateTime();
    userID_.clear();
    if (MicroblogClientDelegate* listener = delegate()) {
        listener->microblogDidLogOut(*this);
    }
}

QUrl MicroblogClient::authorizeURL() const {
    QUrl url = MicroblogSettings::join(settings_.authorizeHost,
                                       microblogclient::text(MicroblogSettings::kAuthorizePath));
    const std::pair<const char*, QString> items[] = {
        {microblogclient::kClientIdParameter, settings_.appKey},
        {microblogclient::kRedirectParameter, settings_.redirectURI.toString(QUrl::FullyEncoded)},
        {microblogclient::kResponseTypeParameter, microblogclient::text(kCodeParameter)},
        {microblogclient::kDisplayParameter,
         microblogclient::text(microblogclient::kDisplayMobile)},
        {kStateParameter, state_},
    };
    QByteArray query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty()) {
            query += '&';
        }
        // Everything but letters, digits and "-._~" is escaped, so the redirect address cannot
        // break up the query: "a?b=1&c" becomes "a%3Fb%3D1%26c". The redirect is already an
        // encoded address, so a "%20" in it becomes "%2520" and decoding once restores it.
        query += QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
    }
    // The text is already encoded; strict mode takes it as it stands instead of trying to repair
    // it.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

MicroblogAuthorizeController* MicroblogClient::authorizeController() const {
    return page_.data();
}

// False covers both a foreign scheme and an answer that takeAnswer() refuses, for instance one
// with the wrong state.
bool MicroblogClient::handleOpenURL(const QUrl& url) {
    if (!url.scheme().startsWith(QLatin1String(kSchemePrefix), Qt::CaseInsensitive)) {
        return false;
    }
    return takeAnswer(url);
}

bool MicroblogClient::handleRedirect(const QUrl& url) {
    if (!MicroblogAuthorizeController::isRedirect(url, settings_.redirectURI)) {
        return false;
    }
    return takeAnswer(url);
}

bool MicroblogClient::takeAnswer(const QUrl& url) {
    const QUrlQuery query(url);
    // Only the answer to the login under way counts: its state must come back.
    if (state_.isEmpty() || exchangeId_ != 0 ||
        query.queryItemValue(microblogclient::text(kStateParameter), QUrl::FullyDecoded) !=
            state_) {
        return false;
    }
    const QString code =
        query.queryItemValue(microblogclient::text(kCodeParameter), QUrl::FullyDecoded);
    const QString refusal =
        query.queryItemValue(microblogclient::text(kErrorParameter), QUrl::FullyDecoded);
    // An error outweighs a code if both are present. The message is the description, else the
    // error text, else a fixed one: "error=access_denied" alone gives "access_denied". The result
    // is still true, as the address was this login's answer.
    if (code.isEmpty() || !refusal.isEmpty()) {
        QString message = query.queryItemValue(microblogclient::text(kErrorDescriptionParameter),
                                               QUrl::FullyDecoded);
        if (message.isEmpty()) {
            message = refusal.isEmpty() ? QStringLiteral("no authorisation code") : refusal;
        }
        state_.clear();
        closeLoginPage();
        failLogIn({MicroblogError::Domain::Authorization, 0, message});
        return true;
    }
    // Cleared before the exchange, so the same address arriving twice sends the code only once.
    // The page stays up until the reply is in.
    state_.clear();
    exchangeCode(code);
    return true;
}

void MicroblogClient::exchangeCode(const QString& code) {
    HttpRequest request(
        MicroblogSettings::join(settings_.authorizeHost,
                                microblogclient::text(MicroblogSettings::kAccessTokenPath)),
        HttpMethod::Post);
    request.timeoutSeconds = MicroblogRequest::kTimeoutSeconds;
    request.addFormField(microblogclient::text(microblogclient::kClientIdParameter),
                         settings_.appKey);
    request.addFormField(microblogclient::text(microblogclient::kClientSecretParameter),
                         settings_.appSecret);
    request.addFormField(microblogclient::text(microblogclient::kGrantTypeParameter),
                         microblogclient::text(microblogclient::kAuthorizationCode));
    request.addFormField(microblogclient::text(kCodeParameter), code);
    request.addFormField(microblogclient::text(microblogclient::kRedirectParameter),
                         settings_.redirectURI.toString());
    // The id marks the exchange as running and lets the destructor cancel it.
    exchangeId_ = HttpClient::shared().send(request, [this](const HttpResponse& response) {
        // Reset before any delegate call, so that a new logIn() from the callback is not turned
        // away.
        exchangeId_ = 0;
        closeLoginPage();
        QVariant result;
        MicroblogError error;
        if (!MicroblogRequest::readAnswer(response, &result, &error)) {
            failLogIn(error);
            return;
        }
        // JSON that is no object gives an empty map here and fails the check below.
        const QVariantMap answer = result.toMap();
        const QString token =
            answer.value(microblogclient::text(MicroblogRequest::kAccessTokenParameter)).toString();
        bool secondsOk = false;
        const qint64 seconds = answer.value(microblogclient::text(microblogclient::kExpiresInKey))
                                   .toLongLong(&secondsOk);
        const QString uid =
            answer.value(microblogclient::text(microblogclient::kUidKey)).toString();
        // `secondsOk` is false for a missing or non-numeric expiry. Zero or less is refused too,
        // since the token would be expired on arrival.
        if (token.isEmpty() || !secondsOk || seconds <= 0 || uid.isEmpty()) {
            failLogIn({MicroblogError::Domain::Reply, 0,
                       QStringLiteral("the token answer lacks the token, its expiry or the uid")});
            return;
        }
        // Reached only with a complete reply, so a failed login leaves an earlier authorisation
        // untouched. An expiry of 3600 received at 12:00 gives 13:00.
        accessToken_ = token;
        expirationDate_ = Clock::current().now().addSecs(seconds);
        userID_ = uid;
        if (MicroblogClientDelegate* listener = delegate()) {
            listener->microblogDidLogIn(*this);
        }
    });
}

// May be called when no page is open. page_ is cleared first, so a call that comes back during the
// dismissal finds nothing to close, and the handlers are dropped because the page can outlive the
// client while it animates away.
void MicroblogClient::closeLoginPage() {
    if (MicroblogAuthorizeController* page = page_.data()) {
        page_.clear();
        page->forgetHandlers();
        if (page->presentingViewController()) {
            page->dismissViewControllerAnimated(true);
        } else {
            // A page with no presenter has nothing to dismiss it. Deletion is deferred because
            // this can run inside one of the page's own handlers.
            page->deleteLater();
        }
    }
}

void MicroblogClient::failLogIn(const MicroblogError& error) {
    if (MicroblogClientDelegate* listener = delegate()) {
        listener->microblogLogInDidFailWithError(*this, error);
    }
}

} // namespace platform
