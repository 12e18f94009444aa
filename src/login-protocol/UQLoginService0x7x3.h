#pragma once
// Telling the login service that this app scanned a QR-code login (7/3).

#include "src/login-protocol/UQLoginServiceBase.h"

#include <QtCore/QString>

class UQLoginService0x7x3 : public UQLoginServiceBase {
public:
    using UQLoginServiceBase::UQLoginServiceBase;

    void serviceWithService(const std::shared_ptr<UQLoginClientService>& service) override;
    void encodeTLVS(UQLoginTLVEncoder& encoder) const override;

    // Answers that come with tips of their own; any other failure gets none and type 3.
    static constexpr qint32 kExpiredStatus = 54;
    static constexpr qint32 kUsedStatus = 55;
    static constexpr quint8 kPlainType = 3;

protected:
    // Where the answers go: the scanned-code delegate here.
    virtual void notifySuccess(const std::shared_ptr<UQLoginClientService>& client,
                               const UQLoginResponseInfo& reply) const;
    virtual void notifyFailed(const std::shared_ptr<UQLoginClientService>& client, qint32 status,
                              const QString& message, const QString& tips, quint8 type) const;
    virtual void notifyError(const std::shared_ptr<UQLoginClientService>& client,
                             const NetError& error) const;

    void onReply(const std::shared_ptr<UQLoginClientService>& client,
                 const UQLoginResponseInfo& reply) override;
    void onFailure(const std::shared_ptr<UQLoginClientService>& client,
                   const NetError& error) override;
};
