#pragma once
// "个人主页": a community user's home page. A header with avatar, role badge, nick name,
// gender, bio, the following and fans counters and (for another user) a follow button showing
// the relation; rows with the counts of the user's posts, reviews, notes and (on one's own
// page) favourites; rows of the books read and wished; rows linking to the user's web site,
// e-mail and accounts on other networks. Another user's page has a "私信" bar item. The page
// loads the public profile itself and loads again when it reappears more than 1800 s later or
// when the own profile changes. Main thread only.

#include "app/RightSlideTableViewController.h"
#include "community/people/DetailedUserHeadView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class RXUser;

namespace platform {
class Button;
}

class UserProfileSlideVC : public RightSlideTableViewController {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "个人主页";
    static constexpr char kPublicPath[] = "/users/public";
    static constexpr char kFollowPath[] = "/follows/follow";
    static constexpr char kUnfollowPath[] = "/follows/unfollow";
    static constexpr char kCellIdentifier[] = "kSimpleCell";
    static constexpr char kMessageItemTitle[] = "私信";
    static constexpr char kLoginDialogTitle[] = "是否登录查看更多信息？";
    static constexpr char kLoginLater[] = "暂不登录";
    static constexpr char kLoginNow[] = "马上登录";
    static constexpr char kFollowLoginText[] = "关注请先登录Quiva阅读账号";
    static constexpr char kMessageLoginText[] = "请先登录Quiva阅读账号";
    static constexpr char kUnfollowFailedText[] = "取消关注失败，请稍后重试。";
    static constexpr char kFollowFailedText[] = "关注失败，请稍后重试。";
    static constexpr char kNoSuchUserText[] = "不存在此用户";
    static constexpr char kLoadFailedText[] = "Failed to load user public info";
    static constexpr char kNoSuchUserCode = 1;
    static constexpr double kReloadAfterSeconds = 1800;
    static constexpr qint64 kLoginDialogDelayMs = 300;
    static constexpr qint64 kDeselectDelayMs = 250;
    // Sections: two empty ones, then the posts, the books and the links.
    static constexpr int kTweetsSection = 2;
    static constexpr int kBooksSection = 3;
    static constexpr int kLinksSection = 4;

    // A link row: its title, its detail and, for an account of another network, that account.
    struct ContactRow {
        QString title;
        QString detail;
        std::optional<QVariantMap> social;
    };

    // `initWithRXUser:`; the user's unknown counts are reset to -1.
    explicit UserProfileSlideVC(std::shared_ptr<RXUser> user, QObject* parent = nullptr);
    ~UserProfileSlideVC() override;

    const std::shared_ptr<RXUser>& user() const { return user_; }
    bool isMyProfile() const { return isMyProfile_; }
    DetailedUserHeadView* headView() const { return headView_; }
    double heightForInit() const { return heightForInit_; }
    qint64 followType() const { return followType_; }
    // Also sets the header's follow button (which it enables again).
    void setFollowType(qint64 followType);
    const QStringList& titlesForTweetsSection() const { return titlesForTweetsSection_; }
    const QStringList& titlesForBooksSection() const { return titlesForBooksSection_; }
    const QVariantList& valuesForTweetsSection() const { return valuesForTweetsSection_; }
    const QVariantList& valuesForBooksSection() const { return valuesForBooksSection_; }
    // Rebuilt from the user at every call.
    std::vector<ContactRow> contactsArray() const;
    int addFollowerCount() const { return addFollowerCount_; }
    void setAddFollowerCount(int count);
    bool isNeedRefreshFollowing() const { return isNeedRefreshFollowing_; }
    // Seconds since the epoch of the last load; 0 before the first.
    double lastUpdate() const { return lastUpdate_; }

    // (Re)loads the profile.
    void updateUserInfo();

    // ---- Rows, header and bar ----
    void openAllUserTweets();
    void openUserBookReviewTweets();
    void openUserPublicNoteTweets();
    void openMineFavTweets();
    void openUserHadReadBooks();
    void openUserWishReadBooks();
    // A web site or a profile on another network, through the community link rules.
    void openInWebView(const QString& address);
    void onTapFollowBtn();
    void onTapWriteMessageBtn();
    void onTapFollowingView();
    void onTapFollowerView();

    // ---- Errors ----
    bool showNetworkErrView() const override { return true; }
    bool onErrorViewWillReload(ErrorView* errorView) override;

    // ---- The table's questions ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    platform::View* viewForHeader(platform::TableView* tableView, int section) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void observeNotifications();
    void applyProfile(const QString& reply);
    void onFollowDone(bool unfollow, bool succeeded);
    // The new page gets this page's slide parent, then slides in or is pushed.
    void present(std::unique_ptr<platform::ViewController> page);
    void openFollowList(bool fans);
    void openContact(const ContactRow& row);
    QString valueText(int section, int row) const;

    std::shared_ptr<RXUser> user_;
    bool isMyProfile_ = false;
    QPointer<DetailedUserHeadView> headView_;
    double heightForInit_ = 80;
    qint64 followType_ = 0;
    QStringList titlesForTweetsSection_;
    QStringList titlesForBooksSection_;
    QVariantList valuesForTweetsSection_;
    QVariantList valuesForBooksSection_;
    int addFollowerCount_ = 0;
    bool isNeedRefreshFollowing_ = false;
    bool cellRegistered_ = false;
    double lastUpdate_ = 0;
};
