/*
 * Sends API calls as the common device parameters plus a JSON body and turns the reply into a
 * success or failure callback. Plain calls pass through call() and handleReply(), where a code of
 * zero succeeds and another fails. Secure calls encipher the body with the session key held by
 * QVSecurityManager, waiting for one when there is none, and decipher the reply before handing it
 * on. A cipher failure leads to one more wait for a key and one repeat of the call, with `renewed`
 * marking that repeat.
 */
#include "src/net/ZODOdevAPIClient.h"

#include "src/net/QVSecurityManager.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ServerReply.h"

#include "src/util/DES.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/Json.h"

namespace {

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

NetError apiError(qint64 code, const QString& description) {
    return {text(ZODOdevAPIErrorDomain), code, description};
}

QString defaultMessage() {
    return QString::fromUtf8(ServerReply::kDefaultMessage);
}

// The common device parameters plus "body", the JSON text of the caller's parameters.
QVariantMap fieldsWithBody(const QVariant& parameters) {
    QVariantMap fields = ZODOdevUtils::specialParams();
    // An invalid variant means no parameters and leaves the field out; an empty map is valid and
    // is still sent as a body.
    if (parameters.isValid()) {
        fields.insert(text(ZODOdevAPIClient::kBodyKey), SessionClient::jsonText(parameters));
    }
    return fields;
}

} // namespace

ZODOdevAPIClient& ZODOdevAPIClient::defaultClient() {
    // Built on first use and kept until the program ends, which the callbacks of secure calls
    // need, as they capture `this`.
    static ZODOdevAPIClient client;
    return client;
}

ZODOdevAPIClient::ZODOdevAPIClient()
    : SessionClient(QString(), platform::RedirectRule::Deliver) {}

ZODOdevAPIClient::RequestId ZODOdevAPIClient::GET(const QString& functionId,
                                                  const QVariant& parameters, Success success,
                                                  Failure failure) const {
    // The gateway is looked up at each call, so a changed address applies from the next call on.
    return GET(functionId, ServerAddresses::gateway(), parameters, std::move(success),
               std::move(failure));
}

ZODOdevAPIClient::RequestId ZODOdevAPIClient::POST(const QString& functionId,
                                                   const QVariant& parameters, Success success,
                                                   Failure failure) const {
    return POST(functionId, ServerAddresses::gateway(), parameters, std::move(success),
                std::move(failure));
}

ZODOdevAPIClient::RequestId ZODOdevAPIClient::GET(const QString& functionId, const QString& server,
                                                  const QVariant& parameters, Success success,
                                                  Failure failure) const {
    // The parts are joined as they are, so a slash between them has to come from one of them.
    return call(Method::GET, server + functionId, parameters, std::move(success),
                std::move(failure));
}

ZODOdevAPIClient::RequestId ZODOdevAPIClient::POST(const QString& functionId, const QString& server,
                                                   const QVariant& parameters, Success success,
                                                   Failure failure) const {
    return call(Method::POST, server + functionId, parameters, std::move(success),
                std::move(failure));
}

ZODOdevAPIClient::RequestId ZODOdevAPIClient::call(Method method, const QString& address,
                                                   const QVariant& parameters, Success success,
                                                   Failure failure) const {
    // The callback captures no `this`: decodeJSON and handleReply work from their arguments alone.
    // A transport failure passes an empty reply, while a refusal by the server passes the reply
    // itself.
    return send(method, address, fieldsWithBody(parameters),
                [success, failure](const platform::HttpResponse& response) {
                    QVariant reply;
                    const NetError error = decodeJSON(response, &reply);
                    if (!error.isNull()) {
                        if (failure) {
                            failure(error, QVariant());
                        }
                        return;
                    }
                    handleReply(reply, success, failure);
                });
}

void ZODOdevAPIClient::handleReply(const QVariant& reply, const Success& success,
                                   const Failure& failure) {
    const QVariantMap dictionary = reply.toMap();
    const QVariant code = dictionary.value(text(ServerReply::kCodeKey));
    // toMap() gives an empty map for a reply that is no map, so reading the code beforehand does
    // no harm. A missing or empty code fails as kMalformedCode, without a description.
    if (reply.typeId() != QMetaType::QVariantMap || !ServerReply::isNonEmptyText(code)) {
        if (failure) {
            failure(apiError(kMalformedCode, QString()), reply);
        }
        return;
    }
    const qint64 value = ServerReply::intValue(code);
    // Does not return: after the login notice the code is judged like the others, so the caller
    // still gets its callback.
    if (value == ServerReply::kNeedLoginCode) {
        ServerReply::postNeedLogin(reply);
    }
    // A code of "0" goes on to success; "7" fails with error code 7 and the server's message, or
    // the default one when it sent none.
    if (value != 0) {
        if (failure) {
            failure(apiError(value, ServerReply::messageOr(dictionary, defaultMessage())), reply);
        }
        return;
    }
    if (success) {
        success(reply);
    }
}

ZODOdevAPIClient::RequestId ZODOdevAPIClient::SecurePOST(const QString& functionId,
                                                         const QString& server,
                                                         const QVariant& parameters,
                                                         Success success, Failure failure) const {
    const QString address = server + functionId;
    QVSecurityManager& security = QVSecurityManager::sharedManager();
    if (!security.sessionKey().isEmpty()) {
        return SecurePOSTInternal(address, parameters, std::move(success), std::move(failure));
    }
    // The callback's flag is ignored and the key itself looked up again, as the key is what the
    // cipher needs.
    security.waitForSessionKey([this, address, parameters, success, failure](bool) {
        // Without a key nothing enciphered may leave: the call fails as the server would
        // answer an undecipherable one.
        if (QVSecurityManager::sharedManager().sessionKey().isEmpty()) {
            if (failure) {
                failure(apiError(kBrokenCipherCode, defaultMessage()), QVariant());
            }
            return;
        }
        SecurePOSTInternal(address, parameters, success, failure);
    });
    // The request goes out later, if at all, and its id is not handed back: 0 means the caller has
    // no id to work with.
    return 0;
}

ZODOdevAPIClient::RequestId ZODOdevAPIClient::SecurePOSTInternal(const QString& address,
                                                                 const QVariant& parameters,
                                                                 Success success, Failure failure,
                                                                 bool renewed) const {
    // Read at each attempt and not passed in, so a repeat after renew() uses the key held by then.
    const QString key = QVSecurityManager::sharedManager().sessionKey();
    const DESResult body = key.isEmpty() ? DESResult::notText()
                                         : DES::doCipher(jsonText(parameters), key, DES::kEncrypt);
    if (!body.ok()) {
        // The key went away (a negotiation began) or the cipher failed: never send the body
        // in clear or a status name in its place.
        const NetError error = apiError(kBrokenCipherCode, defaultMessage());
        // A repeat that fails here ends the call; a first attempt hands its error to renew(),
        // which reports it if no key is obtained.
        if (renewed) {
            if (failure) {
                failure(error, QVariant());
            }
        } else {
            renew(address, parameters, error, {}, success, failure);
        }
        return 0;
    }
    QVariantMap fields = ZODOdevUtils::specialParams();
    // The text may be dereferenced because ok() was checked above.
    fields.insert(text(kBodyKey), *body.text());
    // The callback keeps the parameters in their original form, so that a repeat can encipher them
    // anew.
    return send(Method::POST, address, fields,
                [this, address, parameters, success, failure,
                 renewed](const platform::HttpResponse& response) {
                    handleSecureReply(address, parameters, response, success, failure, renewed);
                });
}

// Replaces the enciphered member by the members found inside it: a code "0" beside a text that
// deciphers to {"a": 1} becomes code "0" and a = 1. A reply without that member comes back
// unchanged and is not broken; on failure the member stays in the copy.
QVariantMap ZODOdevAPIClient::decipheredCopy(const QVariant& reply, bool* broken) {
    *broken = false;
    QVariantMap copy = reply.toMap();
    const QVariant enciphered = copy.value(text(kEncryptResultKey));
    if (!ServerReply::isNonEmptyText(enciphered)) {
        return copy;
    }
    const DESResult deciphered = DES::doCipher(
        enciphered.toString(), QVSecurityManager::sharedManager().sessionKey(), DES::kDecrypt);
    // When deciphering gave no text an empty string is parsed, so that the single test below
    // covers both failures.
    const platform::JsonResult<QVariantMap> decoded =
        platform::Json::parseObject(deciphered.text().value_or(QString()).toUtf8());
    if (!deciphered.ok() || !decoded.ok()) {
        *broken = true;
        return copy;
    }
    copy.remove(text(kEncryptResultKey));
    // A deciphered member replaces an outer one of the same name.
    copy.insert(decoded.value);
    return copy;
}

void ZODOdevAPIClient::handleSecureReply(const QString& address, const QVariant& parameters,
                                         const platform::HttpResponse& response,
                                         const Success& success, const Failure& failure,
                                         bool renewed) const {
    QVariant reply;
    const NetError transportError = decodeJSON(response, &reply);
    if (!transportError.isNull()) {
        if (failure) {
            failure(transportError, QVariant());
        }
        return;
    }
    bool broken = false;
    const QVariantMap copy = decipheredCopy(reply, &broken);
    NetError atHand;
    bool succeeded = false;
    // Judges the outer reply, not the deciphered copy, and posts the login notice if due. The
    // local callbacks may capture by reference because handleReply calls them before it returns.
    handleReply(
        reply, [&](const QVariant&) { succeeded = true; },
        [&](const NetError& error, const QVariant&) { atHand = error; });
    if (succeeded) {
        if (success) {
            success(copy);
        }
        return;
    }
    const QVariantMap dictionary = reply.toMap();
    const QVariant code = dictionary.value(text(ServerReply::kCodeKey));
    NetError error;
    // A failed decipherment outranks the server's own code. Otherwise that code is used, and
    // atHand supplies kMalformedCode when the reply has none.
    if (broken) {
        error = apiError(kBrokenCipherCode, defaultMessage());
    } else {
        error = apiError(code.isValid() ? ServerReply::intValue(code) : atHand.code,
                         ServerReply::messageOr(dictionary, defaultMessage()));
    }
    // Reached both when the reply could not be deciphered and when the server itself answered with
    // this code. The `renewed` test keeps a lasting failure from looping.
    if (error.code == kBrokenCipherCode && !renewed) {
        renew(address, parameters, error, copy, success, failure);
        return;
    }
    if (failure) {
        failure(error, copy);
    }
}

// Waits for a key and repeats the whole call with `renewed` set, so a second cipher failure goes
// to the caller. If no key is obtained, the caller gets the error and reply of the first attempt.
void ZODOdevAPIClient::renew(const QString& address, const QVariant& parameters,
                             const NetError& error, const QVariantMap& reply,
                             const Success& success, const Failure& failure) const {
    QVSecurityManager::sharedManager().waitForSessionKey(
        [this, address, parameters, error, reply, success, failure](bool obtained) {
            if (!obtained) {
                if (failure) {
                    failure(error, reply);
                }
                return;
            }
            SecurePOSTInternal(address, parameters, success, failure, true);
        });
}
