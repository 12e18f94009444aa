// Hooks for tests, under /__test/ and only with --test-hooks: sign a user in, queue faults,
// release held replies and read or clear the request log. (The switch and book hooks live
// with their areas.)

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/FaultQueue.h"
#include "tools/store-server/RequestLog.h"
#include "tools/store-server/Sessions.h"

namespace storeserver {

namespace {

constexpr int kMaxUserName = 64;
constexpr int kMaxTarget = 256;
constexpr int kMaxCode = 16;
constexpr int kMaxMessage = 256;
constexpr int kMaxBody = 64 * 1024;
constexpr int kMaxFaultRepeats = 100;

ApiReply serverError() {
    return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
}

// POST /__test/sign-in with "user_name": a session for that user (made when new), as a cookie.
ApiReply signIn(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto name = fields.text(QStringLiteral("user_name"), kMaxUserName);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto user = Sessions::findOrAddUser(context.store, *name);
    const auto cookie = user ? Sessions::startSession(context.store, *user) : std::nullopt;
    if (!cookie) {
        return serverError();
    }
    ApiReply reply = ApiReply::ok(
        {{QStringLiteral("user_id"), user->id}, {QStringLiteral("user_name"), user->pin}});
    reply.headers.append({"Set-Cookie", *cookie});
    return reply;
}

// POST /__test/faults with "function" (a gateway function id) or "path" (a community path),
// "kind" (drop, status, nonjson, code, body, hold), "status", "code" (with an optional
// "message") or "body" as the kind needs, and "times" (default 1).
ApiReply queueFault(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto function = fields.text(QStringLiteral("function"), kMaxTarget, false);
    const auto path = fields.text(QStringLiteral("path"), kMaxTarget, false);
    const auto kindName = fields.text(QStringLiteral("kind"), kMaxCode);
    const auto times = fields.integer(QStringLiteral("times"), 1, kMaxFaultRepeats, false);
    const auto kind = kindName ? Fault::kindNamed(*kindName) : std::nullopt;
    if (!fields.ok() || !kind || function.has_value() == path.has_value()) {
        return ApiReply::parameterError();
    }
    Fault fault;
    fault.kind = *kind;
    if (fault.kind == FaultKind::Status) {
        const auto status = fields.integer(QStringLiteral("status"), 100, 599);
        fault.status = int(status.value_or(0));
        fault.location =
            fields.text(QStringLiteral("location"), kMaxTarget * 8, false).value_or(QString());
    } else if (fault.kind == FaultKind::Code) {
        fault.code = fields.text(QStringLiteral("code"), kMaxCode).value_or(QString());
        fault.message =
            fields.text(QStringLiteral("message"), kMaxMessage, false).value_or(QString());
    } else if (fault.kind == FaultKind::Body) {
        fault.body = fields.text(QStringLiteral("body"), kMaxBody).value_or(QString()).toUtf8();
    }
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    context.test->faults.add(function ? FaultQueue::functionTarget(*function)
                                      : FaultQueue::pathTarget(*path),
                             fault, int(times.value_or(1)));
    return ApiReply::ok();
}

// POST /__test/release: lets every held reply go.
ApiReply releaseHeld(const ApiRequest&, ServerContext& context) {
    return ApiReply::ok({{QStringLiteral("released"), context.test->faults.release()}});
}

// GET /__test/held: how many replies are held now.
ApiReply heldCount(const ApiRequest&, ServerContext& context) {
    return ApiReply::ok({{QStringLiteral("held"), context.test->faults.heldCount()}});
}

// GET /__test/requests: the request log; DELETE empties it.
ApiReply readLog(const ApiRequest&, ServerContext& context) {
    return ApiReply::ok({{QStringLiteral("requests"), context.test->log.entries()}});
}

ApiReply clearLog(const ApiRequest&, ServerContext& context) {
    context.test->log.clear();
    return ApiReply::ok();
}

} // namespace

void registerTestHooksApi(ApiRegistry& registry) {
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/sign-in"), signIn);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/faults"), queueFault);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/release"), releaseHeld);
    registry.addTestHook(QStringLiteral("GET"), QStringLiteral("/held"), heldCount);
    registry.addTestHook(QStringLiteral("GET"), QStringLiteral("/requests"), readLog);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/requests"), clearLog);
}

} // namespace storeserver
