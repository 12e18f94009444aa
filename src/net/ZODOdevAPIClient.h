#pragma once
// The shared callback-style client of the gateway: functions by GET or POST with the common
// device parameters and the parameters as JSON text in "body", and the enciphered POST, whose
// body and result travel under the session key and which renews the key once on code 8.
// Calls may start on any thread; closures run on the main thread.

#include "src/net/SessionClient.h"

class ZODOdevAPIClient : public SessionClient {
public:
    // `reply`: the reply dictionary (the deciphered copy for an enciphered call).
    using Success = std::function<void(const QVariant& reply)>;
    // `reply`: nothing for a transport failure.
    using Failure = std::function<void(const NetError& error, const QVariant& reply)>;

    static constexpr char kBodyKey[] = "body";
    static constexpr char kEncryptResultKey[] = "encryptResult";
    static constexpr qint64 kMalformedCode = -1;
    static constexpr qint64 kBrokenCipherCode = 8;

    static ZODOdevAPIClient& defaultClient();
    static ZODOdevAPIClient& manager() { return defaultClient(); }

    // On the general gateway. `parameters`: invalid for none.
    RequestId GET(const QString& functionId, const QVariant& parameters, Success success,
                  Failure failure) const;
    RequestId POST(const QString& functionId, const QVariant& parameters, Success success,
                   Failure failure) const;
    // On the gateway base `server` (the function id alone when it is "").
    RequestId GET(const QString& functionId, const QString& server, const QVariant& parameters,
                  Success success, Failure failure) const;
    RequestId POST(const QString& functionId, const QString& server, const QVariant& parameters,
                   Success success, Failure failure) const;
    // Enciphered; 0 when it waits for a session key first.
    RequestId SecurePOST(const QString& functionId, const QString& server,
                         const QVariant& parameters, Success success, Failure failure) const;
    // The enciphered POST to a full address; after a renewal (`renewed`) a second code 8
    // goes to `failure`.
    RequestId SecurePOSTInternal(const QString& address, const QVariant& parameters,
                                 Success success, Failure failure, bool renewed = false) const;

    // The API client's reading of a reply: success for code "0", else an error of
    // ZODOdevAPIErrorDomain (code 3 posts QVMsgUserNeedLogin first).
    static void handleReply(const QVariant& reply, const Success& success, const Failure& failure);
    // The reply with "encryptResult" deciphered into it; `broken` when it did not decipher to
    // a dictionary.
    static QVariantMap decipheredCopy(const QVariant& reply, bool* broken);

private:
    ZODOdevAPIClient();
    RequestId call(Method method, const QString& address, const QVariant& parameters,
                   Success success, Failure failure) const;
    void handleSecureReply(const QString& address, const QVariant& parameters,
                           const platform::HttpResponse& response, const Success& success,
                           const Failure& failure, bool renewed) const;
    void renew(const QString& address, const QVariant& parameters, const NetError& error,
               const QVariantMap& reply, const Success& success, const Failure& failure) const;
};
