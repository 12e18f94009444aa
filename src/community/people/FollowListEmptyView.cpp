/*
 * Sets the picture and small title of an empty follow list and carries out its button's jump to
 * the timeline.
 */
#include "community/people/FollowListEmptyView.h"

#include "app/MainTabBarVCForiPhone.h"
#include "app/RXRightSlideChild.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/ViewController.h"

void FollowListEmptyView::setPicture(ResultSectionView& view, const QString& littleTitle) {
    view.setImage(platform::Image::named(QString::fromLatin1(kImage)));
    view.setLittleTitle(littleTitle);
}

void FollowListEmptyView::gotoTimeline(platform::ViewController& page) {
    // The queued block holds only a weak pointer, so a page destroyed before that turn is skipped
    // rather than dereferenced.
    QPointer<platform::ViewController> weak(&page);
    platform::DispatchQueue::main()->async([weak] {
        if (weak) {
            RXRightSlideChild::closeSlideVC(*weak);
        }
    });
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(RXWillOpenTimelineNotification));
}
