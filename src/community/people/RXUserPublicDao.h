#pragma once
// Loads the public profile of one community user ("/users/public") by id, account name or
// nickname, and reports {"rxuser": the reply's user dictionary} to its delegate. Main thread.

#include "src/net/QVBaseDAO.h"

#include <QtCore/QString>

#include <memory>

class RXRequest;
class RXUser;

class RXUserPublicDao : public QVBaseDAO {
public:
    static constexpr char kResource[] = "/users/public";
    static constexpr char kUserKey[] = "rxuser";

    RXUserPublicDao();
    // A reply still on its way is dropped.
    ~RXUserPublicDao() override;

    // Each stores its own key (the others stay and are sent again), then fetches.
    void requestWithUserPin(const QString& userPin);
    void requestWithUserID(qint64 userID);
    void requestWithNickName(const QString& nickName);
    // Sends "user_id" (when above 0) and "name" (when not empty); "nick_name" only alone.
    void fetchData() override;

    const std::shared_ptr<RXUser>& user() const { return user_; }
    const std::shared_ptr<RXRequest>& request() const { return request_; }
    void setRequest(std::shared_ptr<RXRequest> request);
    qint64 userID() const { return userID_; }
    const QString& userPin() const { return userPin_; }
    const QString& nickName() const { return nickName_; }

private:
    std::shared_ptr<RXUser> user_;
    std::shared_ptr<RXRequest> request_;
    qint64 userID_ = 0;
    QString userPin_;
    QString nickName_;
};
