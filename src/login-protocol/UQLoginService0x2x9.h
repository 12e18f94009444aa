#pragma once
// The jump token that opens a web page of the login service logged in (2/9).

#include "src/login-protocol/UQLoginServiceBase.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class UQLoginService0x2x9 : public UQLoginServiceBase {
public:
    using UQLoginServiceBase::UQLoginServiceBase;

    void serviceWithService(const std::shared_ptr<UQLoginClientService>& service) override;
    void encodeTLVS(UQLoginTLVEncoder& encoder) const override;

    // The jump token: the pin, the app id and the server's token, each with its length, in the
    // URL-safe Base64 form without "=".
    static QString makeJumpToken(const QString& pin, qint16 appID, const QByteArray& token);

protected:
    void onReply(const std::shared_ptr<UQLoginClientService>& client,
                 const UQLoginResponseInfo& reply) override;
    void onFailure(const std::shared_ptr<UQLoginClientService>& client,
                   const NetError& error) override;
};
