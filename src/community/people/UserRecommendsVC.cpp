/*
 * Lists users to follow and can follow a whole list of them with one POST. The right bar button
 * passes the loaded list to the batch follow, which takes its users as an argument and so also
 * works without a loaded view. The reply callbacks hold the controller weakly, update the shared
 * user objects, then tell the rest of the app by notification. Closing posts a refresh
 * notification before the delayed dismissal is scheduled.
 */
#include "community/people/UserRecommendsVC.h"

#include "account/MeTabNotifications.h"
#include "app/RXRightSlideChild.h"
#include "data/RXUser.h"
#include "data/UserPinProvider.h"
#include "net/RXRequest.h"
#include "ui/NaviBarItem.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/NavigationItem.h"

#include <QtCore/QStringList>

namespace {

const QString kRecommendsDismissCall = QStringLiteral("dismissRecommends");

} // namespace

UserRecommendsVC::UserRecommendsVC(QObject* parent)
    : RXUsersListVC({}, QString::fromLatin1(kPath), QString(), parent) {
    setTitle(QString::fromUtf8(kTitle));
}

void UserRecommendsVC::viewDidLoad() {
    RXUsersListVC::viewDidLoad();
    setupTopBar();
}

void UserRecommendsVC::setupTopBar() {
    // Only the phone's item is wired to close() here; on a tablet RXRightSlideChild supplies the
    // left item.
    if (platform::DeviceProfile::current().isPad()) {
        RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    } else {
        navigationItem()->setLeftBarButtonItem(new NaviBarItem(
            this, [this](platform::Control*, platform::Event*) { close(); },
            QString::fromUtf8(kCancelTitle), QString()));
    }
    navigationItem()->setRightBarButtonItem(new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { onTapFollowAll(); },
        QString::fromUtf8(kFollowAllTitle), QString()));
}

void UserRecommendsVC::close() {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(RXHomeLineNeedRefreshNotification));
    platform::DelayedCalls::perform(this, kRecommendsDismissCall, kCloseDelayMs,
                                    [this] { dismissViewControllerAnimated(true); });
}

void UserRecommendsVC::onTapFollowAll() {
    batchFollowRecommendUsers(allUsers());
}

void UserRecommendsVC::batchFollowRecommendUsers(const Users& users) {
    if (users.empty()) {
        return;
    }
    // One request is held at a time, so a second tap replaces a follow still under way.
    cancelCurrentRequest();
    auto sent = RXRequest::initWithMethod(RXRequest::POST, QString::fromLatin1(kFollowPath));
    const qint64 me = UserPinProvider::userID();
    QStringList ids;
    for (const std::shared_ptr<RXUser>& user : users) {
        // With the current user 7 and a list of 5, 7 and 9, the parameter becomes "5,9".
        if (user->userID() != me) {
            ids.append(QString::number(user->userID()));
        }
    }
    sent->setParameters({{QString::fromLatin1(kFollowIDsParam), ids.join(u',')}});
    QPointer<UserRecommendsVC> weak(this);
    // The request keeps its blocks, so a strong pointer captured in them would keep the request
    // alive through itself. The comparison in forget leaves a newer request in place when an older
    // one answers late.
    std::weak_ptr<RXRequest> asked = sent;
    const auto forget = [weak, asked] {
        if (weak && weak->request() == asked.lock()) {
            weak->setRequest(nullptr);
        }
    };
    // The list is captured by value, so the users live until the reply even if the table's list
    // changes meanwhile.
    sent->setCompletionBlock([weak, users, forget](const QString&) {
        if (!weak) {
            return;
        }
        forget();
        for (const std::shared_ptr<RXUser>& user : users) {
            user->setIsFollowing(true);
        }
        platform::ProgressHud::dismiss();
        if (weak->isViewLoaded()) {
            weak->tableView()->reloadData();
        }
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(kDidFollowUserNotification));
    });
    sent->setFailBlock([weak, forget](const QString&, qint64) {
        if (!weak) {
            return;
        }
        forget();
        if (weak->isViewLoaded()) {
            weak->stopRefreshAnimation();
        }
        platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(kFollowAllFailedText));
    });
    // Stored before start(), so that a callback finds it as the current request.
    setRequest(sent);
    sent->start();
    platform::ProgressHud::show(platform::ProgressHud::MaskType::None);
}
