/*
 * Answers the raw HTTP requests of the login and report endpoints, and registers their routes,
 * tables and seed account. A login body is opened in stages (Base64, key, cipher, frames, typed
 * request), and the stage that fails sets the problem that is logged. A request that reads becomes
 * a LoginCall, which is answered by a queued test reply or by the command groups, reshaped if a
 * test asked for it, and enciphered under the key it came with. Reports skip the cipher and the
 * command groups: they are parsed, logged and answered with a plain LoginReply.
 */
#include "tools/store-server/LoginService.h"

#include "tools/store-server/Areas.h"
#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/LoginCall.h"
#include "tools/store-server/LoginCaptchas.h"
#include "tools/store-server/LoginCipher.h"
#include "tools/store-server/LoginMessageCodes.h"
#include "tools/store-server/LoginPlatformCodes.h"
#include "tools/store-server/LoginQrCodes.h"
#include "tools/store-server/LoginReplyQueue.h"
#include "tools/store-server/LoginStatus.h"
#include "tools/store-server/LoginTickets.h"
#include "tools/store-server/LoginTokens.h"
#include "tools/store-server/ServerContext.h"

#include <QtCore/QVariantList>

namespace storeserver {

namespace {

constexpr char kBadRequestText[] = "bad request";
// Any nonzero mask makes the sent seq differ from the request's: seq 1 becomes 0x5A5A5A5B.
constexpr qint32 kOtherSeqMask = 0x5A5A5A5A;
constexpr qint16 kClientDescriptionType = 0x8;
constexpr qint16 kAppIdType = 22;
// The size of the layout readClient reads when its texts are empty: two int16 and one int32 take 8
// bytes, and the counts of its nine texts take two each, 8 + 18 = 26.
constexpr int kEmptyClientDescription = 26;

RawReply badRequest(QVariantMap log = {}) {
    RawReply reply;
    reply.httpStatus = 400;
    reply.content = kBadRequestText;
    reply.log = std::move(log);
    return reply;
}

// Whitespace around the text, such as a final newline, is allowed. Any other stray character fails
// the decoding, where Qt's default would skip it.
std::optional<QByteArray> decodeBase64(const QByteArray& text) {
    auto decoded = QByteArray::fromBase64Encoding(
        text.trimmed(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return std::move(decoded.decoded);
}

// The header of a message whose fields do not read, so its refusal still carries its seq.
LoginHeader headerOf(const QByteArray& plain) {
    // Parsing just the first kSize bytes reads them as a message without fields, so broken fields
    // further on do not matter. Shorter input leaves the default header.
    LoginHeader header;
    if (plain.size() >= LoginHeader::kSize) {
        if (const auto message = LoginMessage::parse(plain.first(LoginHeader::kSize))) {
            header = message->header;
        }
    }
    // Set here so that values the client sent in these two places are not carried into the
    // refusal.
    header.status = 0;
    header.version = LoginHeader::kVersion;
    return header;
}

QString commandName(const LoginHeader& header) {
    return QStringLiteral("%1/%2").arg(header.mainCmd).arg(header.subCmd);
}

QVariantList typeList(const std::vector<qint16>& types) {
    QVariantList list;
    for (const qint16 type : types) {
        list.append(int(type));
    }
    return list;
}

// The groups are asked in turn, and one that returns nothing passes the call on. A command listed
// in the request rules but answered by no group ends in the bad-request failure.
LoginReply answerCommand(const LoginCall& call) {
    if (auto reply = logincommands::answerLoginGroup(call)) {
        return *reply;
    }
    if (auto reply = logincommands::answerPhoneGroup(call)) {
        return *reply;
    }
    if (auto reply = logincommands::answerPlatformGroup(call)) {
        return *reply;
    }
    return logincommands::failure(loginstatus::kBadRequest, loginmessage::kBadRequest,
                                  QStringLiteral("command"));
}

// The reply's message with the shape a test asked for laid over it.
std::optional<QByteArray> shapedMessage(const LoginReply& reply, LoginHeader header,
                                        LoginReplyShape shape) {
    // `reply` stays as it was, since only this copy gains fields; `header` is already a copy.
    LoginReply shaped = reply;
    switch (shape) {
    case LoginReplyShape::OtherSeq:
        header.seq ^= kOtherSeqMask;
        break;
    case LoginReplyShape::RequestField:
        shaped.addRaw(kClientDescriptionType, QByteArray(kEmptyClientDescription, '\0'));
        break;
    case LoginReplyShape::Type22:
        shaped.addRaw(kAppIdType, QByteArray(2, '\0'));
        break;
    // PastEnd is applied to the encoded bytes below, while Empty and Http500 are handled by
    // answerLogin.
    default:
        break;
    }
    auto message = shaped.encode(header);
    if (message && shape == LoginReplyShape::PastEnd) {
        // A field whose length word promises ten bytes where two follow.
        message->append(QByteArray::fromHex("0010000a6162"));
    }
    return message;
}

RawReply enciphered(const std::optional<QByteArray>& message, const QByteArray& key,
                    QVariantMap log) {
    // A reply that could not be encoded and one that could not be enciphered end alike, as HTTP
    // 500 with the log kept.
    const auto cipher = message ? LoginCipher::encipher(*message, key) : std::nullopt;
    if (!cipher) {
        RawReply reply = badRequest(std::move(log));
        reply.httpStatus = 500;
        return reply;
    }
    RawReply reply;
    reply.content = cipher->toBase64();
    reply.log = std::move(log);
    return reply;
}

QString originOf(const RawRequest& request) {
    return request.scheme + QStringLiteral("://") + QString::fromLatin1(request.host);
}

RawReply answerLogin(const RawRequest& raw, ServerContext& context) {
    const auto body = decodeBase64(raw.content);
    // The size is tested first because first() needs that many bytes.
    if (!body || body->size() < LoginCipher::kKeyLength ||
        !LoginCipher::isKey(body->first(LoginCipher::kKeyLength))) {
        return badRequest({{QStringLiteral("problem"), QStringLiteral("key")}});
    }
    const QByteArray key = body->first(LoginCipher::kKeyLength);
    const auto plain = LoginCipher::decipher(body->sliced(LoginCipher::kKeyLength), key);
    const auto message = plain ? LoginMessage::parse(*plain) : std::nullopt;
    // Stands if deciphering fails. It becomes "frames" if the plain text does not parse, and
    // LoginRequest::parse replaces it with its own reason if the request is refused.
    QString problem = QStringLiteral("cipher");
    if (plain && !message) {
        problem = QStringLiteral("frames");
    }
    const auto request =
        message ? LoginRequest::parse(*message, LoginEndpoint::Login, problem) : std::nullopt;
    if (!request) {
        // When deciphering failed there are no plain bytes, so the refusal goes out under a
        // default header.
        const LoginHeader header = headerOf(plain.value_or(QByteArray()));
        const LoginReply refusal =
            logincommands::failure(loginstatus::kBadRequest, loginmessage::kBadRequest, problem);
        return enciphered(refusal.encode(header), key,
                          {{QStringLiteral("command"), commandName(header)},
                           {QStringLiteral("replyStatus"), loginstatus::kBadRequest},
                           {QStringLiteral("problem"), problem}});
    }

    const LoginCall call{*request, context, originOf(raw)};
    std::optional<QueuedLoginReply> queued;
    // Asked only once the request has parsed, so a refused one does not use up a queued reply.
    if (context.test) {
        queued = LoginReplyQueue::take(call);
    }
    // A queued entry that holds only a shape has no reply, so the command still runs; one with a
    // reply keeps the command from running at all.
    const LoginReply reply = queued && queued->reply ? *queued->reply : answerCommand(call);
    const LoginReplyShape shape = queued ? queued->shape : LoginReplyShape::Normal;
    QVariantMap log{{QStringLiteral("command"), commandName(request->header)},
                    {QStringLiteral("fields"), typeList(request->types)},
                    {QStringLiteral("replyStatus"), reply.status()},
                    {QStringLiteral("queued"), queued.has_value()}};
    // Comes after the command has answered, so what it changed in the store stays changed although
    // the client gets no body.
    if (shape == LoginReplyShape::Empty) {
        RawReply empty;
        empty.log = log;
        return empty;
    }
    RawReply answer = enciphered(shapedMessage(reply, request->header, shape), key, log);
    // The body stays the valid enciphered reply and only the HTTP status changes. An answer that
    // already failed keeps its own status.
    if (shape == LoginReplyShape::Http500 && answer.httpStatus == 200) {
        answer.httpStatus = 500;
    }
    return answer;
}

RawReply answerReport(const RawRequest& raw, LoginEndpoint endpoint) {
    const auto bytes = decodeBase64(raw.content);
    const auto message = bytes ? LoginMessage::parse(*bytes) : std::nullopt;
    // Covers both bad Base64 and a message that does not parse; LoginRequest::parse replaces it
    // with a closer reason. A refusal is HTTP 400 in plain text, as no key is involved.
    QString problem = QStringLiteral("frames");
    const auto request = message ? LoginRequest::parse(*message, endpoint, problem) : std::nullopt;
    if (!request) {
        return badRequest({{QStringLiteral("problem"), problem}});
    }
    QVariantMap log{{QStringLiteral("command"), commandName(request->header)},
                    {QStringLiteral("fields"), typeList(request->types)},
                    {QStringLiteral("replyStatus"), loginstatus::kSuccess}};
    // Each report fills different members of the request, so only those that were read are logged.
    if (endpoint == LoginEndpoint::LoginReport) {
        log.insert(QStringLiteral("replyCode"), request->replyCode);
        log.insert(QStringLiteral("elapsedTime"), request->elapsedTime);
    } else {
        log.insert(QStringLiteral("reportType"), request->reportType);
    }
    RawReply reply;
    reply.content = LoginReply().encode(request->header).value_or(QByteArray()).toBase64();
    reply.log = log;
    return reply;
}

// False tells the registry that the account could not be added.
bool seedAccount(ServerContext& context) {
    return LoginAccounts::add(context.store, QString::fromLatin1(LoginService::kSeedAccount),
                              QString::fromLatin1(LoginService::kSeedPassword),
                              QString::fromLatin1(LoginService::kSeedPhone))
        .has_value();
}

} // namespace

RawReply LoginService::answer(const RawRequest& request, ServerContext& context,
                              LoginEndpoint endpoint) {
    if (endpoint == LoginEndpoint::Login) {
        return answerLogin(request, context);
    }
    return answerReport(request, endpoint);
}

void registerLoginServiceApi(ApiRegistry& registry) {
    LoginAccounts::registerTables(registry);
    LoginTickets::registerTables(registry);
    LoginCaptchas::registerTables(registry);
    LoginTokens::registerTables(registry);
    LoginReplyQueue::registerTables(registry);
    LoginMessageCodes::registerTables(registry);
    LoginPlatformCodes::registerTables(registry);
    LoginQrCodes::registerTables(registry);
    registry.addSeed(seedAccount);
    // Returns a handler that holds its endpoint by value, since the parameter is gone by the time
    // a request arrives.
    const auto route = [](LoginEndpoint endpoint) {
        return [endpoint](const RawRequest& request, ServerContext& context) {
            return LoginService::answer(request, context, endpoint);
        };
    };
    registry.addRawRoute(QString::fromLatin1(LoginService::kLoginPath),
                         route(LoginEndpoint::Login));
    registry.addRawRoute(QString::fromLatin1(LoginService::kLoginReportPath),
                         route(LoginEndpoint::LoginReport));
    registry.addRawRoute(QString::fromLatin1(LoginService::kOnlineReportPath),
                         route(LoginEndpoint::OnlineReport));
}

} // namespace storeserver
