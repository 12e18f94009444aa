/*
 * Keeps the sorting of replies apart from the delivery of results: onReply and onFailure decide
 * what happened, and the virtual notify methods decide who hears of it. A subclass can therefore
 * swap the delegate and the TLV list and leave the request and the status handling alone.
 */
#pragma once
// The plain WeChat login (5/8).

#include "src/login-protocol/UQLoginServiceBase.h"

#include <QtCore/QString>

class UQLoginService0x5x8 : public UQLoginServiceBase {
public:
    using UQLoginServiceBase::UQLoginServiceBase;

    void serviceWithService(const std::shared_ptr<UQLoginClientService>& service) override;
    void encodeTLVS(UQLoginTLVEncoder& encoder) const override;

protected:
    // Where the answers go: the WeChat login's delegate here.
    virtual void notifySuccess(const std::shared_ptr<UQLoginClientService>& client,
                               const QString& userInfo, qint32 type) const;
    virtual void notifyFailed(const std::shared_ptr<UQLoginClientService>& client, qint32 status,
                              const QString& message) const;
    virtual void notifyError(const std::shared_ptr<UQLoginClientService>& client,
                             const NetError& error) const;

    // An override of this one would also take over the storing of login and tokens, which the
    // notify methods do not do.
    void onReply(const std::shared_ptr<UQLoginClientService>& client,
                 const UQLoginResponseInfo& reply) override;
    void onFailure(const std::shared_ptr<UQLoginClientService>& client,
                   const NetError& error) override;
};
