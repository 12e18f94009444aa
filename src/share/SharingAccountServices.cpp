/*
 * Forwards each call to the shared ZOZuruDelegate and keeps no state of its own. A count is read
 * from the hub at the moment of the call, so nothing here can go stale between an update and a
 * read.
 */
#include "src/share/SharingAccountServices.h"

#include "src/share/ZOZuruDelegate.h"

void SharingAccountServices::updateTimelineNotification() {
    ZOZuruDelegate::sharedInstance().updateTimelineNotification();
}

int SharingAccountServices::followerNotifCount() const {
    return ZOZuruDelegate::sharedInstance().followerNotifCount();
}

int SharingAccountServices::atMeNotifCount() const {
    return ZOZuruDelegate::sharedInstance().atMeNotifCount();
}

int SharingAccountServices::commentNotifCount() const {
    return ZOZuruDelegate::sharedInstance().commentNotifCount();
}

int SharingAccountServices::msgNotifCount() const {
    return ZOZuruDelegate::sharedInstance().msgNotifCount();
}

int SharingAccountServices::generalNotifCount() const {
    return ZOZuruDelegate::sharedInstance().generalNotifCount();
}
