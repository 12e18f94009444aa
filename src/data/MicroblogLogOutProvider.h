#pragma once
// The microblog client's log-out, run when the account's caches are cleared. The microblog
// client installs its own; until then nothing happens.

#include "src/util/InstalledProvider.h"

class MicroblogLogOutProvider : public InstalledProvider<MicroblogLogOutProvider> {
public:
    virtual ~MicroblogLogOutProvider() = default;

    // Forgets the microblog client's stored authorisation.
    virtual void logOutMicroblog() {}
};
