#pragma once
// Asks the gateway to send a login-check code by SMS ("sendSmsMsg"). The outcome reaches the
// delegate with resultDic: "code" and "message" on success; "errCode" (the request error's
// code), "msgCode" (the reply's code) and "message" on failure; each call starts from an
// empty dictionary. Main thread.

#include "net/QVBaseDAO.h"
#include "net/QVHttpRequestDelegate.h"

#include <QtCore/QVariantMap>

#include <memory>

class QVHttpRequest;

class SmsMsgDao : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kFunctionId[] = "sendSmsMsg";
    static constexpr char kPhoneNumParam[] = "phoneNum";
    static constexpr char kCodeKey[] = "code";
    static constexpr char kMessageKey[] = "message";
    static constexpr char kErrCodeKey[] = "errCode";
    static constexpr char kMsgCodeKey[] = "msgCode";

    SmsMsgDao();
    // Cancels the request and drops its delegate.
    ~SmsMsgDao() override;

    void sendSmsMsg(const QString& phoneNumber);

    const QVariantMap& resultDic() const { return resultDic_; }

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> request_;
    QVariantMap resultDic_;
};
