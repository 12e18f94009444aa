/*
 * Separates judging a captcha refresh from reporting it. The private flow lives in onReply and
 * onFailure, which call the virtual notify methods, so a derived class can serve another delegate
 * by overriding those alone.
 */
#pragma once
// A new captcha picture for the login (2/7).

#include "src/login-protocol/UQLoginServiceBase.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class UQLoginService0x2x7 : public UQLoginServiceBase {
public:
    using UQLoginServiceBase::UQLoginServiceBase;

    void serviceWithService(const std::shared_ptr<UQLoginClientService>& service) override;
    void encodeTLVS(UQLoginTLVEncoder& encoder) const override;

protected:
    // Where the answers go: the login's captcha delegate here.
    virtual void notifySuccess(const std::shared_ptr<UQLoginClientService>& client,
                               const QString& encryptKey, const QByteArray& picData) const;
    // Reached for status 17 and 18 alike, so an override cannot tell which of them came.
    virtual void notifyTooFast(const std::shared_ptr<UQLoginClientService>& client,
                               const QString& message) const;
    // The status here is neither 0, 17 nor 18, since onReply handles those itself.
    virtual void notifyFailed(const std::shared_ptr<UQLoginClientService>& client, qint32 status,
                              const QString& message) const;
    // Comes from onFailure, so there is no server status or message to pass on.
    virtual void notifyError(const std::shared_ptr<UQLoginClientService>& client,
                             const NetError& error) const;

    void onReply(const std::shared_ptr<UQLoginClientService>& client,
                 const UQLoginResponseInfo& reply) override;
    void onFailure(const std::shared_ptr<UQLoginClientService>& client,
                   const NetError& error) override;
};
