#pragma once
// Asks the gateway for a logged-in form of a store web address ("loginBridge") and hands the
// address to load back to the caller: the reply's own address, or the requested one with the
// bridge token appended, or the requested one as it was (not logged in). Only addresses on the
// store's own hosts are sent for; a reply's address is taken only when it is on them too.
// One instance for the run; main thread, replies arrive on it.

#include "net/QVHttpRequestDelegate.h"

#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>

class QVHttpRequest;

class QVEMLoginManager : public QVHttpRequestDelegate {
public:
    // (the address to load, whether it is the logged-in form).
    using CallBack = std::function<void(const QString& url, bool success)>;

    static constexpr char kFunctionId[] = "loginBridge";
    static constexpr char kUrlKeyParam[] = "urlKey";
    static constexpr char kDefaultType[] = "ebook-m";
    static constexpr char kCodeKey[] = "code";
    static constexpr char kUrlKey[] = "url";
    static constexpr char kTokenKey[] = "tokenKey";

    static QVEMLoginManager& sharedManager();
    // Cancels every running request and forgets every entry (tests).
    static void resetSharedManager();

    QVEMLoginManager(const QVEMLoginManager&) = delete;
    QVEMLoginManager& operator=(const QVEMLoginManager&) = delete;
    ~QVEMLoginManager() override;

    // Nothing without a callback or an address. An address that is no http(s) address on the
    // store's hosts is answered (address, false) at once. A later request for the same address
    // cancels this one, which then never answers.
    void requestTokenForUrl(const QString& url, const QString& type, CallBack callBack);
    void requestTokenForUrl(const QString& url, CallBack callBack);

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

    // The address the request is stored under; empty when it is none of ours.
    QString urlOfRequest(const QVHttpRequest& request) const;

    const std::map<QString, std::shared_ptr<QVHttpRequest>>& requestInfo() const {
        return requestInfo_;
    }
    const std::map<QString, CallBack>& callbackInfo() const { return callbackInfo_; }

private:
    QVEMLoginManager() = default;
    void answerFailure(const QVHttpRequest& request);
    void cancelAll();

    std::map<QString, std::shared_ptr<QVHttpRequest>> requestInfo_;
    std::map<QString, CallBack> callbackInfo_;
};
