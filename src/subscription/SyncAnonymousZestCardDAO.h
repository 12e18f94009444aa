#pragma once
// After a first login on the device: asks the card service ("syncCard") to attach the cards
// bought here as a guest to the account. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <memory>

class SyncAnonymousZestCardDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kSyncCard[] = "syncCard";

    SyncAnonymousZestCardDAO();
    // Cancels and detaches the channel: nothing is reported afterwards.
    ~SyncAnonymousZestCardDAO() override;

    // didFinishDAO {"functionId", "code": the reply's code, 0 when missing}; didFailDAO
    // {"functionId"}.
    void syncZestCard();
    void reloadData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> channel_;
};
