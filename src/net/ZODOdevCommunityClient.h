#pragma once
// The shared callback-style client of the community server: resource paths under the
// community base, with the user's account name (or the device id) and the device parameters.
// Calls may start on any thread; closures run on the main thread.

#include "src/net/SessionClient.h"

class ZODOdevCommunityClient : public SessionClient {
public:
    using Success = std::function<void(const QVariant& reply)>;
    // `reply`: nothing for a transport failure.
    using Failure = std::function<void(const NetError& error, const QVariant& reply)>;

    static constexpr char kUserNameKey[] = "qv_user_name";
    static constexpr char kDeviceIdKey[] = "device_id";
    // The user information key under which a failed call's task (its request id) is posted.
    static constexpr char kTaskClassName[] = "HttpClientTask";

    static ZODOdevCommunityClient& defaultClient();
    static ZODOdevCommunityClient& manager() { return defaultClient(); }

    RequestId GET(const QString& path, const QVariantMap& parameters, Success success,
                  Failure failure) const;
    RequestId POST(const QString& path, const QVariantMap& parameters, Success success,
                   Failure failure) const;

    // The device parameters, then the user's pin or the device id, then `parameters`.
    static QVariantMap identifiedParameters(const QVariantMap& parameters);

protected:
    QString baseAddress() const override;

private:
    ZODOdevCommunityClient();
    RequestId call(Method method, const QString& path, const QVariantMap& parameters,
                   Success success, Failure failure) const;
};
