// The login service's messaging-platform logins and hand-backs (group 5: 5/1 and 5/8 with a
// WeChat code, 5/7 and 5/9 with a QQ open id and access token, 5/4 with a hand-back token) and
// the QR-code confirmation of a logged-in app (group 7: 7/3 scanned, 7/4 confirmed, 7/6
// cancelled).

#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/LoginCall.h"
#include "tools/store-server/LoginPlatformCodes.h"
#include "tools/store-server/LoginQrCodes.h"
#include "tools/store-server/LoginStatus.h"
#include "tools/store-server/LoginTokens.h"
#include "tools/store-server/ServerContext.h"

#include "platform/crypto/SecureRandom.h"

namespace storeserver::logincommands {

namespace {

constexpr char kBindPage[] = "/login/bind";
constexpr qint32 kPlatformTokenSeconds = 7200;
// Written as hex, 16 bytes give a string of 32 characters.
constexpr int kPlatformTokenBytes = 16;
constexpr char kWeChatScope[] = "snsapi_userinfo";
constexpr char kQqScope[] = "get_user_info";
// Sent with addQrCodeUse: 1 goes with a successful scan, 2 with every reply made by qrFailure.
constexpr quint8 kQrScannedType = 1;
constexpr quint8 kQrFailedType = 2;

QString randomHex() {
    return QString::fromLatin1(
        platform::SecureRandom::bytes(kPlatformTokenBytes).value_or(QByteArray()).toHex());
}

// The values are filled in by position, so their order must stay that of TokenSet's fields. The
// two random strings are made here independently of each other; the open id is passed through, and
// the scope text follows the platform.
LoginReply::TokenSet platformTokens(LoginPlatform platform, const QString& openID) {
    return {randomHex(),
            kPlatformTokenSeconds,
            randomHex(),
            openID,
            QString::fromLatin1(platform == LoginPlatform::WeChat ? kWeChatScope : kQqScope),
            qint8(platform)};
}

// 5/1, 5/7 (the app's own login: an unbound account goes to the binding page) and 5/8, 5/9
// (the plain login: an unbound account gets the platform's tokens and a failure).
LoginReply platformLogin(const LoginCall& call, LoginPlatform platform, bool toBindingPage) {
    const LoginRequest& request = call.request;
    Store& store = call.context.store;
    // Stays empty unless the credential holds. A WeChat code is exchanged for the open id, while a
    // QQ client names its open id itself and is believed only when checkQq accepts it with the
    // access token.
    std::optional<QString> openID;
    if (platform == LoginPlatform::WeChat) {
        openID = LoginPlatformCodes::takeWeChatCode(store, request.wxCode);
    } else if (LoginPlatformCodes::checkQq(store, request.qqOpenID, request.qqAccessToken)) {
        openID = request.qqOpenID;
    }
    if (!openID) {
        return failure(loginstatus::kPlatformCodeInvalid, loginmessage::kPlatformCodeInvalid);
    }
    // Made before the account is looked up, because both the plain unbound answer and a successful
    // login send them.
    const LoginReply::TokenSet tokens = platformTokens(platform, *openID);
    const auto account = LoginAccounts::byOpenID(store, *openID);
    if (!account) {
        const bool weChat = platform == LoginPlatform::WeChat;
        // Platform and flag together pick one of four statuses: WeChat gives 34 with tokens or 35
        // with the binding page, QQ gives 36 or 37.
        if (!toBindingPage) {
            LoginReply reply =
                failure(weChat ? loginstatus::kWeChatUnboundTokens : loginstatus::kQqUnboundTokens,
                        loginmessage::kPlatformUnbound);
            reply.addTokenSet(tokens);
            return reply;
        }
        LoginReply reply = failure(weChat ? loginstatus::kWeChatUnbound : loginstatus::kQqUnbound,
                                   loginmessage::kPlatformUnbound);
        // There is no account yet, so the token is issued for id 0 and carries the open id that is
        // to be bound. If it cannot be issued, the user is still pointed to the binding page.
        if (const auto token = LoginTokens::issue(store, LoginTokenKind::Bind, 0, *openID)) {
            reply.addToken(token->toLatin1());
        }
        reply.addWelcomeUrl(call.pageUrl(kBindPage));
        return reply;
    }
    // As in the password login, a risky account is sent to verification and gets no ticket.
    if (account->risk != 0) {
        return riskReply(call, *account);
    }
    LoginReply reply = grantLogin(call, *account);
    // grantLogin can fail when no ticket can be issued, so the tokens and user info are added only
    // to a successful reply.
    if (reply.status() == loginstatus::kSuccess) {
        reply.addTokenSet(tokens);
        reply.addUserInfo(account->name, qint8(platform));
    }
    return reply;
}

// Called after a move was refused, to find out why. A key that still has a state was in the wrong
// one and counts as used; a key without a state counts as expired. Scanning the same code twice
// shows the first case: the second scan finds it no longer New and is answered with 55.
LoginReply qrFailure(const LoginCall& call, const QString& key) {
    const bool live = LoginQrCodes::state(call.context.store, key).has_value();
    const quint8 status = live ? loginstatus::kQrCodeUsed : loginstatus::kQrCodeExpired;
    const char* text = live ? loginmessage::kQrCodeUsed : loginmessage::kQrCodeExpired;
    LoginReply reply = failure(status, text);
    reply.addTips(QString::fromUtf8(text));
    reply.addQrCodeUse(kQrFailedType, 0);
    return reply;
}

LoginReply qrScanned(const LoginCall& call) {
    const QString& key = call.request.qrCodeKey;
    // A move names the state it expects, so a code goes from New to Scanned once and a repeated
    // scan is refused.
    if (!LoginQrCodes::move(call.context.store, key, LoginQrState::New, LoginQrState::Scanned)) {
        return qrFailure(call, key);
    }
    LoginReply reply;
    reply.addTips(QString::fromUtf8(loginmessage::kQrCodeScanned));
    reply.addButtonTips(QString::fromUtf8(loginmessage::kQrCodeConfirm));
    reply.addQrCodeUse(kQrScannedType, 0);
    return reply;
}

LoginReply qrConfirmed(const LoginCall& call) {
    // The ticket is checked before the code is touched, so an expired login leaves the code in
    // Scanned and it can still be confirmed after a new login.
    const auto account = ticketHolder(call);
    if (!account) {
        return failure(loginstatus::kTicketInvalid, loginmessage::kTicketInvalid);
    }
    const QString& key = call.request.qrCodeKey;
    // Stores the account id together with the Confirmed state, which ties the code to the user who
    // confirmed it. A code that is still New is refused, since it has to be scanned first.
    if (!LoginQrCodes::move(call.context.store, key, LoginQrState::Scanned, LoginQrState::Confirmed,
                            account->id)) {
        return qrFailure(call, key);
    }
    return LoginReply();
}

LoginReply qrCancelled(const LoginCall& call) {
    const QString& key = call.request.qrCodeKey;
    // Only a scanned code can be cancelled; once it is confirmed, this move fails and the code is
    // reported as used.
    if (!LoginQrCodes::move(call.context.store, key, LoginQrState::Scanned,
                            LoginQrState::Cancelled)) {
        return qrFailure(call, key);
    }
    return LoginReply();
}

} // namespace

std::optional<LoginReply> answerPlatformGroup(const LoginCall& call) {
    const LoginHeader& header = call.request.header;
    // The same packing as in answerLoginGroup, so 5/7 becomes 1287. 5/1 and 5/8 differ only in the
    // flag for the binding page, as do 5/7 and 5/9.
    switch (header.mainCmd * 256 + header.subCmd) {
    case 5 * 256 + 1:
        return platformLogin(call, LoginPlatform::WeChat, true);
    case 5 * 256 + 4:
        return handBack(call);
    case 5 * 256 + 7:
        return platformLogin(call, LoginPlatform::Qq, true);
    case 5 * 256 + 8:
        return platformLogin(call, LoginPlatform::WeChat, false);
    case 5 * 256 + 9:
        return platformLogin(call, LoginPlatform::Qq, false);
    case 7 * 256 + 3:
        return qrScanned(call);
    case 7 * 256 + 4:
        return qrConfirmed(call);
    case 7 * 256 + 6:
        return qrCancelled(call);
    default:
        return std::nullopt;
    }
}

} // namespace storeserver::logincommands
