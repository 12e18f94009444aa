#pragma once
// The messaging platform's client: the app registers under its identifier with the platform;
// sharing and login go through the platform's app, which cannot exist on this system, so the
// client answers "not installed" and sends nothing. Tests may stand in for the platform's app:
// they make it present, read the authorisation request it was sent and inject its answer,
// which reaches the answer handler as the app's return through its URL would. The platform's
// app also opens the app's URL with a request (a message sent from the platform to show) or a
// response (to a message the app sent); tests leave one in the client's mailbox, as the
// platform's app leaves it on the shared pasteboard, and open the address that collects it.
// Messages the app sends (shares) reach a stand-in, which keeps them for the test to read.
// Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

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

    // A request of the platform's app: to show a message sent from the platform, whose media
    // object carries extra information (a text) and file data; any other kind the app ignores.
    struct Request {
        enum class Kind { ShowMessage, Other };
        Kind kind = Kind::ShowMessage;
        QString extInfo;
        QByteArray fileData;
        friend bool operator==(const Request&, const Request&) = default;
    };
    // The platform app's answer to a message the app sent (a share), or of another kind.
    struct Response {
        enum class Kind { SendMessage, Other };
        Kind kind = Kind::SendMessage;
        int errCode = kErrOk;
        friend bool operator==(const Response&, const Response&) = default;
    };
    static constexpr int kErrCommon = -1;
    static constexpr int kErrSentFail = -3;

    // Where a sent message goes: a chat with one friend, or the user's timeline (Moments).
    static constexpr qint32 kSceneSession = 0;
    static constexpr qint32 kSceneTimeline = 1;
    // A message the app sends to the platform's app: plain text, or a media message with a
    // title, a description, a thumbnail and one media object (a picture's data or a web page's
    // address), for a scene.
    struct SendMessageRequest {
        bool bText = false;
        QString text;
        QString title;
        QString description;
        QByteArray thumbData;
        QByteArray imageData;
        QString webpageUrl;
        qint32 scene = kSceneSession;
        friend bool operator==(const SendMessageRequest&, const SendMessageRequest&) = default;
    };

    // Receives the requests and responses that arrive through the app's URL.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void onReq(const Request& request) {}
        virtual void onResp(const Response& response) {}
    };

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

    // Hands `request` to the platform's app; the result comes later as a response through the
    // app's URL. Nothing goes out (false) without a registration or without the app.
    bool sendReq(const SendMessageRequest& request);

    // The app's return from the platform's app: "<appId>://oauth?code=…&state=…". Answers
    // whether the address was the platform's; its answer then goes to the handler.
    bool handleOpenURL(const QUrl& url);
    // The same, and the platform app's requests and other responses, which go to `delegate`
    // (none: they are dropped). Answers whether the address was the platform's and carried
    // something.
    bool handleOpenURL(const QUrl& url, Delegate* delegate);

    // ---- Standing in for the platform's app (tests) ----
    void setAppPresence(bool installed, bool supportsApi);
    // Delivers `response` as the platform's app would; false when no request is pending.
    bool injectAuthResponse(const AuthResponse& response);
    // Leaves a request or a response in the mailbox; answers the address the platform's app
    // opens to hand it over (through the application, as another app's link).
    QUrl injectRequest(const Request& request);
    QUrl injectResponse(const Response& response);
    // The messages the stand-in received, oldest first.
    const std::vector<SendMessageRequest>& sentRequests() const { return sent_; }

    // Forgets the registration, the stand-in, the pending request, the mailbox, the messages
    // sent and the handler (tests).
    void reset();

private:
    void deliver(const AuthResponse& response);
    QUrl deliveryAddress(int item) const;

    QString appId_;
    bool installed_ = false;
    bool supportsApi_ = false;
    std::optional<AuthRequest> pending_;
    AuthResponseHandler handler_;
    // What the platform's app left for the app, by the number its address names.
    std::map<int, std::variant<Request, Response>> mailbox_;
    int nextDelivery_ = 1;
    std::vector<SendMessageRequest> sent_;
};

} // namespace platform
