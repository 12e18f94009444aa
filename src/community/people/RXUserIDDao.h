#pragma once
// Learns the community user id of the logged-in account from "/follows/follow_number"
// ("current_user_id"); reports only a non-zero id. Main thread.

#include "src/net/QVBaseDAO.h"

#include <memory>

class RXRequest;

class RXUserIDDao : public QVBaseDAO {
public:
    static constexpr char kResource[] = "/follows/follow_number";

    RXUserIDDao();
    // A reply still on its way is dropped.
    ~RXUserIDDao() override;

    // didFinishDAO with nothing for a non-zero id; didFailDAO with {"code", "messgae"}.
    void requestRXUserID();

    qint64 userID() const { return userID_; }
    const std::shared_ptr<RXRequest>& request() const { return request_; }
    void setRequest(std::shared_ptr<RXRequest> request);

private:
    qint64 userID_ = 0;
    std::shared_ptr<RXRequest> request_;
};
