// The login service's phone registration (group 4): 4/8 whether a captcha is needed, 4/3 the
// number with the captcha answer, 4/4 and 4/7 an SMS code (4/7 to move a bound number to a
// new account), 4/5 the code checked, 4/6 the password set (the account is made and logged
// in), 4/1 and 4/2 an SMS password that registers at once, and 4/9 the web registration page.

#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/LoginCall.h"
#include "tools/store-server/LoginCaptchas.h"
#include "tools/store-server/LoginMessageCodes.h"
#include "tools/store-server/LoginStatus.h"
#include "tools/store-server/ServerContext.h"
#include "tools/store-server/Store.h"

namespace storeserver::logincommands {

namespace {

constexpr char kRegisterPage[] = "/login/register";
constexpr char kRegistrationCaptchaSetting[] = "registration_captcha";

// Any nonzero value switches the captcha on. The last argument, 1, is the fallback, so
// registration asks for a captcha until a stored setting says 0.
bool registrationNeedsCaptcha(Store& store) {
    return store.integer(QStringLiteral("SELECT value FROM login_settings WHERE name = ?"),
                         {QString::fromLatin1(kRegistrationCaptchaSetting)}, 1) != 0;
}

// The failure status is the "yes" here: it brings the captcha that the client answers in 4/3. A
// bare reply means that none is needed.
LoginReply needCaptcha(const LoginCall& call) {
    if (!registrationNeedsCaptcha(call.context.store)) {
        return LoginReply();
    }
    return captchaFailure(call, loginstatus::kNeedCaptchaToRegister, loginmessage::kCaptchaNeeded);
}

LoginReply checkPhone(const LoginCall& call) {
    const LoginRequest& request = call.request;
    Store& store = call.context.store;
    // Reads the setting again instead of relying on an earlier 4/8. The captcha comes before the
    // phone lookup, so whether a number is bound is told only after a right answer while the
    // captcha is on.
    if (registrationNeedsCaptcha(store)) {
        if (auto refusal = captchaRefusal(call)) {
            return *refusal;
        }
    }
    if (LoginAccounts::byPhone(store, request.phoneNumber)) {
        return failure(loginstatus::kPhoneBound, loginmessage::kPhoneBound);
    }
    return LoginReply();
}

LoginReply sendCode(const LoginCall& call, LoginCodePurpose purpose) {
    // Filled by send and used only when no code comes back, to tell the client about the wait. On
    // success the reply carries the code's lifetime, not the code.
    qint32 limitTime = 0;
    const auto code =
        LoginMessageCodes::send(call.context.store, call.request.phoneNumber, purpose, limitTime);
    if (!code) {
        LoginReply reply = failure(loginstatus::kMessageLimit, loginmessage::kMessageLimit);
        reply.addLimitTime(limitTime);
        return reply;
    }
    LoginReply reply;
    reply.addMessageExpiry(code->expiresIn);
    return reply;
}

// Call it only for a check that was not Right: every result other than Wrong is reported as
// expired.
LoginReply codeFailure(LoginMessageCodes::Check check) {
    return check == LoginMessageCodes::Check::Wrong
               ? failure(loginstatus::kMessageCodeWrong, loginmessage::kMessageCodeWrong)
               : failure(loginstatus::kMessageCodeExpired, loginmessage::kMessageCodeExpired);
}

LoginReply verifyCode(const LoginCall& call) {
    // In this command messagePwd holds the SMS code the user typed; in 4/6 the same field holds
    // the new password.
    const auto check =
        LoginMessageCodes::check(call.context.store, call.request.phoneNumber,
                                 call.request.messagePwd, LoginCodePurpose::Register);
    return check == LoginMessageCodes::Check::Right ? LoginReply() : codeFailure(check);
}

// Makes (or takes back) the account named by the phone number, with that password, and logs
// it in; a number bound elsewhere is moved only after an unbinding code.
LoginReply registerPhone(const LoginCall& call, bool unbinding) {
    Store& store = call.context.store;
    const QString& phone = call.request.phoneNumber;
    const auto holder = LoginAccounts::byPhone(store, phone);
    if (holder) {
        if (!unbinding) {
            return failure(loginstatus::kPhoneBound, loginmessage::kPhoneBound);
        }
        // The number has to be freed first, because setPhone or add below binds it again to the
        // account named after it.
        LoginAccounts::releasePhone(store, phone);
    }
    // Name and bound phone are separate lookups. An account can still be named after a number that
    // has since moved to another account; it is then given the new password and the number again
    // instead of a second account being added under that name.
    auto account = LoginAccounts::byName(store, phone);
    if (account) {
        if (!LoginAccounts::setPassword(store, account->id, call.request.messagePwd) ||
            !LoginAccounts::setPhone(store, account->id, phone)) {
            // Dropping the account brings a failed update to the same empty state as a failed add,
            // so the one check below covers both.
            account.reset();
        }
    } else {
        account = LoginAccounts::add(store, phone, call.request.messagePwd, phone);
    }
    if (!account) {
        // Shares the status and user text of a number that is already bound; the internal text
        // marks that storing the account failed.
        return failure(loginstatus::kPhoneBound, loginmessage::kPhoneBound,
                       QStringLiteral("the account could not be made"));
    }
    return grantLogin(call, *account);
}

LoginReply setPassword(const LoginCall& call) {
    // Comes before takeChecked, so an empty password is refused without touching the checked code,
    // and the user can send 4/6 again.
    if (call.request.messagePwd.isEmpty()) {
        return failure(loginstatus::kBadRequest, loginmessage::kBadRequest,
                       QStringLiteral("empty password"));
    }
    // The result says which kind of code was checked for this number, and is empty when there is
    // none to use. Only an Unbind code lets registerPhone take the number away from its present
    // holder.
    const auto purpose =
        LoginMessageCodes::takeChecked(call.context.store, call.request.phoneNumber);
    if (!purpose) {
        return failure(loginstatus::kMessageCodeExpired, loginmessage::kMessageCodeExpired);
    }
    return registerPhone(call, *purpose == LoginCodePurpose::Unbind);
}

LoginReply registerWithMessagePassword(const LoginCall& call) {
    // The SMS code doubles as the password: messagePwd is checked as a code here, and
    // registerPhone then stores the same text as the account's password.
    const auto check =
        LoginMessageCodes::check(call.context.store, call.request.phoneNumber,
                                 call.request.messagePwd, LoginCodePurpose::Password);
    if (check != LoginMessageCodes::Check::Right) {
        return codeFailure(check);
    }
    // Uses up the check just made, as setPassword does. The purpose is already known to be
    // Password, so the result is not read.
    LoginMessageCodes::takeChecked(call.context.store, call.request.phoneNumber);
    // Passing false means that a number already bound to an account is refused, not moved.
    return registerPhone(call, false);
}

LoginReply registrationPage(const LoginCall& call) {
    LoginReply reply;
    reply.addWelcomeUrl(call.pageUrl(kRegisterPage));
    return reply;
}

} // namespace

std::optional<LoginReply> answerPhoneGroup(const LoginCall& call) {
    const LoginHeader& header = call.request.header;
    if (header.mainCmd != 4) {
        return std::nullopt;
    }
    // Commands 8 and 9 only ask about the captcha or the page, so they work before a number is
    // typed. Every other subcommand is tested, even an unknown one: 4/10 with a bad number gets
    // the phone error, and with a good number an empty result.
    const bool needsNumber = header.subCmd != 8 && header.subCmd != 9;
    if (needsNumber && !LoginMessageCodes::isPhoneNumber(call.request.phoneNumber)) {
        return failure(loginstatus::kPhoneInvalid, loginmessage::kPhoneInvalid);
    }
    switch (header.subCmd) {
    case 1:
        return sendCode(call, LoginCodePurpose::Password);
    case 2:
        return registerWithMessagePassword(call);
    case 3:
        return checkPhone(call);
    case 4:
        return sendCode(call, LoginCodePurpose::Register);
    case 5:
        return verifyCode(call);
    case 6:
        return setPassword(call);
    case 7:
        return sendCode(call, LoginCodePurpose::Unbind);
    case 8:
        return needCaptcha(call);
    case 9:
        return registrationPage(call);
    default:
        return std::nullopt;
    }
}

} // namespace storeserver::logincommands
