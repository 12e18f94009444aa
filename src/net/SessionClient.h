#pragma once
// The session-manager client the callback-style clients stand on: form fields by GET (in the
// query) or POST (form-encoded) to an address under an optional base, the app's user agent,
// no response cache, and JSON decoding of the answer.

#include "src/net/NetError.h"

#include "platform/net/HttpClient.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <functional>

class SessionClient {
public:
    using RequestId = platform::HttpClient::RequestId;
    using Done = std::function<void(const platform::HttpResponse& response)>;
    enum class Method { GET, POST };

    SessionClient(QString baseAddress, platform::RedirectRule redirectRule);
    virtual ~SessionClient() = default;

    // The address, with the base in front of a relative one (the base of the moment when no
    // fixed base was given).
    QString resolve(const QString& address) const;
    // Sends `fields` (text values as they are, others as their text form); `done` runs on
    // the main thread. Any thread.
    RequestId send(Method method, const QString& address, const QVariantMap& fields,
                   Done done) const;

    // The answer's JSON in `reply`; the transport's error, or the HTTP client's error for an
    // answer outside 200..299 (its status as the code) or one that is no JSON (code 12).
    static NetError decodeJSON(const platform::HttpResponse& response, QVariant* reply);
    // A JSON text of `value`; "" when it has none.
    static QString jsonText(const QVariant& value);

protected:
    // The base the address is resolved against; "" for none.
    virtual QString baseAddress() const { return baseAddress_; }

private:
    QString baseAddress_;
    platform::RedirectRule redirectRule_;
};
