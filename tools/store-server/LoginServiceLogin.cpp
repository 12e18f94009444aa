// The login service's account logins and tickets: 2/6 password login (captcha after three
// wrong passwords, locked and risky accounts), 2/7 captcha refresh, 2/9 jump token, 2/12
// web hand-back, 3/2 ticket renewal and 3/3 logout.

#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/LoginCall.h"
#include "tools/store-server/LoginCaptchas.h"
#include "tools/store-server/LoginStatus.h"
#include "tools/store-server/LoginTickets.h"
#include "tools/store-server/LoginTokens.h"
#include "tools/store-server/ServerContext.h"

namespace storeserver::logincommands {

namespace {

// Compared with the stored count of failures. Starting from 0, the first two wrong passwords get a
// plain failure, the third (2 + 1 = 3) is answered with a captcha, and from the fourth try on the
// captcha answer is checked before the password.
constexpr int kWrongPasswordsBeforeCaptcha = 3;
constexpr char kFindBackPage[] = "/login/findback";
constexpr char kVerifyPage[] = "/login/verify";
constexpr char kJumpPage[] = "/login/jump";

Store& storeOf(const LoginCall& call) {
    return call.context.store;
}

// The order of the checks decides what a caller learns: captcha first, then password, and the lock
// or risk state only once the password was right.
LoginReply passwordLogin(const LoginCall& call) {
    const LoginRequest& request = call.request;
    Store& store = storeOf(call);
    const auto account = LoginAccounts::byName(store, request.account);
    // Gives the same status and user text as a wrong password; only the internal text tells the
    // two apart.
    if (!account) {
        return failure(loginstatus::kWrongPassword, loginmessage::kWrongPassword,
                       QStringLiteral("unknown account"));
    }
    // A refusal here returns before the password is looked at, so a missing or wrong captcha
    // answer does not raise the failure count.
    if (account->failedLogins >= kWrongPasswordsBeforeCaptcha) {
        if (auto refusal = captchaRefusal(call)) {
            return *refusal;
        }
    }
    if (!LoginAccounts::checkPassword(store, account->id, request.password)) {
        // Counts on from the account as it was read above. The new value is stored before the
        // reply is chosen, so the next request sees it.
        const int failed = account->failedLogins + 1;
        LoginAccounts::setFailedLogins(store, account->id, failed);
        if (failed >= kWrongPasswordsBeforeCaptcha) {
            return captchaFailure(call, loginstatus::kCaptchaNeeded, loginmessage::kWrongPassword);
        }
        return failure(loginstatus::kWrongPassword, loginmessage::kWrongPassword);
    }
    // Runs before the lock and risk checks, so a right password clears the count even when the
    // account gets no ticket.
    LoginAccounts::setFailedLogins(store, account->id, 0);
    // Being locked wins over being at risk: a locked account is sent to the find-back page and
    // gets no risk token.
    if (account->locked) {
        LoginReply reply = failure(loginstatus::kAccountLocked, loginmessage::kLocked);
        reply.addWelcomeUrl(call.pageUrl(kFindBackPage));
        return reply;
    }
    if (account->risk != 0) {
        return riskReply(call, *account);
    }
    return grantLogin(call, *account);
}

LoginReply refreshCaptcha(const LoginCall& call) {
    LoginCaptcha captcha;
    // The captcha variable is filled by the call and read only in the Refreshed case. Failed
    // breaks out to the shared return below, which reuses the unknown-key status with its own
    // internal text.
    switch (LoginCaptchas::refresh(storeOf(call), call.request.captchaKey, captcha)) {
    case LoginCaptchas::RefreshResult::Refreshed: {
        LoginReply reply;
        reply.addCaptcha(captcha.key, captcha.picture);
        return reply;
    }
    case LoginCaptchas::RefreshResult::UnknownKey:
        return failure(loginstatus::kCaptchaUnknown, loginmessage::kCaptchaUnknown);
    case LoginCaptchas::RefreshResult::TooFast:
        return failure(loginstatus::kCaptchaTooFast, loginmessage::kCaptchaTooFast);
    case LoginCaptchas::RefreshResult::Failed:
        break;
    }
    return failure(loginstatus::kCaptchaUnknown, loginmessage::kCaptchaUnknown,
                   QStringLiteral("no captcha could be made"));
}

LoginReply ticketInvalid() {
    return failure(loginstatus::kTicketInvalid, loginmessage::kTicketInvalid);
}

LoginReply jumpToken(const LoginCall& call) {
    // The ticket itself proves who is asking, so no password is needed to get a token for the web
    // page.
    const auto account = ticketHolder(call);
    if (!account) {
        return ticketInvalid();
    }
    // The request text goes in with the token. When no token can be issued, the caller gets the
    // same answer as for a bad ticket.
    const auto token = LoginTokens::issue(storeOf(call), LoginTokenKind::Jump, account->id,
                                          call.request.requestText);
    if (!token) {
        return ticketInvalid();
    }
    LoginReply reply;
    reply.addToken(token->toLatin1());
    reply.addUrl(call.pageUrl(kJumpPage));
    return reply;
}

LoginReply renewTicket(const LoginCall& call) {
    const auto account = ticketHolder(call);
    if (!account) {
        return ticketInvalid();
    }
    // The new ticket is issued before the old one is revoked. In the other order, a failed issue
    // would leave the user with no working ticket.
    const auto ticket = LoginTickets::issue(storeOf(call), account->id);
    if (!ticket) {
        return ticketInvalid();
    }
    LoginTickets::revoke(storeOf(call), call.request.a2, account->id);
    LoginReply reply;
    reply.addPin(account->pin);
    reply.addTicket(ticket->a2);
    reply.addIntervals(ticket->refreshInterval, ticket->expiredInterval);
    return reply;
}

LoginReply revokeTicket(const LoginCall& call) {
    const auto account = LoginAccounts::byPin(storeOf(call), call.request.pin);
    // LoginTickets::revoke accepts only a live ticket of this account, so a second logout with the
    // same ticket is answered as invalid.
    if (!account || !LoginTickets::revoke(storeOf(call), call.request.a2, account->id)) {
        return ticketInvalid();
    }
    return LoginReply();
}

} // namespace

// Both halves must agree: the pin names the account, and a2 must be an unrevoked, unexpired ticket
// issued to that account. A valid ticket sent with another account's pin gives nullopt. The QR
// confirmation relies on this too.
std::optional<LoginAccount> ticketHolder(const LoginCall& call) {
    const auto account = LoginAccounts::byPin(storeOf(call), call.request.pin);
    if (!account || !LoginTickets::find(storeOf(call), call.request.a2, account->id)) {
        return std::nullopt;
    }
    return account;
}

// The status goes into the reply itself and again into its error entry. The user text is decoded
// as UTF-8 because the loginmessage literals are Chinese.
LoginReply failure(quint8 status, const char* userText, const QString& internal) {
    LoginReply reply(status);
    reply.addError(status, internal, QString::fromUtf8(userText));
    return reply;
}

LoginReply captchaFailure(const LoginCall& call, quint8 status, const char* userText) {
    LoginReply reply = failure(status, userText);
    // If no captcha can be issued, the reply still goes out with its status and text, just without
    // a picture.
    if (const auto captcha = LoginCaptchas::issue(storeOf(call))) {
        reply.addCaptcha(captcha->key, captcha->picture);
    }
    return reply;
}

// An empty result means the captcha was passed and the caller may go on. Both refusals share one
// status and differ in their text, and each tries to attach a new captcha for the next attempt.
std::optional<LoginReply> captchaRefusal(const LoginCall& call) {
    const LoginRequest& request = call.request;
    if (!request.hasCaptcha) {
        return captchaFailure(call, loginstatus::kCaptchaNeeded, loginmessage::kCaptchaNeeded);
    }
    if (!LoginCaptchas::check(storeOf(call), request.captchaKey, request.captchaAnswer)) {
        return captchaFailure(call, loginstatus::kCaptchaNeeded, loginmessage::kCaptchaWrong);
    }
    return std::nullopt;
}

// The common end of password, hand-back, phone and platform logins. It checks nothing about the
// account, so a caller must settle who the user is before calling it.
LoginReply grantLogin(const LoginCall& call, const LoginAccount& account) {
    const auto ticket = LoginTickets::issue(storeOf(call), account.id);
    if (!ticket) {
        return failure(loginstatus::kTicketInvalid, loginmessage::kTicketInvalid,
                       QStringLiteral("no ticket could be issued"));
    }
    LoginReply reply;
    reply.addPin(account.pin);
    reply.addTicket(ticket->a2);
    reply.addIntervals(ticket->refreshInterval, ticket->expiredInterval);
    return reply;
}

LoginReply riskReply(const LoginCall& call, const LoginAccount& account) {
    // The account's risk number itself becomes the status byte, so a risk of 130 is answered as
    // status 130. It has to be nonzero, since 0 means success.
    LoginReply reply = failure(quint8(account.risk), loginmessage::kRisk);
    if (const auto token = LoginTokens::issue(storeOf(call), LoginTokenKind::Risk, account.id)) {
        reply.addToken(token->toLatin1());
    }
    reply.addWelcomeUrl(call.pageUrl(kVerifyPage));
    return reply;
}

LoginReply handBack(const LoginCall& call) {
    const auto accountId =
        LoginTokens::take(storeOf(call), LoginTokenKind::HandBack, call.request.token);
    // A token that yields no account id and an id that no longer has an account both end in the
    // same token failure.
    const auto account = accountId ? LoginAccounts::byId(storeOf(call), *accountId) : std::nullopt;
    if (!account) {
        return failure(loginstatus::kTokenInvalid, loginmessage::kTokenInvalid);
    }
    return grantLogin(call, *account);
}

std::optional<LoginReply> answerLoginGroup(const LoginCall& call) {
    const LoginHeader& header = call.request.header;
    // Packs both command bytes into one number, so 2/6 becomes 518 and 3/2 becomes 770. An empty
    // result tells the caller that the command is not one of this group.
    switch (header.mainCmd * 256 + header.subCmd) {
    case 2 * 256 + 6:
        return passwordLogin(call);
    case 2 * 256 + 7:
        return refreshCaptcha(call);
    case 2 * 256 + 9:
        return jumpToken(call);
    case 2 * 256 + 12:
        return handBack(call);
    case 3 * 256 + 2:
        return renewTicket(call);
    case 3 * 256 + 3:
        return revokeTicket(call);
    default:
        return std::nullopt;
    }
}

} // namespace storeserver::logincommands
