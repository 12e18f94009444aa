#pragma once
// One login-protocol request on its way through the service's commands: the checked request,
// what the handlers reach, and the address the client used (for the pages a reply names).

#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/LoginReply.h"
#include "tools/store-server/LoginRequest.h"

#include <QtCore/QString>

#include <optional>

namespace storeserver {

struct ServerContext;

struct LoginCall {
    const LoginRequest& request;
    ServerContext& context;
    QString origin; // "https://127.0.0.1:1234"

    QString pageUrl(const char* path) const { return origin + QString::fromLatin1(path); }
};

namespace logincommands {

// A reply with that status and an error field (0x3) whose code is the status.
LoginReply failure(quint8 status, const char* userText, const QString& internal = {});
// A failure that brings a new captcha (0xf) for the next try.
LoginReply captchaFailure(const LoginCall& call, quint8 status, const char* userText);
// Status 7 with a new captcha unless the request carries a right answer to a live one (which
// is used up either way).
std::optional<LoginReply> captchaRefusal(const LoginCall& call);
// A successful login of the account: pin, a new ticket and its intervals.
LoginReply grantLogin(const LoginCall& call, const LoginAccount& account);
// 2/12 and 5/4: a login for the account a live hand-back token names.
LoginReply handBack(const LoginCall& call);
// The account of the request's pin when the request's ticket is a live ticket of it.
std::optional<LoginAccount> ticketHolder(const LoginCall& call);
// The reply for a risky account (status 128..143): a risk token and the verification page.
LoginReply riskReply(const LoginCall& call, const LoginAccount& account);

// The commands of groups 2 and 3, 4, and 5 and 7; nothing for a command of another group.
std::optional<LoginReply> answerLoginGroup(const LoginCall& call);
std::optional<LoginReply> answerPhoneGroup(const LoginCall& call);
std::optional<LoginReply> answerPlatformGroup(const LoginCall& call);

} // namespace logincommands

} // namespace storeserver
