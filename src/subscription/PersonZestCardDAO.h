#pragma once
// The logged-in user's cards: the monthly service from the order service ("chargeAndCard"),
// then the cards from the card service ("myReadCard"), reported together as {"functionId":
// "myReadCard", "cards": the models, "currentTime": the server's date}; and the cancelling of
// the monthly service ("cancelServer"). Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <memory>

class PersonZestCardDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kChargeAndCard[] = "chargeAndCard";
    static constexpr char kMyReadCard[] = "myReadCard";
    static constexpr char kCancelServer[] = "cancelServer";

    PersonZestCardDAO();
    // Cancels and detaches both channels: nothing is reported afterwards.
    ~PersonZestCardDAO() override;

    // Empties the list, then cancels both channels.
    void reloadData() override;
    void requestZestCardsDatas();
    // Abandons a "chargeAndCard" step still running on the order channel.
    void cancelMonthlyCardServiceByServerId(qint64 serverId);

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> listChannel_;
    std::shared_ptr<QVHttpRequest> orderChannel_;
};
