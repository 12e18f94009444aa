/*
 * Talks to the community server and sorts its answers into success and failure. GET and POST both
 * pass through call(), which adds the identity and device fields, sends, and decodes the answer as
 * JSON. An answer that can't be read is announced through a notification before the failure
 * closure runs, while a readable one is judged by its code. The only state shared between sending
 * and answering is the request id, kept in a small heap cell that the closure owns too.
 */
#include "src/net/ZODOdevCommunityClient.h"

#include "src/net/ServerAddresses.h"
#include "src/net/ServerReply.h"

#include "src/data/UserPinProvider.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/NotificationCenter.h"

#include <memory>

// Built on the first call and kept for the rest of the process. The language runs the
// initialisation once even when several threads make the first call together.
ZODOdevCommunityClient& ZODOdevCommunityClient::defaultClient() {
    static ZODOdevCommunityClient client;
    return client;
}

ZODOdevCommunityClient::ZODOdevCommunityClient()
    : SessionClient(QString(), platform::RedirectRule::Deliver) {}

// Asks ServerAddresses on each call instead of keeping a copy in the client, which lives as long
// as the process.
QString ZODOdevCommunityClient::baseAddress() const {
    return ServerAddresses::community();
}

QVariantMap ZODOdevCommunityClient::identifiedParameters(const QVariantMap& parameters) {
    QVariantMap fields = ZODOdevUtils::specialParams();
    // The pin goes as it is: the form and query encoding escapes it, once.
    if (UserPinProvider::loggedIn()) {
        fields.insert(QString::fromLatin1(kUserNameKey), UserPinProvider::current());
    } else {
        fields.insert(QString::fromLatin1(kDeviceIdKey), ZODOdevUtils::uuid());
    }
    // Goes in last because inserting a map replaces the values of keys already there: a caller
    // that passes its own "qv_user_name" or device field overrides the one set above.
    fields.insert(parameters);
    return fields;
}

ZODOdevCommunityClient::RequestId ZODOdevCommunityClient::GET(const QString& path,
                                                              const QVariantMap& parameters,
                                                              Success success,
                                                              Failure failure) const {
    return call(Method::GET, path, parameters, std::move(success), std::move(failure));
}

ZODOdevCommunityClient::RequestId ZODOdevCommunityClient::POST(const QString& path,
                                                               const QVariantMap& parameters,
                                                               Success success,
                                                               Failure failure) const {
    return call(Method::POST, path, parameters, std::move(success), std::move(failure));
}

// The closure is handed to send() before the id exists, so it captures the shared cell and reads
// the id when the answer comes. Capturing the number itself would put 0 into every failure
// notification.
ZODOdevCommunityClient::RequestId ZODOdevCommunityClient::call(Method method, const QString& path,
                                                               const QVariantMap& parameters,
                                                               Success success,
                                                               Failure failure) const {
    // The id is known only once send() returns; the answer never comes before that.
    const auto task = std::make_shared<RequestId>(0);
    *task = send(
        method, path, identifiedParameters(parameters),
        [task, success, failure](const platform::HttpResponse& response) {
            QVariant reply;
            const NetError error = decodeJSON(response, &reply);
            if (!error.isNull()) {
                // Posted only when decodeJSON reports an error. A readable reply with a code other
                // than 0 doesn't come through here and reaches the failure closure alone.
                platform::NotificationCenter::defaultCenter().post(
                    QString::fromLatin1(ZODOdevAPIFailureNotification), {},
                    {{QString::fromLatin1(kTaskClassName), qulonglong(*task)},
                     {QString::fromLatin1(ServerReply::kErrorKey), QVariant::fromValue(error)}});
                if (failure) {
                    failure(error, QVariant());
                }
                return;
            }
            const QVariantMap dictionary = reply.toMap();
            const QString codeKey = QString::fromLatin1(ServerReply::kCodeKey);
            // A reply that is no dictionary, or one without a code, counts as code 0. A bare JSON
            // list therefore goes to `success` unchanged.
            const qint64 code =
                reply.typeId() == QMetaType::QVariantMap && dictionary.contains(codeKey)
                    ? ServerReply::intValue(dictionary.value(codeKey))
                    : 0;
            if (code == 0) {
                if (success) {
                    success(reply);
                }
                return;
            }
            // The login notice comes on top of the failure, not in its place: the closure below
            // still runs with the same code and the full reply.
            if (code == ServerReply::kNeedLoginCode) {
                ServerReply::postNeedLogin(reply);
            }
            if (failure) {
                failure({QString::fromLatin1(ZODOdevAPIErrorDomain), code,
                         ServerReply::messageOr(dictionary,
                                                QString::fromUtf8(ServerReply::kDefaultMessage))},
                        reply);
            }
        });
    return *task;
}
