#pragma once
// The users who follow a community user ("/follows/followers", paged), with an empty view
// worded for one's own list or another user's. Loading one's own fans also refreshes the
// community notification counts (the new-followers count among them).

#include "community/people/RXUsersListVC.h"

class RXFansUserListVC : public RXUsersListVC {
    Q_OBJECT

public:
    static constexpr char kPath[] = "/follows/followers";
    static constexpr char kTitle[] = "粉丝";
    static constexpr char kOwnEmptyText[] = "您还没有粉丝哦";
    static constexpr char kOtherEmptyText[] = "他/她还没有粉丝";

    explicit RXFansUserListVC(QObject* parent = nullptr);

    bool isMyFans() const { return isMyFans_; }
    void setIsMyFans(bool own) { isMyFans_ = own; }

    void onDidUpdateUsers(Users users) override;
    // The empty view's button: switches to the timeline tab now, closes this page next turn.
    void GotoTimeline(platform::Button* sender);

protected:
    ResultSectionView* emptyView() override;

private:
    bool isMyFans_ = false;
};
