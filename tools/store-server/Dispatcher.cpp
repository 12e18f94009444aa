/*
 * Turns HTTP requests into handler calls and the handlers' results into HTTP replies. install()
 * binds the registry's routes to the library; gateway, community, page and test-hook requests go
 * through serve(), where answer() runs parse(), then, by kind, faults, device fields, session
 * user, body and name checks, then the handler, and write() builds and logs the reply. Raw POST
 * routes take the shorter path through serveRaw(), while stream and upload handlers are called
 * directly. One Incoming record carries a request's state between these steps, and their order
 * matters, as some steps remove fields or fill in values the next ones use. Handlers reached
 * through answer() and serveRaw() run one at a time under handlerMutex_, on whichever worker
 * thread has the connection.
 */
#include "tools/store-server/Dispatcher.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/ConnectionDropper.h"
#include "tools/store-server/EnvelopeCipher.h"
#include "tools/store-server/FaultQueue.h"
#include "tools/store-server/FormFields.h"
#include "tools/store-server/RequestLog.h"
#include "tools/store-server/ServerContext.h"
#include "tools/store-server/SessionKeys.h"
#include "tools/store-server/Sessions.h"

#include "platform/core/Json.h"

#include <httplib.h>

#include <QtCore/QRegularExpression>

namespace storeserver {

namespace {

constexpr char kJsonType[] = "application/json; charset=utf-8";
constexpr char kTextType[] = "text/plain; charset=utf-8";
constexpr char kFormType[] = "application/x-www-form-urlencoded";
constexpr char kNotJsonReply[] = "this reply is not JSON";

constexpr size_t kWorkers = 32;
constexpr time_t kKeepAliveSeconds = 2;
// Used where a route or function sets no limit of its own: 262144 bytes.
constexpr qsizetype kMaxApiContent = 256 * 1024;
// What a broken answer announces; it ends after its first byte.
constexpr size_t kBrokenReplyLength = 64;
constexpr qsizetype kMaxRawContent = 64 * 1024;
// The library's own cap for every route, 64 MiB, and the limit contentLimit() gives to test hooks.
constexpr size_t kMaxUploadContent = 64 * 1024 * 1024;
// Counted in QString units, not in bytes of the request: a value of 256 passes, 257 is refused.
constexpr int kMaxDeviceValue = 256;
constexpr int kMaxDeviceId = 128;
constexpr int kMaxFunctionId = 64;

constexpr char kFunctionIdKey[] = "functionId";
constexpr char kBodyKey[] = "body";
constexpr char kHashKey[] = "hash";
constexpr char kUuidKey[] = "uuid";
constexpr char kUserNameKey[] = "qv_user_name";
constexpr char kListPinKey[] = "listPin";
constexpr char kDeviceIdKey[] = "device_id";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// HTTP 404 with the server-error code in the envelope, the same pair the error handler in
// install() gives for an address without a route.
ApiReply notFound() {
    ApiReply reply = ApiReply::failure(key(replycode::kServerError));
    reply.httpStatus = 404;
    return reply;
}

QByteArray toJson(const QVariantMap& object) {
    return platform::Json::serialize(object).value;
}

// Reads a request body, keeping at most `limit` bytes; true when it was longer.
bool readContent(const httplib::ContentReader& reader, qsizetype limit, QByteArray& content) {
    bool tooLarge = false;
    // The callback returns true even past the limit, so the library reads the rest of the body and
    // the caller can still send an ordinary refusal; false would abort the read.
    reader([&](const char* data, size_t length) {
        // With a limit of 10 and chunks of 6, 6 and 2 bytes, the second is dropped and the flag
        // keeps the third out too, so content is a clean prefix of 6 bytes and not one with a gap.
        if (tooLarge || content.size() + qsizetype(length) > limit) {
            tooLarge = true;
        } else {
            content.append(data, qsizetype(length));
        }
        return true;
    });
    return tooLarge;
}

} // namespace

// The working record of one request. serve() copies in what it needs from the library's request,
// parse() and answer() add what they find, and write() and log() read it.
struct Dispatcher::Incoming {
    Kind kind = Kind::Gateway;
    ApiRequest request;
    // The address as sent, query included and undecoded, because parse() does its own decoding
    // under the route's rule for repeated keys.
    QByteArray target;
    QByteArray contentType;
    QByteArray cookieHeader;
    QString userAgent;
    bool tooLarge = false;
    int localPort = -1;
    int remotePort = -1;
    // After a successful parse() one of these three is set: function for the gateway, route for
    // the community, handler for pages and test hooks. They point to objects of the registry and
    // are not owned.
    const GatewayFunction* function = nullptr;
    const CommunityRoute* route = nullptr;
    const Handler* handler = nullptr;
    // A redacted copy made before the later steps take fields out of the request; empty when
    // parse() refuses the request before that point.
    QVariantMap loggedFields;
    // Taken from the queue in answer() but needed again in write(), which swaps the reply's
    // content for the NotJson and Body kinds.
    std::optional<Fault> fault;
};

// The fields that answer() moves from request.fields to request.device. All ten must be there,
// unless the gateway function accepts some of them.
const QStringList& Dispatcher::deviceParameterNames() {
    static const QStringList names{QStringLiteral("screen"),    QStringLiteral("client"),
                                   QStringLiteral("os"),        QStringLiteral("uuid"),
                                   QStringLiteral("osVersion"), QStringLiteral("clientVersion"),
                                   QStringLiteral("appId"),     QStringLiteral("brand"),
                                   QStringLiteral("model"),     QStringLiteral("jsd")};
    return names;
}

Dispatcher::Dispatcher(const ApiRegistry& registry, ServerContext& context)
    : registry_(registry)
    , context_(context) {}

// To be called before the server starts to listen. Several of the lambdas keep the scheme pointer
// itself, so the text must outlive the server; a string literal does.
void Dispatcher::install(httplib::Server& server, const char* scheme) {
    server.set_payload_max_length(kMaxUploadContent);
    // Each open connection holds a worker while it is kept alive, and held replies wait in
    // theirs: more workers than the library's default, so a test's clients never queue.
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); }; // owned by the server
    // An idle kept-alive connection also holds up the server's stop, for at most this long.
    server.set_keep_alive_timeout(kKeepAliveSeconds);
    // Makes a handler for requests without a body. byService says what the pattern's first group
    // holds: for "/abc/client.action" it is the service "abc", for "/community/x" the path "/x".
    const auto plain = [this, scheme](Kind kind, bool byService) {
        return [this, kind, byService, scheme](const httplib::Request& request,
                                               httplib::Response& response) {
            const QString matched = QString::fromStdString(request.matches[1].str());
            serve(request, response, kind, scheme, byService ? matched : QString(),
                  byService ? QString() : matched, {}, false);
        };
    };
    // As above, but reads the body first. The limit has to be known before reading, so
    // contentLimit() looks the route up ahead of parse().
    const auto withBody = [this, scheme](Kind kind, bool byService) {
        return [this, kind, byService, scheme](const httplib::Request& request,
                                               httplib::Response& response,
                                               const httplib::ContentReader& reader) {
            const QString matched = QString::fromStdString(request.matches[1].str());
            const QString service = byService ? matched : QString();
            QByteArray content;
            const bool tooLarge =
                readContent(reader, contentLimit(request, kind, service, matched), content);
            serve(request, response, kind, scheme, service, byService ? QString() : matched,
                  content, tooLarge);
        };
    };
    // Each pattern needs a first group, since the handlers above read matches[1]; that is why this
    // fixed path is in parentheses too.
    const char* const gateway = R"((/client\.action))";
    const char* const serviceGateway = R"(/([a-z]+)/client\.action)";
    const char* const community = R"(/community(/[^?#]*))";
    const char* const hooks = R"(/__test(/[^?#]*))";

    // The file routes come first: one of them lies below the community's path.
    for (const auto& [pattern, handler] : registry_.streamRoutes()) {
        // The lambda keeps the handler's address and not a copy, so the registry's routes must
        // stay in place while the server runs. The same holds for the raw and upload routes below.
        const StreamHandler* streamHandler = &handler;
        const QString schemeName = QString::fromLatin1(scheme);
        server.Get(pattern.toStdString(),
                   [this, streamHandler, schemeName](const httplib::Request& request,
                                                     httplib::Response& response) {
                       (*streamHandler)(request, response, context_, schemeName);
                   });
    }
    server.Get(gateway, plain(Kind::Gateway, false));
    server.Post(gateway, withBody(Kind::Gateway, false));
    server.Get(serviceGateway, plain(Kind::Gateway, true));
    server.Post(serviceGateway, withBody(Kind::Gateway, true));
    server.Get(community, plain(Kind::Community, false));
    server.Post(community, withBody(Kind::Community, false));
    server.Delete(community, withBody(Kind::Community, false));
    for (const auto& [method, path] : registry_.pagePaths()) {
        // Escaping makes a dot in the path match only a dot, and the parentheses hand the path
        // back as the first group.
        const std::string pattern =
            QStringLiteral("(%1)").arg(QRegularExpression::escape(path)).toStdString();
        if (method == QLatin1String("GET")) {
            server.Get(pattern, plain(Kind::Page, false));
        } else {
            server.Post(pattern, withBody(Kind::Page, false));
        }
    }
    // A prefix "/p/" matches "/p/a" but neither "/p/" nor "/p/a/b": one more part, not empty, is
    // required. parse() then asks the registry with the whole path.
    for (const QString& prefix : registry_.pagePrefixes()) {
        server.Get(
            QStringLiteral("(%1[^/?#]+)").arg(QRegularExpression::escape(prefix)).toStdString(),
            plain(Kind::Page, false));
    }
    for (const auto& [path, handler] : registry_.rawRoutes()) {
        const QString routePath = path;
        const RawHandler* rawHandler = &handler;
        // No group is needed here: the path is fixed and goes along in the lambda.
        server.Post(QRegularExpression::escape(routePath).toStdString(),
                    [this, routePath, rawHandler, scheme](const httplib::Request& request,
                                                          httplib::Response& response,
                                                          const httplib::ContentReader& reader) {
                        QByteArray content;
                        const bool tooLarge = readContent(reader, kMaxRawContent, content);
                        serveRaw(request, response, routePath, *rawHandler, scheme, content,
                                 tooLarge);
                    });
    }
    // Upload handlers get the reader itself, so the body is not gathered in memory here and only
    // the library's cap set above limits it.
    for (const auto& [path, handler] : registry_.uploadRoutes()) {
        const UploadHandler* uploadHandler = &handler;
        const QString schemeName = QString::fromLatin1(scheme);
        server.Post(QRegularExpression::escape(path).toStdString(),
                    [this, uploadHandler, schemeName](const httplib::Request& request,
                                                      httplib::Response& response,
                                                      const httplib::ContentReader& reader) {
                        (*uploadHandler)(request, response, reader, context_, schemeName);
                    });
    }
    // Without the test part of the context the hooks have no route at all.
    if (context_.test) {
        server.Get(hooks, plain(Kind::TestHook, false));
        server.Post(hooks, withBody(Kind::TestHook, false));
        server.Delete(hooks, withBody(Kind::TestHook, false));
    }

    // What the library answers by itself (no route, a body or address too long, a request
    // it cannot read) goes out as an envelope too, never as a page.
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& response) {
            // The library also calls this for error replies made by the code here, such as
            // notFound(); those have a body already and must go out unchanged.
            if (!response.body.empty()) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            // So 400, 413 and 414 give the parameter-error code, while 404, 405 and the 5xx range
            // give the server-error code.
            const bool isParameterError = response.status >= 400 && response.status < 500 &&
                                          response.status != 404 && response.status != 405;
            const ApiReply reply = ApiReply::failure(
                key(isParameterError ? replycode::kParameterError : replycode::kServerError));
            response.set_content(toJson(reply.envelope()).toStdString(), kJsonType);
            return httplib::Server::HandlerResponse::Handled;
        }));
    // Catches what a handler throws; the lock on handlerMutex_ is released as the stack unwinds,
    // so later requests are not blocked.
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            const ApiReply reply = ApiReply::failure(key(replycode::kServerError));
            response.set_content(toJson(reply.envelope()).toStdString(), kJsonType);
        });
}

// Runs before the body is read, so a gateway function is known only by a functionId in the query.
// A function that allows 1 MiB but is named only in the form gets the default of 256 KiB. An
// unknown route or function gets the default as well and is refused later by parse().
qsizetype Dispatcher::contentLimit(const httplib::Request& request, Kind kind,
                                   const QString& service, const QString& path) const {
    if (kind == Kind::TestHook) {
        return qsizetype(kMaxUploadContent);
    }
    if (kind == Kind::Community) {
        const CommunityRoute* route = registry_.route(QString::fromStdString(request.method), path);
        if (route && route->options.maxContent > 0) {
            return route->options.maxContent;
        }
    }
    if (kind == Kind::Gateway) {
        const GatewayFunction* function = registry_.function(
            service, QString::fromStdString(request.get_param_value(kFunctionIdKey)));
        if (function && function->maxContent > 0) {
            return function->maxContent;
        }
    }
    return kMaxApiContent;
}

void Dispatcher::serve(const httplib::Request& request, httplib::Response& response, Kind kind,
                       const char* scheme, const QString& service, const QString& path,
                       const QByteArray& content, bool tooLarge) {
    Incoming incoming;
    incoming.kind = kind;
    incoming.request.method = QString::fromStdString(request.method);
    incoming.request.service = service;
    // The first group is no use as a gateway path, since it may be the service name, so the full
    // path is taken. A community path comes without its "/community" part, and is looked up in
    // that form.
    incoming.request.path = kind == Kind::Gateway ? QString::fromStdString(request.path) : path;
    incoming.request.content = content;
    incoming.request.scheme = QString::fromLatin1(scheme);
    incoming.request.host = QByteArray::fromStdString(request.get_header_value("Host"));
    incoming.target = QByteArray::fromStdString(request.target);
    incoming.contentType = QByteArray::fromStdString(request.get_header_value("Content-Type"));
    // Several Cookie headers are joined into one: "a=1" and "b=2" become "a=1; b=2", the form of a
    // single header.
    for (size_t i = 0; i < request.get_header_value_count("Cookie"); ++i) {
        if (!incoming.cookieHeader.isEmpty()) {
            incoming.cookieHeader += "; ";
        }
        incoming.cookieHeader += QByteArray::fromStdString(request.get_header_value("Cookie", i));
    }
    incoming.request.cookieHeader = incoming.cookieHeader;
    incoming.userAgent = QString::fromStdString(request.get_header_value("User-Agent"));
    incoming.tooLarge = tooLarge;
    incoming.localPort = request.local_port;
    incoming.remotePort = request.remote_port;

    const std::optional<ApiReply> reply = answer(incoming);
    if (!reply) {
        return; // dropped: the connection is gone
    }
    if (reply->dropConnection) {
        // The answer begins and the connection ends within it: the client sees a broken
        // transfer, and one that had an answer begun is not sent again by the client itself.
        response.status = 200;
        // The provider writes one of the 64 announced bytes and returns false whatever the write
        // gave, which makes the library give up the transfer.
        response.set_content_provider(
            kBrokenReplyLength, kJsonType,
            [](size_t, size_t, httplib::DataSink& sink) { return sink.write("{", 1) && false; });
        // Status 0 in the log marks an answer that did not arrive whole, as for a dropped
        // connection, although 200 was announced.
        log(incoming, *reply, 0);
        return;
    }
    write(incoming, *reply, response);
}

// Gives the reply to send, or nothing when the connection was dropped and already logged. Every
// refusal returns early, so a handler runs only once all checks for its kind have passed.
std::optional<ApiReply> Dispatcher::answer(Incoming& incoming) {
    if (auto failure = parse(incoming)) {
        return failure;
    }
    ApiRequest& request = incoming.request;

    // Test hooks come before the fault queue, so they use up no fault meant for the requests under
    // test, and they get no session user.
    if (incoming.kind == Kind::TestHook) {
        const std::lock_guard lock(handlerMutex_);
        return (*incoming.handler)(request, context_);
    }
    if (incoming.kind == Kind::Page) {
        const std::lock_guard lock(handlerMutex_);
        request.user = Sessions::userForCookieHeader(context_.store, incoming.cookieHeader);
        return (*incoming.handler)(request, context_);
    }

    // The fault is taken once parse() has accepted the request: a malformed request leaves it
    // queued, while one that would fail the device check below still uses it up.
    if (context_.test) {
        incoming.fault = context_.test->faults.take(
            incoming.kind == Kind::Gateway ? FaultQueue::functionTarget(request.functionId)
                                           : FaultQueue::pathTarget(request.path));
    }
    if (incoming.fault) {
        switch (incoming.fault->kind) {
        case FaultKind::Drop:
            // If the connection cannot be dropped, the request goes on as usual, with the fault's
            // name still in its log entry.
            if (ConnectionDropper::drop(incoming.localPort, incoming.remotePort)) {
                log(incoming, ApiReply::failure(key(replycode::kServerError)), 0);
                return std::nullopt;
            }
            break;
        case FaultKind::Status: {
            ApiReply reply = ApiReply::failure(key(replycode::kServerError));
            reply.httpStatus = incoming.fault->status;
            if (!incoming.fault->location.isEmpty()) {
                reply.headers.append({"Location", incoming.fault->location.toUtf8()});
            }
            return reply;
        }
        // The handler is not run. This reply gives the log its code and the response its status;
        // write() puts the fault's own content in place of the envelope.
        case FaultKind::NotJson:
        case FaultKind::Body:
            return ApiReply::ok();
        case FaultKind::Code:
            return ApiReply::failure(incoming.fault->code, incoming.fault->message);
        case FaultKind::Hold:
            // Waits without handlerMutex_, so other requests, test hooks among them, can be
            // answered meanwhile. After the release the request goes on as usual.
            context_.test->faults.waitForRelease();
            break;
        }
    }

    // Only gateway functions can ask for this leniency; community requests have no function and
    // must send all the device fields.
    const bool someDevice = incoming.function && incoming.function->someDeviceParameters;
    for (const QString& name : deviceParameterNames()) {
        // Taking the value out means handlers find it in request.device and no longer in
        // request.fields.
        const QVariant value = request.fields.take(name);
        if (someDevice && !value.isValid()) {
            continue;
        }
        // A missing field is an invalid variant, whose type is not QString, so it is refused here
        // as well.
        if (value.typeId() != QMetaType::QString || value.toString().size() > kMaxDeviceValue) {
            return ApiReply::parameterError();
        }
        request.device.insert(name, value);
    }

    // Held until the return, so the session user, the session key and the store cannot be changed
    // by another handler run through here between the checks and the handler.
    const std::lock_guard lock(handlerMutex_);
    request.user = Sessions::userForCookieHeader(context_.store, incoming.cookieHeader);
    if (incoming.kind == Kind::Gateway) {
        if (auto failure = readBody(incoming, *incoming.function)) {
            return failure;
        }
    } else if (!request.fields.contains(key(kUserNameKey))) {
        // A community request that names no user must tell which device it comes from.
        BodyFields identity(request.fields);
        identity.text(key(kDeviceIdKey), kMaxDeviceId);
        if (!identity.ok()) {
            return ApiReply::parameterError();
        }
    }
    // Comes after readBody(), because a listPin may also be inside the decoded body.
    if (auto failure = checkNames(incoming)) {
        return failure;
    }
    return incoming.kind == Kind::Gateway ? incoming.function->handler(request, context_)
                                          : incoming.route->handler(request, context_);
}

// Returns the failure to send, or nothing on success. On success the function, route or handler
// for the request's kind is not null; answer() relies on that and follows the pointer without a
// check.
std::optional<ApiReply> Dispatcher::parse(Incoming& incoming) {
    ApiRequest& request = incoming.request;
    // The content is cut short in this case, so it must not be decoded.
    if (incoming.tooLarge) {
        return ApiReply::parameterError();
    }
    // Looked up before the query is decoded, since the route's options decide how repeated keys
    // are treated. A missing route is reported only in the switch below, so a malformed query
    // gives a parameter error and not a 404.
    if (incoming.kind == Kind::Community) {
        incoming.route = registry_.route(request.method, request.path);
    }
    const bool equalRepeats = incoming.route && incoming.route->options.repeatedKeys;
    // For "/a?x=1" the mark is at 2 and "x=1" is decoded; without a mark the query counts as
    // empty.
    const qsizetype question = incoming.target.indexOf('?');
    const auto query = FormFields::decode(
        question < 0 ? QByteArrayView() : QByteArrayView(incoming.target).sliced(question + 1),
        equalRepeats);
    if (!query) {
        return ApiReply::parameterError();
    }
    request.fields = *query;
    // The prefix test lets a charset follow the type. A body without a type counts as a form,
    // except for test hooks, which then get it untouched in request.content; the other kinds
    // refuse any body that is not a form.
    const bool isForm = incoming.contentType.startsWith(kFormType) ||
                        (incoming.contentType.isEmpty() && incoming.kind != Kind::TestHook);
    if (!request.content.isEmpty() && isForm) {
        const auto form = FormFields::decode(request.content, equalRepeats);
        if (!form || !FormFields::merge(request.fields, *form, equalRepeats)) {
            return ApiReply::parameterError();
        }
        request.content.clear();
    } else if (!request.content.isEmpty() && incoming.kind != Kind::TestHook) {
        return ApiReply::parameterError();
    }
    // The body is logged as decoded below, where its secrets can be told apart.
    incoming.loggedFields = RequestLog::redacted(request.fields);
    // Only the text is left out: log() adds the decoded body under the same name, next to these
    // fields.
    incoming.loggedFields.remove(key(kBodyKey));

    switch (incoming.kind) {
    case Kind::Gateway: {
        static const QRegularExpression functionName(QStringLiteral("^[A-Za-z0-9_]+$"));
        // Taken out, so that a handler does not see it among its own fields.
        request.functionId = request.fields.take(key(kFunctionIdKey)).toString();
        if (request.functionId.isEmpty() || request.functionId.size() > kMaxFunctionId ||
            !functionName.match(request.functionId).hasMatch()) {
            return ApiReply::parameterError();
        }
        // An empty service means the plain gateway path and needs no check; a named one must be in
        // the registry's list.
        if (!request.service.isEmpty() && !ApiRegistry::services().contains(request.service)) {
            return notFound();
        }
        incoming.function = registry_.function(request.service, request.functionId);
        return incoming.function ? std::nullopt : std::optional<ApiReply>(notFound());
    }
    case Kind::Community:
        return incoming.route ? std::nullopt : std::optional<ApiReply>(notFound());
    case Kind::Page:
        incoming.handler = registry_.page(request.method, request.path);
        break;
    case Kind::TestHook:
        incoming.handler = registry_.testHook(request.method, request.path);
        break;
    }
    // Reached by pages and test hooks only; the other two kinds return inside the switch.
    return incoming.handler ? std::nullopt : std::optional<ApiReply>(notFound());
}

// Fills request.body from the body field, deciphering it first for a secure function. answer()
// must have filled request.device before, as the session key is found by the device's uuid.
std::optional<ApiReply> Dispatcher::readBody(Incoming& incoming, const GatewayFunction& function) {
    ApiRequest& request = incoming.request;
    const QVariant body = request.fields.take(key(kBodyKey));
    request.fields.remove(key(kHashKey));
    // A missing body is not an error at this point: it reads as empty text below.
    if (body.isValid() && body.typeId() != QMetaType::QString) {
        return ApiReply::parameterError();
    }
    QString text = body.toString();
    if (function.secure) {
        const auto sessionKey =
            context_.sessionKeys.keyFor(request.device.value(key(kUuidKey)).toString());
        if (!sessionKey) {
            return ApiReply::failure(key(replycode::kEncryptionBroken));
        }
        const auto plain = EnvelopeCipher::decipher(text, *sessionKey);
        // A failed decipher is turned into a failed parse, so the one test below covers both and
        // the client gets the same code for either.
        const auto object = plain ? platform::Json::parseObject(plain->toUtf8())
                                  : platform::JsonResult<QVariantMap>{{}, platform::JsonError{}};
        if (!object.ok()) {
            return ApiReply::failure(key(replycode::kEncryptionBroken));
        }
        // Set only once the body has been read. write() enciphers a reply only when this key is
        // there, so refusals before this point go out in plain JSON.
        request.sessionKey = *sessionKey;
        request.body = object.value;
        return std::nullopt;
    }
    // A blank body leaves request.body an empty map, and the handler still runs.
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const auto object = platform::Json::parseObject(text.toUtf8());
    if (!object.ok()) {
        return ApiReply::parameterError();
    }
    request.body = object.value;
    return std::nullopt;
}

// Each user name a request carries must be that of the session's user. A request that carries none
// passes even without a user, so passing does not mean that someone is logged in.
std::optional<ApiReply> Dispatcher::checkNames(Incoming& incoming) const {
    ApiRequest& request = incoming.request;
    // On routes that know visitors by device, a name sent without a session is dropped, so the
    // visitor is served and not told to log in.
    if (!request.user && incoming.route && incoming.route->options.visitorByDevice &&
        request.fields.contains(key(kDeviceIdKey))) {
        request.fields.remove(key(kUserNameKey));
    }
    const QVariant names[] = {request.fields.value(key(kUserNameKey)),
                              request.fields.value(key(kListPinKey)),
                              request.body.value(key(kListPinKey))};
    for (const QVariant& name : names) {
        // An explicit JSON null counts as not sent.
        if (!name.isValid() || platform::Json::isNull(name)) {
            continue;
        }
        // The checks go from form to session to match: a number is a parameter error, a name
        // without a session needs a login, and "b" in the session of "a" is an illegal login.
        if (name.typeId() != QMetaType::QString) {
            return ApiReply::parameterError();
        }
        if (!request.user) {
            return ApiReply::needLogin();
        }
        if (name.toString() != request.user->pin) {
            return ApiReply::failure(key(replycode::kIllegalLogin));
        }
    }
    return std::nullopt;
}

// The path for raw routes: no fields, session user or envelope. Faults come before the size check,
// so a body that is too large still uses up a queued fault.
void Dispatcher::serveRaw(const httplib::Request& request, httplib::Response& response,
                          const QString& path, const RawHandler& handler, const char* scheme,
                          const QByteArray& content, bool tooLarge) {
    std::optional<Fault> fault;
    if (context_.test) {
        fault = context_.test->faults.take(FaultQueue::pathTarget(path));
    }
    const auto logRaw = [&](int status, const QVariantMap& details) {
        if (!context_.test) {
            return;
        }
        // The handler's details go in first, so the fixed entries below win when a name occurs in
        // both.
        QVariantMap entry = details;
        entry.insert(QStringLiteral("method"), QStringLiteral("POST"));
        entry.insert(QStringLiteral("path"), path);
        entry.insert(QStringLiteral("scheme"), QString::fromLatin1(scheme));
        entry.insert(QStringLiteral("userAgent"),
                     QString::fromStdString(request.get_header_value("User-Agent")));
        entry.insert(QStringLiteral("contentType"),
                     QString::fromStdString(request.get_header_value("Content-Type")));
        entry.insert(QStringLiteral("status"), status);
        entry.insert(QStringLiteral("fault"), fault ? fault->kindName() : QString());
        context_.test->log.add(entry);
    };
    if (fault) {
        switch (fault->kind) {
        case FaultKind::Drop:
            if (ConnectionDropper::drop(request.local_port, request.remote_port)) {
                logRaw(0, {});
                return;
            }
            break;
        case FaultKind::Status:
            // The body stays empty here. For a status of 400 or more the library then calls the
            // error handler from install(), which fills in an envelope; a redirect stays empty.
            response.status = fault->status;
            if (!fault->location.isEmpty()) {
                response.set_header("Location", fault->location.toStdString());
            }
            logRaw(response.status, {});
            return;
        case FaultKind::NotJson:
        // With no envelope to hold a code, the Code fault is answered like NotJson.
        case FaultKind::Code:
            response.set_content(kNotJsonReply, kTextType);
            logRaw(response.status, {});
            return;
        case FaultKind::Body:
            response.set_content(fault->body.toStdString(), kTextType);
            logRaw(response.status, {});
            return;
        case FaultKind::Hold:
            context_.test->faults.waitForRelease();
            break;
        }
    }
    // Checked before the handler, which would otherwise get a shortened body. The error handler
    // adds the parameter-error envelope to this empty 400.
    if (tooLarge) {
        response.status = 400;
        logRaw(response.status, {});
        return;
    }
    RawRequest raw;
    raw.path = path;
    raw.scheme = QString::fromLatin1(scheme);
    raw.host = QByteArray::fromStdString(request.get_header_value("Host"));
    raw.content = content;
    const QByteArray target = QByteArray::fromStdString(request.target);
    const qsizetype queryMark = target.indexOf('?');
    // Passed on undecoded, unlike the fields parse() makes, so the handler sees the exact bytes of
    // the query.
    raw.query = queryMark < 0 ? QByteArray() : target.mid(queryMark + 1);
    raw.userAgent = QByteArray::fromStdString(request.get_header_value("User-Agent"));
    raw.contentType = QByteArray::fromStdString(request.get_header_value("Content-Type"));
    RawReply reply;
    {
        const std::lock_guard lock(handlerMutex_);
        reply = handler(raw, context_);
    }
    // The handler has already run, so what it changed stays changed although the client gets no
    // answer. If the drop fails, the reply goes out normally.
    if (reply.dropConnection && ConnectionDropper::drop(request.local_port, request.remote_port)) {
        logRaw(0, reply.log);
        return;
    }
    response.status = reply.httpStatus;
    response.set_content(reply.content.toStdString(), reply.contentType.toStdString());
    logRaw(reply.httpStatus, reply.log);
}

void Dispatcher::write(const Incoming& incoming, const ApiReply& reply,
                       httplib::Response& response) {
    response.status = reply.httpStatus;
    for (const auto& [name, value] : reply.headers) {
        response.set_header(name.toStdString(), value.toStdString());
    }
    // The fault kinds come before the reply's own content, as that was only a placeholder from
    // answer(). Status and headers above apply to every form of reply.
    if (incoming.fault && incoming.fault->kind == FaultKind::NotJson) {
        response.set_content(kNotJsonReply, kTextType);
        log(incoming, reply, reply.httpStatus);
        return;
    }
    if (incoming.fault && incoming.fault->kind == FaultKind::Body) {
        response.set_content(incoming.fault->body.toStdString(), kJsonType);
        log(incoming, reply, reply.httpStatus);
        return;
    }
    if (reply.isRaw()) {
        response.set_content(reply.rawContent.toStdString(), reply.rawContentType.toStdString());
        log(incoming, reply, reply.httpStatus);
        return;
    }
    QVariantMap object = reply.envelope();
    const QString& sessionKey = incoming.request.sessionKey;
    // The key is empty when readBody() refused the request or a fault answered before it, and the
    // envelope then stays plain.
    if (incoming.function && incoming.function->secure && !sessionKey.isEmpty()) {
        const auto cipher = EnvelopeCipher::encipher(QString::fromUtf8(toJson(object)), sessionKey);
        // The whole envelope is inside the cipher text; only code and message are repeated in the
        // clear. If enciphering fails, those two are all that is sent.
        object = {{key("code"), reply.code}, {key("message"), reply.message}};
        if (cipher) {
            object.insert(QStringLiteral("encryptResult"), *cipher);
        }
    }
    response.set_content(toJson(object).toStdString(), kJsonType);
    log(incoming, reply, reply.httpStatus);
}

void Dispatcher::log(const Incoming& incoming, const ApiReply& reply, int status) {
    // Nothing is kept without the test part, and test hooks leave no entries, so they do not
    // disturb the record of the requests under test.
    if (!context_.test || incoming.kind == Kind::TestHook) {
        return;
    }
    const ApiRequest& request = incoming.request;
    // Starts from the handler's details; the insert below replaces any entry of the same name.
    QVariantMap entry = reply.logDetails;
    entry.insert({
        {QStringLiteral("method"), request.method},
        {QStringLiteral("path"), request.path},
        {QStringLiteral("service"), request.service},
        {key(kFunctionIdKey), request.functionId},
        {QStringLiteral("fields"), incoming.loggedFields},
        {key(kBodyKey), RequestLog::redacted(request.body)},
        {QStringLiteral("user"), request.user ? request.user->pin : QString()},
        {QStringLiteral("userAgent"), incoming.userAgent},
        {QStringLiteral("contentType"), QString::fromLatin1(incoming.contentType)},
        {QStringLiteral("code"), reply.code},
        {QStringLiteral("status"), status},
        {QStringLiteral("fault"), incoming.fault ? incoming.fault->kindName() : QString()},
    });
    // Called without handlerMutex_ from several workers, so entries may stand in another order
    // than the handlers ran.
    context_.test->log.add(entry);
}

} // namespace storeserver
