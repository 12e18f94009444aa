#pragma once
// The users a community user follows ("/follows/followings", paged), with an empty view worded
// for one's own list or another user's whose button goes to the community timeline.

#include "community/people/RXUsersListVC.h"

class RXFollowingUsersListVC : public RXUsersListVC {
    Q_OBJECT

public:
    static constexpr char kPath[] = "/follows/followings";
    static constexpr char kTitle[] = "关注";
    static constexpr char kOwnEmptyText[] = "您还没有关注任何人哦";
    static constexpr char kOtherEmptyText[] = "他/她还没有关注任何人";

    // `extraParams` {"user_id": id} for another user's (or a profile's) list; none for the
    // signed-in user's own, which the server answers for the requester.
    explicit RXFollowingUsersListVC(QObject* parent = nullptr);

    bool isMyFollowing() const { return isMyFollowing_; }
    void setIsMyFollowing(bool own) { isMyFollowing_ = own; }

    // The empty view's button: switches to the timeline tab now, closes this page next turn.
    void GotoTimeline(platform::Button* sender);

protected:
    ResultSectionView* emptyView() override;

private:
    bool isMyFollowing_ = false;
};
