#pragma once
// The account services with the sharing hub in its place: a login and the points manager's
// poll ask ZOZuruDelegate for fresh community counts, which the "me" tab reads from it.
// Everything else is the account's requests. Installed by ZOZuruDelegate::installIntoApp.
// Main thread only.

#include "src/account/AccountRequestServices.h"

class SharingAccountServices : public AccountRequestServices {
public:
    void updateTimelineNotification() override;
    int followerNotifCount() const override;
    int atMeNotifCount() const override;
    int commentNotifCount() const override;
    int msgNotifCount() const override;
    int generalNotifCount() const override;
};
