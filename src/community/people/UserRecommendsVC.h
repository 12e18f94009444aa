#pragma once
// The users the community server recommends to follow ("/users/recommend_user", one page),
// with a bar button that follows them all in one request. The timeline also uses it, without
// showing it, to follow the users of its own recommended-users header.

#include "community/people/RXUsersListVC.h"

// The community timeline reloads.
inline constexpr char RXHomeLineNeedRefreshNotification[] = "RXHomeLineNeedRefreshNotification_";

class UserRecommendsVC : public RXUsersListVC {
    Q_OBJECT

public:
    static constexpr char kPath[] = "/users/recommend_user";
    static constexpr char kTitle[] = "推荐列表";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kFollowAllTitle[] = "一键关注";
    static constexpr char kFollowAllFailedText[] = "全部关注失败，请稍后重试";
    static constexpr qint64 kCloseDelayMs = 300;

    explicit UserRecommendsVC(QObject* parent = nullptr);

    // The bar items: close (tablet: the standard close or back item; phone: "取消") and
    // "一键关注".
    void setupTopBar();
    // Asks the timeline to reload, then dismisses the screen 0.3 s later.
    void close();
    void onTapFollowAll();
    // Follows every user of `users` but the current one in one request; all of them read as
    // followed afterwards, and every open user list reloads. Nothing for an empty list.
    void batchFollowRecommendUsers(const Users& users);

protected:
    void viewDidLoad() override;
};
