#pragma once
// One call of the community server: a method, a resource path and parameters, sent with the
// caller's identity (the user's pin or the device id) and the device parameters; the reply is
// routed by HTTP status and "code" to the closures. Main thread.

#include "src/net/NetError.h"

#include "platform/net/HttpClient.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class RXRequest;

class RXRequestDelegate {
public:
    virtual ~RXRequestDelegate() = default;
    virtual void onDidNetworkErr(const std::shared_ptr<RXRequest>& request, const NetError& error) {
    }
};

class RXRequest : public std::enable_shared_from_this<RXRequest> {
public:
    enum Method : qint32 { GET = 0, POST = 1, DELETE = 2 };

    using FailBlock = std::function<void(const QString& message, qint64 code)>;
    using DetailedFailsBlock = std::function<void(const QVariantMap& reply)>;
    using CompletionBlock = std::function<void(const QString& reply)>;

    // The key the request is posted under in ZODOdevAPIFailureNotification.
    static constexpr char kClassName[] = "RXRequest";
    static constexpr char kServerErrorText[] = "Server Error";
    static constexpr qint64 kServerErrorCode = 500;
    static constexpr char kConnectionFailureText[] = "A connection failure occurred";
    static constexpr qint64 kConnectionFailureCode = 101;

    static std::shared_ptr<RXRequest> initWithMethod(qint32 method, const QString& resource);
    RXRequest(qint32 method, QString resource);
    ~RXRequest();

    bool isNeedLogin() const { return isNeedLogin_; }
    void setIsNeedLogin(bool needLogin) { isNeedLogin_ = needLogin; }
    bool showErrHUD() const { return showErrHUD_; }
    void setShowErrHUD(bool show) { showErrHUD_ = show; }
    qint32 requestMethod() const { return requestMethod_; }
    // A new method or resource applies from the next start.
    void setRequestMethod(qint32 method) { requestMethod_ = method; }
    const QString& resource() const { return resource_; }
    void setResource(const QString& resource) { resource_ = resource; }
    const QVariant& account() const { return account_; }
    void setAccount(const QVariant& account) { account_ = account; }
    // After start(): the parameters actually sent.
    const QVariantMap& parameters() const { return parameters_; }
    void setParameters(const QVariantMap& parameters) { parameters_ = parameters; }
    double timeoutSeconds() const { return timeoutSeconds_; }
    void setFailBlock(FailBlock block) { failBlock_ = std::move(block); }
    void setDetailedfailsBlock(DetailedFailsBlock block) { detailedfailsBlock_ = std::move(block); }
    void setCompletionBlock(CompletionBlock block) { completionBlock_ = std::move(block); }
    const std::weak_ptr<RXRequestDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<RXRequestDelegate> delegate) { delegate_ = std::move(delegate); }

    // Sends the call; the request keeps itself alive until a handler has run or it is
    // cancelled.
    void start();
    // Stops the running call; no closure is called for it.
    void cancel();
    bool isRunning() const { return asiRequest_ != 0; }

    // The address of a start: base, path, then the pin or the device id.
    QString address() const;

private:
    void handleResponse(const platform::HttpResponse& response);

    bool isNeedLogin_ = false;
    bool showErrHUD_ = true;
    qint32 requestMethod_;
    platform::HttpClient::RequestId asiRequest_ = 0;
    QString resource_;
    QVariant account_;
    QVariantMap parameters_;
    double timeoutSeconds_ = 60;
    FailBlock failBlock_;
    DetailedFailsBlock detailedfailsBlock_;
    CompletionBlock completionBlock_;
    std::weak_ptr<RXRequestDelegate> delegate_;
    std::shared_ptr<RXRequest> keepAlive_;
};

Q_DECLARE_METATYPE(std::shared_ptr<RXRequest>)
