#pragma once
// Asks the gateway whether a mobile number already has an account ("checkPhoneNumber"). The
// outcome reaches the delegate with resultDic: "code" (the reply's) and "isExist" ("1" or "0")
// on success, "code" (the error's code in decimal) on failure; each call starts from an empty
// dictionary. No screen starts it yet. Main thread.

#include "net/QVBaseDAO.h"
#include "net/QVHttpRequestDelegate.h"

#include <QtCore/QVariantMap>

#include <memory>

class QVHttpRequest;

class CheckPhoneNumberDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kFunctionId[] = "checkPhoneNumber";
    static constexpr char kPhoneNumberParam[] = "phoneNumber";
    static constexpr char kCodeKey[] = "code";
    static constexpr char kIsExistKey[] = "isExist";

    CheckPhoneNumberDAO();
    // Cancels the request and drops its delegate.
    ~CheckPhoneNumberDAO() override;

    void checkPhoneNumber(const QString& phoneNumber);

    const QVariantMap& resultDic() const { return resultDic_; }

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> request_;
    QVariantMap resultDic_;
};
