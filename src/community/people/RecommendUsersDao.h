#pragma once
// Asks the community server how many of its recommended users the current user does not
// follow yet ("/users/recommend_user" with "count" 1); the timeline shows its recommended-users
// header only when some are left. Main thread.

#include "net/QVBaseDAO.h"

#include <memory>

class RXRequest;

class RecommendUsersDao : public QVBaseDAO {
public:
    static constexpr char kPath[] = "/users/recommend_user";
    static constexpr char kCountParam[] = "count";
    static constexpr char kUnfollowCountKey[] = "unfollow_count";

    RecommendUsersDao();
    // A reply still on its way is dropped.
    ~RecommendUsersDao() override;

    // didFinishDAO with nothing after a reply; didFailDAO with an empty dictionary.
    void fetchData() override;
    // 0 until a reply arrives; a failure keeps the last value.
    qint64 unFollowCount() const { return unFollowCount_; }
    const std::shared_ptr<RXRequest>& request() const { return request_; }

private:
    std::shared_ptr<RXRequest> request_;
    qint64 unFollowCount_ = 0;
};
