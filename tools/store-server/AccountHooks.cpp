// Test hooks of the account area, under /__test/account/ (README.md lists them): reading the
// SMS and picture codes a user would see, moving the area's clock, and marking accounts and
// profiles.

#include "tools/store-server/AccountChecks.h"
#include "tools/store-server/AccountClock.h"
#include "tools/store-server/AccountCodes.h"
#include "tools/store-server/AccountProfiles.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace {

constexpr int kMaxText = 256;
constexpr qint64 kMaxAdvance = 10LL * 365 * 24 * 3600;

QString field(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply failed() {
    return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
}

// GET /account/sms?phone=: the number's live SMS code ("smsCode") and its seconds left.
ApiReply readSmsCode(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto phone = fields.text(field("phone"), kMaxText);
    const auto code =
        phone ? AccountCodes::latest(context.store, AccountCodeKind::Sms, *phone) : std::nullopt;
    if (!fields.ok() || !code) {
        return ApiReply::parameterError();
    }
    return ApiReply::ok({{field("smsCode"), code->code}, {field("expireTime"), code->expiresIn}});
}

// GET /account/picture-code?uuid=&loginName=: the code of the device's live picture
// ("pictureCode").
ApiReply readPictureCode(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto uuid = fields.text(field("uuid"), kMaxText);
    const auto name = fields.text(field("loginName"), kMaxText);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto code = AccountCodes::latest(context.store, AccountCodeKind::Picture,
                                           AccountCodes::pictureTarget(*uuid, *name));
    if (!code) {
        return ApiReply::parameterError();
    }
    return ApiReply::ok(
        {{field("pictureCode"), code->code}, {field("expireTime"), code->expiresIn}});
}

// POST /account/clock with "advance" (seconds): the area's time moves forward.
ApiReply advanceClock(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto seconds = fields.integer(field("advance"), 1, kMaxAdvance);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    return AccountClock::advance(context.store, *seconds) ? ApiReply::ok() : failed();
}

// DELETE /account/clock: back to the platform clock.
ApiReply resetClock(const ApiRequest&, ServerContext& context) {
    return AccountClock::reset(context.store) ? ApiReply::ok() : failed();
}

// POST /account/check with "account" and "check" (0, 31, 32): the gateway login's risk check.
ApiReply markCheck(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto name = fields.text(field("account"), kMaxText);
    const auto check = fields.integer(field("check"), 0, AccountChecks::kPictureCode);
    const auto account = name ? LoginAccounts::byName(context.store, *name) : std::nullopt;
    if (!fields.ok() || !account ||
        !AccountChecks::setCheck(context.store, account->id, int(*check))) {
        return ApiReply::parameterError();
    }
    return ApiReply::ok();
}

// POST /account/profile with "user_name" and any of "nick_name", "sex" (0, 1), "summary",
// "school_credit" (0, 1): the user's profile as a test needs it (made when new).
ApiReply setProfile(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto name = fields.text(field("user_name"), kMaxText);
    const auto nickName = fields.text(field("nick_name"), kMaxText, false);
    const auto sex = fields.integer(field("sex"), 0, 1, false);
    const auto schoolCredit = fields.integer(field("school_credit"), 0, 1, false);
    const QString summary = request.fields.value(field("summary")).toString();
    if (!fields.ok() || summary.size() > kMaxText) {
        return ApiReply::parameterError();
    }
    const auto user = Sessions::findOrAddUser(context.store, *name);
    const auto profile = user ? AccountProfiles::byUserId(context.store, user->id) : std::nullopt;
    if (!profile) {
        return failed();
    }
    const bool updated = AccountProfiles::update(
        context.store, profile->userId, nickName.value_or(profile->nickName),
        int(sex.value_or(profile->sex.value_or(0))),
        request.fields.contains(field("summary")) ? summary : profile->summary);
    if (!updated || (schoolCredit && !AccountProfiles::setSchoolCredit(
                                         context.store, profile->userId, *schoolCredit != 0))) {
        return failed();
    }
    return ApiReply::ok({{field("user_id"), profile->userId}});
}

} // namespace

void registerAccountHooks(ApiRegistry& registry) {
    const QString post = QStringLiteral("POST");
    const QString get = QStringLiteral("GET");
    registry.addTestHook(get, QStringLiteral("/account/sms"), readSmsCode);
    registry.addTestHook(get, QStringLiteral("/account/picture-code"), readPictureCode);
    registry.addTestHook(post, QStringLiteral("/account/clock"), advanceClock);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/account/clock"), resetClock);
    registry.addTestHook(post, QStringLiteral("/account/check"), markCheck);
    registry.addTestHook(post, QStringLiteral("/account/profile"), setProfile);
}

} // namespace storeserver
