#pragma once
// The gateway transport over the HTTP client: prepares one HTTP request from a request
// dictionary, runs it (synchronously or not), reads the reply as JSON, deciphers the results
// of secure functions, decides success by the reply code and reports to its delegate.
// Subclasses compose the URL and the form (QVJsonNetwork). One transport belongs to one
// channel; main thread, or the starting thread for synchronous requests.

#include "src/net/NetError.h"

#include "platform/net/HttpClient.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

class QVNetworkDelegate;

class QVNetwork : public QObject {
public:
    // Keys of the request dictionary.
    static constexpr char kBody[] = "body";
    static constexpr char kSynchronous[] = "synchronous";
    static constexpr char kUrl[] = "url";
    static constexpr char kMethod[] = "method";
    static constexpr char kFunctionId[] = "functionId";
    static constexpr char kIdentifier[] = "identifier";
    static constexpr char kTimeoutSecond[] = "timeoutSecond";
    static constexpr char kHash[] = "hash";
    static constexpr char kRequestHeader[] = "requestHeader";
    static constexpr char kSpecialParams[] = "specialParams";

    // The reply code of a reply that is no JSON object.
    static constexpr char kUndecodableCode[] = "502";
    static constexpr qint64 kDefaultTimeoutSeconds = 60;

    QVNetwork();
    ~QVNetwork() override;

    QVNetworkDelegate* delegate() const { return delegate_; }
    // Not owned; the owner clears it before it goes away.
    void setDelegate(QVNetworkDelegate* delegate) { delegate_ = delegate; }
    const QVariantMap& requestParams() const { return requestParams_; }
    // Keeps the dictionary and prepares the HTTP request at once.
    void setRequestParams(const QVariantMap& params);
    bool requestCache() const { return requestCache_; }
    void setRequestCache(bool requestCache) { requestCache_ = requestCache; }
    // The last reply's "code" as received.
    const QVariant& responseCode() const { return responseCode_; }

    // Runs the prepared request as the dictionary's "synchronous" says.
    void startRequest();
    // Drops the running request without any report of its outcome; tells the delegate.
    void cancel();
    void pause();
    // Answers the prepared request with `reply` without sending it (a request that must not
    // leave), as if the server had: on a later turn, or now for a synchronous one.
    void answerLocally(const QVariantMap& reply);

    // The error of a reply code: the delegate's text, the gateway table's, else 2 "未知错误".
    NetError errorWithCode(const QVariant& code) const;

    virtual QVariantMap specialParams() const { return {}; }
    virtual QString requestURL() const { return {}; }
    virtual QVariantMap requestBody() const { return {}; }
    virtual QString composeRequestBodyStringWithParam(const QVariant& params) const { return {}; }

protected:
    // The listed store functions whose replies go through the app's download cache.
    static bool isCachedFunction(const QString& functionId);
    // The cache key of the request: its URL without the per-launch id.
    virtual QUrl cacheKey() const { return QUrl(requestURL()); }

private:
    void resetRequest();
    void applyCachePolicy(platform::HttpRequest& request) const;
    void handleResponse(const platform::HttpResponse& response);
    void handleData(const QByteArray& data);
    void recordRedirects(const platform::HttpResponse& response) const;
    void fail(const NetError& error);
    bool isSuccess(const QVariant& code) const;

    QVNetworkDelegate* delegate_ = nullptr;
    std::optional<platform::HttpRequest> request_;
    QVariantMap requestParams_;
    QVariant responseCode_;
    bool requestCache_ = false;
    platform::HttpClient::RequestId running_ = 0;
    // Outcomes of an older start or of a cancelled one carry an older number and are dropped.
    quint64 generation_ = 0;
};
