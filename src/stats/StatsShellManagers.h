#pragma once
// The app shell's managers with the usage statistics in place: the reading-session upload
// (BookReadStatsSyncDelegate), the reader-settings statistic of the shared hub and the
// launch's install registration (CPARegisterDAO). Everything else is the attribution
// managers' (the install report) and, below them, the sharing managers'.
// Installed by installIntoApp. Main thread only.

#include "src/stats/CPARegisterDAO.h"
#include "src/stats/attribution/AttributionShellManagers.h"

class StatsShellManagers : public AttributionShellManagers {
public:
    static void installIntoApp();

    bool syncStatistic() override;
    void uploadSettingsStatistic() override;
    void registerCPA(Outcome completion) override;

private:
    // The app manager's one registration object.
    CPARegisterDAO cpaRegister_;
};
