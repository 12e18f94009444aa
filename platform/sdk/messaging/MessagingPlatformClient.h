#pragma once
// The messaging platform's client: the app registers under its identifier with the platform;
// sharing and login go through the platform's app, which cannot exist on this system, so the
// client answers "not installed" and sends nothing. Tests may stand in for the platform's app:
// they make it present, read the authorisation request it was sent and inject its answer,
// which reaches the answer handler as the app's return through its URL would. Main thread only.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace platform {

class MessagingPlatformClient {
public:
    // A login authorisation asked of the platform's app.
    struct AuthRequest {
        QString scope;
        QString state;
        friend bool operator==(const AuthRequest&, const AuthRequest&) = default;
    };

    // The platform app's answer to an authorisation: errCode 0 with the one-time `code`, or a
    // refusal (kErrUserCancel, kErrAuthDenied) with no code. `state` echoes the request's.
    struct AuthResponse {
        int errCode = 0;
        QString code;
        QString state;
        friend bool operator==(const AuthResponse&, const AuthResponse&) = default;
    };
    static constexpr int kErrOk = 0;
    static constexpr int kErrUserCancel = -2;
    static constexpr int kErrAuthDenied = -4;

    using AuthResponseHandler = std::function<void(const AuthResponse&)>;

    static MessagingPlatformClient& shared();

    // Registers the app; answers whether the registration was taken (an empty id is not).
    bool registerApp(const QString& appId);
    // The identifier of the last registration; "" before one.
    QString registeredAppId() const { return appId_; }
    bool isRegistered() const { return !appId_.isEmpty(); }

    // The platform's app is never installed here, unless a test stands in for it.
    bool isAppInstalled() const { return installed_; }
    bool isAppSupportApi() const { return installed_ && supportsApi_; }

    // Asks the platform's app for a login authorisation. Nothing goes out (false) without a
    // registration, without the app and its API, or with an empty scope or state.
    bool sendAuthRequest(const AuthRequest& request);
    // The last request that went out, until an answer or reset() clears it.
    const std::optional<AuthRequest>& pendingAuthRequest() const { return pending_; }

    // Receives every answer; one handler (the session manager); an empty one drops answers.
    void setAuthResponseHandler(AuthResponseHandler handler) { handler_ = std::move(handler); }

    // The app's return from the platform's app: "<appId>://oauth?code=…&state=…". Answers
    // whether the address was the platform's; its answer then goes to the handler.
    bool handleOpenURL(const QUrl& url);

    // ---- Standing in for the platform's app (tests) ----
    void setAppPresence(bool installed, bool supportsApi);
    // Delivers `response` as the platform's app would; false when no request is pending.
    bool injectAuthResponse(const AuthResponse& response);

    // Forgets the registration, the stand-in, the pending request and the handler (tests).
    void reset();

private:
    void deliver(const AuthResponse& response);

    QString appId_;
    bool installed_ = false;
    bool supportsApi_ = false;
    std::optional<AuthRequest> pending_;
    AuthResponseHandler handler_;
};

} // namespace platform
