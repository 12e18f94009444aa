#pragma once
// The app shell's managers with the usage statistics in place: the reading-session upload
// (BookReadStatsSyncDelegate), the reader-settings statistic of the shared hub and the
// launch's install registration (CPARegisterDAO). Everything else is the sharing managers'.
// Installed by installIntoApp. Main thread only.

#include "src/share/SharingShellManagers.h"
#include "src/stats/CPARegisterDAO.h"

class StatsShellManagers : public SharingShellManagers {
public:
    static void installIntoApp();

    bool syncStatistic() override;
    void uploadSettingsStatistic() override;
    void registerCPA(Outcome completion) override;

private:
    // The app manager's one registration object.
    CPARegisterDAO cpaRegister_;
};
