#pragma once
// The messaging platform's client: the app registers under its identifier with the platform;
// sharing and login go through the platform's app, which cannot exist on this system, so the
// client answers "not installed" and sends nothing. Main thread only.

#include <QtCore/QString>

namespace platform {

class MessagingPlatformClient {
public:
    static MessagingPlatformClient& shared();

    // Registers the app; answers whether the registration was taken (an empty id is not).
    bool registerApp(const QString& appId);
    // The identifier of the last registration; "" before one.
    QString registeredAppId() const { return appId_; }
    bool isRegistered() const { return !appId_.isEmpty(); }

    // The platform's app is never installed here.
    bool isAppInstalled() const { return false; }
    bool isAppSupportApi() const { return false; }

    // Forgets the registration (tests).
    void reset() { appId_.clear(); }

private:
    QString appId_;
};

} // namespace platform
