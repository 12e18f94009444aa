#pragma once
// The descriptor of one gateway call: function id, parameters, base address, method, how the
// reply codes read, the filters that act on failures, and the caller's own context.

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <memory>
#include <vector>

class QVFilter;

class QVRequestSetupModel {
public:
    static constexpr char kPOST[] = "POST";
    static constexpr char kGET[] = "GET";

    // A new descriptor with the defaults.
    static std::shared_ptr<QVRequestSetupModel> model();
    QVRequestSetupModel();

    const QString& identifier() const { return identifier_; }
    void setIdentifier(const QString& identifier) { identifier_ = identifier; }
    const QString& url() const { return url_; }
    void setUrl(const QString& url) { url_ = url; }
    const QString& functionId() const { return functionId_; }
    // Also sets functionType from the security manager's answer for the id.
    void setFunctionId(const QString& functionId);
    const QString& resultKey() const { return resultKey_; }
    void setResultKey(const QString& resultKey) { resultKey_ = resultKey; }
    const QString& className() const { return className_; }
    void setClassName(const QString& className) { className_ = className; }
    // "POST" or "GET"; a null text reads as "GET".
    const QString& requestMethod() const { return requestMethod_; }
    void setRequestMethod(const QString& method) { requestMethod_ = method; }
    // 0: not sent; 1: plain body (enciphered for the secure ids); 3: with "hash"; 4: enciphered.
    qint32 functionType() const { return functionType_; }
    void setFunctionType(qint32 type) { functionType_ = type; }
    bool isSynchronous() const { return synchronous_; }
    void setSynchronous(bool synchronous) { synchronous_ = synchronous; }
    // A map or a list goes as JSON text, a text as it is, anything else as "".
    const QVariant& params() const { return params_; }
    void setParams(const QVariant& params) { params_ = params; }
    bool showDailog() const { return showDailog_; }
    void setShowDailog(bool show) { showDailog_ = show; }
    bool canCancel() const { return canCancel_; }
    void setCanCancel(bool canCancel) { canCancel_ = canCancel; }
    void waitDailog(bool show, bool canCancel);
    QObject* activity() const { return activity_.data(); }
    void setActivity(QObject* activity) { activity_ = activity; }
    // Extra HTTP header fields.
    const QMap<QString, QString>& requestHeader() const { return requestHeader_; }
    void setRequestHeader(const QMap<QString, QString>& header) { requestHeader_ = header; }
    qint64 retryCount() const { return retryCount_; }
    void setRetryCount(qint64 count) { retryCount_ = count; }
    const QVariantMap& userInfo() const { return userInfo_; }
    void setUserInfo(const QVariantMap& userInfo) { userInfo_ = userInfo; }
    const QList<qint64>& successCodes() const { return successCodes_; }
    void setSuccessCodes(const QList<qint64>& codes) { successCodes_ = codes; }
    // The caller's texts for reply codes, before the gateway's table.
    const QMap<qint64, QString>& errorCodes() const { return errorCodes_; }
    void setErrorCodes(const QMap<qint64, QString>& codes) { errorCodes_ = codes; }
    const std::vector<std::shared_ptr<QVFilter>>& errorFilters() const { return errorFilters_; }
    void setErrorFilters(std::vector<std::shared_ptr<QVFilter>> filters) {
        errorFilters_ = std::move(filters);
    }
    // Seconds; -1 leaves the transport's 60 s. The setter takes values above 60 as 60, and 0
    // or less as the default (a zero time-out would fail every request at once).
    qint64 timeoutSecond() const { return timeoutSecond_; }
    void setTimeoutSecond(qint64 seconds);
    bool isOnlyRequestOnce() const { return isOnlyRequestOnce_; }
    void setIsOnlyRequestOnce(bool once) { isOnlyRequestOnce_ = once; }
    bool specialParams() const { return specialParams_; }
    void setSpecialParams(bool special) { specialParams_ = special; }

private:
    QString identifier_;
    QString url_;
    QString functionId_;
    QString resultKey_;
    QString className_;
    QString requestMethod_;
    qint32 functionType_ = 1;
    bool synchronous_ = false;
    QVariant params_;
    bool showDailog_ = false;
    bool canCancel_ = false;
    QPointer<QObject> activity_;
    QMap<QString, QString> requestHeader_;
    qint64 retryCount_ = 1;
    QVariantMap userInfo_;
    QList<qint64> successCodes_{0};
    QMap<qint64, QString> errorCodes_;
    std::vector<std::shared_ptr<QVFilter>> errorFilters_;
    qint64 timeoutSecond_ = -1;
    bool isOnlyRequestOnce_ = false;
    bool specialParams_ = false;
};
