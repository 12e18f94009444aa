/*
 * Forwards the shell's statistics calls to the objects that do the work: two shared instances and
 * one registration object that this manager owns, after installIntoApp has put it in place.
 */
#include "src/stats/StatsShellManagers.h"

#include "src/stats/BookReadStatsSyncDelegate.h"
#include "src/stats/ReaderManager+SettingsStatistic.h"

void StatsShellManagers::installIntoApp() {
    ShellManagers::install(std::make_shared<StatsShellManagers>());
}

bool StatsShellManagers::syncStatistic() {
    return BookReadStatsSyncDelegate::sharedInstance().syncStatistic();
}

void StatsShellManagers::uploadSettingsStatistic() {
    ReaderManagerSettingsStatistic::forSharedHub().uploadSettingsStatistic();
}

void StatsShellManagers::registerCPA(Outcome completion) {
    cpaRegister_.registerCPA(std::move(completion));
}
