/*
 * Words the empty view of a list of fans and has the notification counts updated when the viewer's
 * own list arrives.
 */
#include "community/people/RXFansUserListVC.h"

#include "account/AccountServices.h"
#include "community/people/FollowListEmptyView.h"

RXFansUserListVC::RXFansUserListVC(QObject* parent)
    : RXUsersListVC({}, QString::fromLatin1(kPath), QString::fromLatin1(kPath), parent) {
    setTitle(QString::fromUtf8(kTitle));
}

void RXFansUserListVC::onDidUpdateUsers(Users users) {
    RXUsersListVC::onDidUpdateUsers(std::move(users));
    // Another user's fans have no bearing on the signed-in user's counts, so only an own list
    // triggers the update.
    if (isMyFans_) {
        AccountServices::shared().updateTimelineNotification();
    }
}

ResultSectionView* RXFansUserListVC::emptyView() {
    ResultSectionView* view = RXUsersListVC::emptyView();
    FollowListEmptyView::word(*view, QString::fromUtf8(isMyFans_ ? kOwnEmptyText : kOtherEmptyText),
                              this, &RXFansUserListVC::GotoTimeline);
    return view;
}

void RXFansUserListVC::GotoTimeline(platform::Button*) {
    FollowListEmptyView::gotoTimeline(*this);
}
