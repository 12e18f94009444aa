/*
 * Drives a table of users from allUsers_, which the first page replaces and further pages extend.
 * Pull-to-refresh leads to updateUserList and scrolling to the end to loadMoreUsers; both cancel
 * the current request, put their own in the controller's single request slot and empty that slot
 * when the reply has been handled. A tap on a follow button uses the same slot, then posts a
 * notification that brings the open lists back to their first page. The slot is also state for the
 * table, since the empty view's footer gets its height only while a finished request is still held
 * there.
 */
#include "community/people/RXUsersListVC.h"

#include "account/MeTabNotifications.h"
#include "community/people/RXUserCell.h"
#include "data/RXUser.h"
#include "data/UserPinProvider.h"
#include "net/RXRequest.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"

using platform::IndexPath;

namespace {

const QString kUserListStopLoadMoreCall = QStringLiteral("stopEmptyLoadMore");
const QString kUserListDeselectCall = QStringLiteral("deselectUserRow");

void showUserListError(const QString& text) {
    platform::ProgressHud::showErrorWithStatus(text);
    platform::ProgressHud::dismissWithDelay(RXUsersListVC::kErrorHudSeconds);
}

} // namespace

RXUsersListVC::RXUsersListVC(Users users, const QString& updateURI, const QString& loadMoreURI,
                             QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent)
    , allUsers_(std::move(users))
    , updateURI_(updateURI)
    , loadMoreURI_(loadMoreURI) {
    setHidesBottomBarWhenPushed(true);
}

RXUsersListVC::~RXUsersListVC() {
    allUsers_.clear();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Life cycle ----

void RXUsersListVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    platform::TableView* table = tableView();
    const int white = kBackgroundGrey;
    table->setBackgroundColor(QColor(white, white, white));
    table->setAllowsSelection(true);
    platform::PullToRefresh::addTo(table, [this] { updateUserList(0); });
    if (!loadMoreURI_.isEmpty()) {
        platform::InfiniteScroll::addTo(table, [this] {
            // The last user's id is the paging cursor. An empty list has none, so nothing is sent
            // and the spinner is merely stopped after 300 ms; cancelling the earlier call first
            // keeps a single stop pending.
            if (!allUsers_.empty()) {
                loadMoreUsers(allUsers_.back()->userID());
                return;
            }
            platform::DelayedCalls::cancel(this, kUserListStopLoadMoreCall);
            platform::DelayedCalls::perform(this, kUserListStopLoadMoreCall, kEmptyLoadMoreStopMs,
                                            [this] { stopLoadMoreAnimation(); });
        });
    }
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {kDidFollowUserNotification, kDidUnfollowUserNotification}) {
        // The closure holds a bare `this`. Passing `this` as the observer as well lets the
        // destructor's removeObserver take it away before the list is gone.
        center.addObserver(
            QString::fromLatin1(name), nullptr,
            [this](const platform::Notification&) { onDidFollowUser(); }, this);
    }
}

void RXUsersListVC::viewDidAppear(bool animated) {
    RightSlideTableViewController::viewDidAppear(animated);
    // The flag is set only by a first page that arrived, so after a failed load the next
    // appearance tries again.
    if (loadingWhenDidAppear_ && !hasInitUpdate()) {
        triggerRefresh();
    }
}

void RXUsersListVC::triggerRefresh() {
    if (auto* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->triggerRefresh();
    }
}

void RXUsersListVC::stopRefreshAnimation() {
    if (auto* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->stopAnimating();
    }
}

void RXUsersListVC::stopLoadMoreAnimation() {
    if (auto* more = platform::InfiniteScroll::of(tableView())) {
        more->stopAnimating();
    }
}

void RXUsersListVC::onDidFollowUser() {
    // Before the view is loaded there is no refresh control to start; the first appearance does
    // the loading then.
    if (isViewLoaded()) {
        triggerRefresh();
    }
}

// ---- Pages ----

void RXUsersListVC::resetUpdateURI(const QString& uri) {
    // Going from no path to no path changes nothing, so the shown users stay. Setting the same
    // non-empty path again does clear the list and load anew.
    if (uri.isEmpty() && updateURI_.isEmpty()) {
        return;
    }
    updateURI_ = uri;
    if (isViewLoaded()) {
        stopRefreshAnimation();
    }
    // Clearing the flag covers a view that has not been loaded yet: triggerRefresh is skipped
    // below, and viewDidAppear starts the load instead.
    setHasInitUpdate(false);
    resetUsers({});
    if (!uri.isEmpty() && isViewLoaded()) {
        triggerRefresh();
    }
}

void RXUsersListVC::resetUsers(Users users) {
    // Without the cancel, a page still on its way could replace or extend the users set here.
    cancelCurrentRequest();
    allUsers_ = std::move(users);
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

RXUsersListVC::Users RXUsersListVC::usersOfReply(const QVariantList& raw) {
    Users users;
    users.reserve(raw.size());
    for (const QVariant& entry : raw) {
        users.push_back(RXUser::initWithUserInfoDict(entry.toMap()));
    }
    return users;
}

void RXUsersListVC::updateUserList(qint64) {
    if (updateURI_.isEmpty()) {
        stopRefreshAnimation();
        return;
    }
    cancelCurrentRequest();
    auto sent = RXRequest::initWithMethod(RXRequest::GET, updateURI_);
    sent->setParameters(extraParams_);
    QPointer<RXUsersListVC> weak(this);
    // Held weakly because the closures below are stored in the request itself; a shared pointer in
    // them would keep it alive in a cycle.
    std::weak_ptr<RXRequest> asked = sent;
    const auto forget = [weak, asked] {
        // Another request may have taken the slot before this one answers, and only the request
        // that still occupies it may clear it.
        if (weak && weak->request() == asked.lock()) {
            weak->setRequest(nullptr);
        }
    };
    sent->setCompletionBlock([weak, forget](const QString& reply) {
        if (!weak) {
            return;
        }
        const QVariantList raw = weak->getRawReaults(reply);
        weak->stopRefreshAnimation();
        // Must run before forget(): it reloads the table, and heightForFooter answers 0 once
        // request() is null, which would hide the empty view under a list without users.
        weak->onDidUpdateUsers(usersOfReply(raw));
        forget();
        weak->setHasInitUpdate(true);
    });
    sent->setFailBlock([weak, forget](const QString& message, qint64) {
        if (!weak) {
            return;
        }
        showUserListError(message);
        weak->stopRefreshAnimation();
        // The rows are unchanged, but the reload makes the table ask for the footer height again
        // while the failed request is still in the slot, so an empty list can show its empty view.
        weak->tableView()->reloadData();
        forget();
    });
    setRequest(sent);
    sent->start();
}

void RXUsersListVC::onDidUpdateUsers(Users users) {
    allUsers_ = std::move(users);
    tableView()->reloadData();
    // Without a text set, an empty first page is not reported through onDidUpdateNewest.
    if (!emptyResultsText_.isEmpty()) {
        onDidUpdateNewest(QString::fromLatin1(kUsersKey), allUsers_.empty(), emptyResultsText_);
    }
}

void RXUsersListVC::loadMoreUsers(qint64 userID) {
    if (loadMoreURI_.isEmpty()) {
        stopLoadMoreAnimation();
        return;
    }
    cancelCurrentRequest();
    auto sent = RXRequest::initWithMethod(RXRequest::GET, updateURI_);
    QVariantMap params = extraParams_;
    // Added to a copy, so extraParams_ never carries a cursor into the next first-page load. The
    // id travels as a string.
    params.insert(QString::fromLatin1(kBeforeUserIDParam), QString::number(userID));
    sent->setParameters(params);
    QPointer<RXUsersListVC> weak(this);
    std::weak_ptr<RXRequest> asked = sent;
    const auto forget = [weak, asked] {
        if (weak && weak->request() == asked.lock()) {
            weak->setRequest(nullptr);
        }
    };
    sent->setCompletionBlock([weak, forget](const QString& reply) {
        if (!weak) {
            return;
        }
        weak->stopLoadMoreAnimation();
        weak->mergeMoreUsers(usersOfReply(weak->getRawReaults(reply)));
        forget();
    });
    sent->setFailBlock([weak, forget](const QString& message, qint64) {
        if (!weak) {
            return;
        }
        showUserListError(QString::fromUtf8(kLoadMoreFailedFormat).arg(weak->updateURI_, message));
        weak->stopLoadMoreAnimation();
        forget();
    });
    setRequest(sent);
    sent->start();
}

void RXUsersListVC::mergeMoreUsers(Users page) {
    Users fresh;
    for (std::shared_ptr<RXUser>& user : page) {
        // Checks the shown users and the part of the page already accepted. With 5 and 7 shown, a
        // page of 7, 9, 9 yields a single 9. A page with nothing new leaves the table untouched.
        if (idxOfUserByUID(user->userID(), allUsers_) == kNotFound &&
            idxOfUserByUID(user->userID(), fresh) == kNotFound) {
            fresh.push_back(std::move(user));
        }
    }
    if (!fresh.empty()) {
        onDidLoadMoreUsers(std::move(fresh));
    }
}

void RXUsersListVC::onDidLoadMoreUsers(Users users) {
    if (users.empty()) {
        return;
    }
    // Taken before the append, as the new rows start where the old ones end: 20 shown users and 3
    // new ones give rows 20, 21 and 22.
    const int count = static_cast<int>(allUsers_.size());
    std::vector<IndexPath> rows;
    rows.reserve(users.size());
    for (int i = 0; i < static_cast<int>(users.size()); ++i) {
        rows.emplace_back(0, count + i);
    }
    // The users go in before insertRows, because numberOfRows reads allUsers_ and has to agree
    // with the inserted rows when the batch ends.
    allUsers_.insert(allUsers_.end(), std::make_move_iterator(users.begin()),
                     std::make_move_iterator(users.end()));
    platform::TableView* table = tableView();
    table->beginUpdates();
    table->insertRows(rows, platform::TableView::RowAnimation::Automatic);
    table->endUpdates();
}

qint64 RXUsersListVC::idxOfUserByUID(qint64 userID, const Users& users) {
    for (size_t i = 0; i < users.size(); ++i) {
        if (users[i]->userID() == userID) {
            return static_cast<qint64>(i);
        }
    }
    // The largest qint64, not -1, so callers have to compare with kNotFound and not test for a
    // negative index.
    return kNotFound;
}

QVariantList RXUsersListVC::getRawReaults(const QString& reply) const {
    return platform::Json::parse(reply.toUtf8())
        .value.toMap()
        .value(QString::fromLatin1(kUsersKey))
        .toList();
}

// ---- Following ----

void RXUsersListVC::postFollowChanged(bool followed, qint64 userID) {
    QVariantMap info;
    if (userID != 0) {
        info.insert(QString::fromLatin1(kFollowingChangedUserIDKey), userID);
    }
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(followed ? kDidFollowUserNotification : kDidUnfollowUserNotification),
        {}, info);
}

void RXUsersListVC::onFollowBtnPressed(RXUserCell* cell, platform::Button* button) {
    const IndexPath row = tableView()->indexPathForCell(cell);
    // The cell may no longer belong to a row, or its row may lie beyond the current users; the tap
    // is then ignored.
    if (!row.isValid() || row.row() >= static_cast<int>(allUsers_.size())) {
        return;
    }
    if (!UserPinProvider::loggedIn()) {
        return;
    }
    // A shared copy, since allUsers_ may be replaced before the reply arrives.
    const std::shared_ptr<RXUser> user = allUsers_.at(row.row());
    // Stays disabled until the reply or failure, so a second tap cannot send the same change
    // twice.
    button->setEnabled(false);
    // The button's face picks the direction: selected means following, so the tap unfollows. The
    // face changes only after the server has agreed.
    const bool unfollowing = button->isSelected();
    auto sent = RXRequest::initWithMethod(
        RXRequest::POST, QString::fromLatin1(unfollowing ? kUnfollowPath : kFollowPath));
    sent->setParameters(
        {{QString::fromLatin1(unfollowing ? kUnfollowIDParam : kFollowIDsParam), user->userID()}});
    QPointer<RXUsersListVC> weak(this);
    QPointer<platform::Button> target(button);
    std::weak_ptr<RXRequest> asked = sent;
    const auto forget = [weak, asked] {
        if (weak && weak->request() == asked.lock()) {
            weak->setRequest(nullptr);
        }
    };
    sent->setCompletionBlock([weak, target, user, unfollowing, forget](const QString&) {
        if (!weak) {
            return;
        }
        user->setIsFollowing(!unfollowing);
        if (target) {
            target->setEnabled(true);
            target->setSelected(!unfollowing);
        }
        // Forgotten first: the notification makes this list load its first page again.
        forget();
        postFollowChanged(!unfollowing, user->userID());
    });
    sent->setFailBlock([weak, target, forget](const QString&, qint64) {
        if (!weak) {
            return;
        }
        // The face was not touched while sending, so a selected button means that an unfollow
        // failed.
        const bool stillFollowing = target && target->isSelected();
        showUserListError(
            QString::fromUtf8(stillFollowing ? kUnfollowFailedText : kFollowFailedText));
        if (target) {
            target->setEnabled(true);
        }
        forget();
    });
    setRequest(sent);
    sent->start();
}

// ---- Rows ----

int RXUsersListVC::numberOfRows(platform::TableView*, int) {
    return static_cast<int>(allUsers_.size());
}

platform::TableViewCell* RXUsersListVC::cellForRow(platform::TableView* tableView,
                                                   const IndexPath& indexPath) {
    const QString identifier = QString::fromLatin1(kCellIdentifier);
    auto* cell = static_cast<RXUserCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new RXUserCell(tableView->bounds().width(), identifier);
        cell->setDelegate(this);
    }
    // Set before resetUser, which picks the button or the arrow according to this flag.
    cell->setShowFollowBtn(showRelationship_);
    cell->resetUser(allUsers_.at(indexPath.row()));
    return cell;
}

std::optional<qreal> RXUsersListVC::heightForRow(platform::TableView*, const IndexPath&) {
    return RXUserCell::cellHeight();
}

void RXUsersListVC::didSelectRow(platform::TableView* tableView, const IndexPath& indexPath) {
    if (indexPath.row() < static_cast<int>(allUsers_.size())) {
        onUserBtnPressed(nullptr, allUsers_.at(indexPath.row()));
    }
    QPointer<platform::TableView> table(tableView);
    // The row stays highlighted for 500 ms. The table is held weakly as it may be gone by then.
    platform::DelayedCalls::perform(this, kUserListDeselectCall, kDeselectDelayMs,
                                    [table, indexPath] {
                                        if (table) {
                                            table->deselectRow(indexPath, true);
                                        }
                                    });
}

ResultSectionView* RXUsersListVC::emptyView() {
    // The pointer turns null if the view is destroyed elsewhere, and a new one is then made on the
    // next call.
    if (!emptyView_) {
        emptyView_ = new ResultSectionView();
    }
    if (!emptyResultsText_.isEmpty()) {
        emptyView_->setLittleTitle(emptyResultsText_);
    }
    return emptyView_;
}

platform::View* RXUsersListVC::viewForFooter(platform::TableView* tableView, int) {
    ResultSectionView* footer = emptyView();
    footer->setFrame(QRectF(QPointF(0, 0), tableView->bounds().size()));
    return footer;
}

std::optional<qreal> RXUsersListVC::heightForFooter(platform::TableView* tableView, int) {
    // Full table height only when a request has ended and left no users. Before the first load and
    // while one is running the height is 0, so the empty view does not show too early.
    const bool finishedEmpty = request() && !request()->isRunning() && allUsers_.empty();
    return finishedEmpty ? tableView->bounds().height() : 0.0;
}
