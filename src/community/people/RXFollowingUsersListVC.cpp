/*
 * Gives the shared user list the path and title for followed users and words its empty view.
 */
#include "community/people/RXFollowingUsersListVC.h"

#include "community/people/FollowListEmptyView.h"

RXFollowingUsersListVC::RXFollowingUsersListVC(QObject* parent)
    : RXUsersListVC({}, QString::fromLatin1(kPath), QString::fromLatin1(kPath), parent) {
    setTitle(QString::fromUtf8(kTitle));
}

ResultSectionView* RXFollowingUsersListVC::emptyView() {
    ResultSectionView* view = RXUsersListVC::emptyView();
    // The text is chosen on each call, so isMyFollowing_ has to be set before the empty view is
    // requested.
    FollowListEmptyView::word(*view,
                              QString::fromUtf8(isMyFollowing_ ? kOwnEmptyText : kOtherEmptyText),
                              this, &RXFollowingUsersListVC::GotoTimeline);
    return view;
}

void RXFollowingUsersListVC::GotoTimeline(platform::Button*) {
    FollowListEmptyView::gotoTimeline(*this);
}
