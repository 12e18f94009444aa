#pragma once
// A paged list of community users loaded from one community-server path: pull-to-refresh
// reloads the first page, scrolling to the end asks for the users before the last one shown
// (when the list pages), and each row's button follows or unfollows its user. Every follow or
// unfollow that succeeds is announced app-wide, and every open list answers it by loading its
// first page again. The base of the following, fans and recommended-user lists; the user
// search uses it as it is. Main thread only.

#include "app/RightSlideTableViewController.h"
#include "ui/ResultSectionView.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <limits>
#include <memory>
#include <vector>

class RXUser;
class RXUserCell;

namespace platform {
class Button;
}

class RXUsersListVC : public RightSlideTableViewController {
    Q_OBJECT

public:
    using Users = std::vector<std::shared_ptr<RXUser>>;

    static constexpr char kCellIdentifier[] = "userOneRowCell";
    static constexpr char kUsersKey[] = "users";
    static constexpr char kBeforeUserIDParam[] = "before_user_id";
    static constexpr char kFollowPath[] = "/follows/follow";
    static constexpr char kUnfollowPath[] = "/follows/unfollow";
    static constexpr char kFollowIDsParam[] = "ids";
    static constexpr char kUnfollowIDParam[] = "id";
    static constexpr char kFollowingChangedUserIDKey[] =
        "Following changed notification userID key";
    static constexpr char kLoadMoreFailedFormat[] = "Update %1 err:%2";
    static constexpr char kFollowFailedText[] = "关注失败，请稍后重试";
    static constexpr char kUnfollowFailedText[] = "取消关注失败，请稍后重试";
    static constexpr double kErrorHudSeconds = 1.0;
    static constexpr qint64 kEmptyLoadMoreStopMs = 300;
    static constexpr qint64 kDeselectDelayMs = 500;
    static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();

    // `initWithResources:updateURI:loadMoreURI:`: the initial users, the first page's path
    // (empty: the list never loads) and a load-more path (non-empty: the list pages on; the
    // value itself is never sent, every page asks `updateURI`).
    RXUsersListVC(Users users, const QString& updateURI, const QString& loadMoreURI,
                  QObject* parent = nullptr);
    ~RXUsersListVC() override;

    const Users& allUsers() const { return allUsers_; }
    const QString& updateURI() const { return updateURI_; }
    const QString& loadMoreURI() const { return loadMoreURI_; }
    const QVariantMap& extraParams() const { return extraParams_; }
    void setExtraParams(const QVariantMap& params) { extraParams_ = params; }
    const QString& emptyResultsText() const { return emptyResultsText_; }
    void setEmptyResultsText(const QString& text) { emptyResultsText_ = text; }
    bool loadingWhenDidAppear() const { return loadingWhenDidAppear_; }
    void setLoadingWhenDidAppear(bool load) { loadingWhenDidAppear_ = load; }
    bool showRelationship() const { return showRelationship_; }
    void setShowRelationship(bool show) { showRelationship_ = show; }

    // Switches the list to another first-page path and loads it (a new search keyword).
    void resetUpdateURI(const QString& uri);
    // Cancels the current request and shows exactly `users`.
    void resetUsers(Users users);
    // Loads the first page; the argument is not used.
    void updateUserList(qint64 unused = 0);
    // Loads the page after the user with that id.
    void loadMoreUsers(qint64 userID);
    // What a first page does to the list; subclasses add to it.
    virtual void onDidUpdateUsers(Users users);
    // A further page as it came: the users not shown yet (each once, in server order) go to
    // onDidLoadMoreUsers.
    void mergeMoreUsers(Users page);
    // Appends a further page (users not shown yet) in one batch of inserted rows.
    virtual void onDidLoadMoreUsers(Users users);
    // The index of the first user with that id, or kNotFound.
    static qint64 idxOfUserByUID(qint64 userID, const Users& users);
    // The "users" array of a reply; empty for a reply that is not JSON or has none. A list
    // whose server answers a bare array reads it here.
    virtual QVariantList getRawReaults(const QString& reply) const;

    // The action of a row's follow button: follows or unfollows the row's user.
    void onFollowBtnPressed(RXUserCell* cell, platform::Button* button) override;
    // Either follow notification: reloads the first page with the refresh animation.
    void onDidFollowUser();

    // ---- The table's questions ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // The empty view under an empty list; a blank one here, subclasses word their own.
    virtual ResultSectionView* emptyView();
    // The users of a reply's raw entries, in order.
    static Users usersOfReply(const QVariantList& raw);
    // Posts the follow notification for `userID` (0: no userInfo).
    static void postFollowChanged(bool followed, qint64 userID);
    // Starts the pull-to-refresh control (and so a first-page load).
    void triggerRefresh();
    void stopRefreshAnimation();

private:
    void stopLoadMoreAnimation();

    Users allUsers_;
    QString updateURI_;
    QString loadMoreURI_;
    QVariantMap extraParams_;
    QString emptyResultsText_;
    bool loadingWhenDidAppear_ = true;
    bool showRelationship_ = true;
    QPointer<ResultSectionView> emptyView_;
};
