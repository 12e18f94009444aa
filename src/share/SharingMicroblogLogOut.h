#pragma once
// The microblog log-out the account runs when its caches are cleared: the sharing hub's client
// logs out, which forgets the saved authorisation. Installed by ZOZuruDelegate::installIntoApp.
// Main thread only.

#include "src/data/MicroblogLogOutProvider.h"

class SharingMicroblogLogOut : public MicroblogLogOutProvider {
public:
    void logOutMicroblog() override;
};
