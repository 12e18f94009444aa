// The recommended users over the friends posts of the plain timeline: whether any are left
// to follow, loading them into the header, following or unfollowing one or all of them, and
// opening the full list.

#include "src/community/feed/HomeTimelineViewController.h"

#include "src/account/MeTabNotifications.h"
#include "src/app/MainTab.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/community/feed/TimelineNotifications.h"
#include "src/community/people/RecommendUsersDao.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerReply.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"

#include <limits>

namespace {

// Shows the text at once, then schedules its removal after kHudSeconds.
void showFollowError(const char* text) {
    platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(text));
    platform::ProgressHud::dismissWithDelay(HomeTimelineViewController::kHudSeconds);
}

} // namespace

// Creates the full list on first use and keeps it, so callers can run this before every use of
// usersVC_ and rely on the pointer afterwards. The controller is passed as its parent.
void HomeTimelineViewController::makeUsersVC() {
    if (usersVC_) {
        return;
    }
    usersVC_ = new UserRecommendsVC(this);
    RXRightSlideChild::setSlideParentVC(*usersVC_, slideParentVC());
    usersVC_->setTitle(QString::fromUtf8(kRecommendListTitle));
}

// ---- Check and load ----

void HomeTimelineViewController::didFinishRecommendCheck() {
    // With nobody left to follow, the stored users and the header are emptied without asking the
    // server. Otherwise the list is loaded, and its reply fills both.
    if (recommendUserDao_->unFollowCount() < 1) {
        usersArray_.clear();
        if (circleFriendsHeadView_) {
            circleFriendsHeadView_->resetTimeLineRecommendUsers(usersArray_);
        }
        tableViewTwoReloadHeadView();
        return;
    }
    updateRecommendUserList(std::numeric_limits<qint64>::max());
}

// Dropping the member even when the request is no longer running leaves the slot empty for the
// next one.
void HomeTimelineViewController::cancelRecommendUserRequest() {
    if (recommendUserRequest_ && recommendUserRequest_->isRunning()) {
        recommendUserRequest_->cancel();
    }
    recommendUserRequest_.reset();
}

// Text that is not a JSON object, a missing key and a value that is not a list all come back as an
// empty list, so the caller needs a single test for "nothing usable".
QVariantList HomeTimelineViewController::getRawReaults(const QString& reply) {
    const platform::JsonResult<QVariantMap> parsed = platform::Json::parseObject(reply.toUtf8());
    if (!parsed.ok()) {
        return {};
    }
    return parsed.value.value(QString::fromLatin1(RXUsersListVC::kUsersKey)).toList();
}

void HomeTimelineViewController::updateRecommendUserList(qint64) {
    // 1.
    cancelRecommendUserRequest();
    auto sent = RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kRecommendUsersPath));
    QPointer<HomeTimelineViewController> weak(this);
    // 2. Only the users not followed yet, in the reply's order; an empty reply keeps the
    // users shown.
    sent->setCompletionBlock([weak](const QString& reply) {
        // The request can outlive the screen, so the block holds a QPointer and stops when the
        // controller is gone.
        if (!weak) {
            return;
        }
        weak->recommendUserRequest_.reset();
        const QVariantList raw = getRawReaults(reply);
        if (raw.isEmpty()) {
            return;
        }
        // Cleared only once the reply is known to hold entries. A reply of three entries, of which
        // one is not an object and one is already followed, leaves one user; if all three are
        // followed the list and the header become empty.
        weak->usersArray_.clear();
        for (const QVariant& entry : raw) {
            if (entry.metaType().id() != QMetaType::QVariantMap) {
                continue;
            }
            auto user = RXUser::initWithUserInfoDict(entry.toMap());
            if (user && !user->isFollowing()) {
                weak->usersArray_.push_back(std::move(user));
            }
        }
        if (weak->circleFriendsHeadView_) {
            weak->circleFriendsHeadView_->resetTimeLineRecommendUsers(weak->usersArray_);
        }
        weak->tableViewTwoReloadHeadView();
    });
    // 3. A failure shows nothing.
    sent->setFailBlock([weak](const QString&, qint64) {
        if (weak) {
            weak->recommendUserRequest_.reset();
        }
    });
    // Stored before start(), so that a block run during start() would clear this very request.
    // Assigned afterwards, a finished request would stay in the slot.
    recommendUserRequest_ = sent;
    sent->start();
}

// ---- Follow and unfollow ----

void HomeTimelineViewController::userButtonCellClickFocusButton(
    platform::Button* button, const std::shared_ptr<RXUser>& user) {
    followUser(button, user);
}

// The button's selected state decides the direction: selected sends an unfollow, unselected or no
// button sends a follow. Nothing changes on the button or the user until the reply; success sets
// both and posts a notification, to which this controller's own observers respond by reloading the
// friends list.
void HomeTimelineViewController::followUser(platform::Button* button,
                                            const std::shared_ptr<RXUser>& user) {
    // 1.
    if (!UserPinProvider::loggedIn()) {
        showFollowError(kFollowLoginText);
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
        return;
    }
    if (!user) {
        return;
    }
    // 2. and 3. The selected button shows a followed user.
    cancelCurrentRequest();
    // Read once at the tap and captured by both blocks, so the outcome matches the request that
    // was sent even if the button changes meanwhile.
    const bool unfollowing = button && button->isSelected();
    auto sent = RXRequest::initWithMethod(
        RXRequest::POST, QString::fromLatin1(unfollowing ? RXUsersListVC::kUnfollowPath
                                                         : RXUsersListVC::kFollowPath));
    sent->setParameters({{QString::fromLatin1(unfollowing ? RXUsersListVC::kUnfollowIDParam
                                                          : RXUsersListVC::kFollowIDsParam),
                          user->userID()}});
    QPointer<platform::Button> target(button);
    QPointer<HomeTimelineViewController> weak(this);
    // The blocks belong to the request, so a shared pointer captured here would make the request
    // keep itself alive.
    std::weak_ptr<RXRequest> asked = sent;
    // Empties the request slot only if it still holds this request; a newer one that has taken the
    // slot is left alone.
    const auto forget = [weak, asked] {
        if (weak && weak->request() == asked.lock()) {
            weak->setRequest(nullptr);
        }
    };
    // 4.
    sent->setCompletionBlock([target, user, unfollowing, forget](const QString&) {
        forget();
        if (target) {
            target->setEnabled(true);
            target->setSelected(!unfollowing);
        }
        user->setIsFollowing(!unfollowing);
        // Posted after the user is updated, so observers that look at it already see the new
        // state.
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(unfollowing ? kDidUnfollowUserNotification
                                            : kDidFollowUserNotification),
            {}, {{QString::fromLatin1(kFollowingChangedUserIDKey), user->userID()}});
    });
    // 5. The user stays as it was.
    sent->setFailBlock([target, unfollowing, forget](const QString&, qint64) {
        forget();
        showFollowError(unfollowing ? RXUsersListVC::kUnfollowFailedText
                                    : RXUsersListVC::kFollowFailedText);
        if (target) {
            target->setEnabled(true);
        }
    });
    setRequest(sent);
    sent->start();
}

void HomeTimelineViewController::circleFriendsHeadViewDidClickOneKeyAttentionBtn(
    platform::Button*) {
    // Needed first because the button may be pressed before anything else has created usersVC_,
    // which the next line dereferences.
    makeUsersVC();
    usersVC_->batchFollowRecommendUsers(usersArray_);
}

void HomeTimelineViewController::userButtonCellClickFindMoreUsers() {
    openFindSNSFriends();
}

void HomeTimelineViewController::openFindSNSFriends() {
    makeUsersVC();
    // Set again although makeUsersVC did so at creation, because this screen's slide parent may
    // have changed since then.
    RXRightSlideChild::setSlideParentVC(*usersVC_, slideParentVC());
    // On a pad the list slides in beside this screen; elsewhere it is wrapped in a portrait
    // navigation controller and presented as a form sheet.
    if (platform::DeviceProfile::current().isPad()) {
        RXRightSlide::revealSlideVC(*this, usersVC_);
        return;
    }
    auto* navigation = new PortraitNavigationController(usersVC_);
    navigation->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::FormSheet);
    MainTab::presentViewController(navigation, false);
}
