#pragma once
// Asks the device store to restore the reader's earlier book purchases, for the store-purchase
// list's "找回已购". The payment side installs the restorer that does it; until then a logged-out
// reader is asked to log in and a logged-in one gets nothing. Main thread only.

#include <memory>

// Posted (no object) once a restore has finished and the reader confirmed its result.
inline constexpr char QVMsgIAPRestoreFinished[] = "QVMsgIAPRestoreFinished";

class IAPRestorer {
public:
    virtual ~IAPRestorer() = default;

    static IAPRestorer& shared();
    // Installs a restorer (nullptr: back to the one that only asks for a login).
    static void install(std::unique_ptr<IAPRestorer> restorer);

    // Logged out: posts QVMsgUserNeedLogin. Logged in: restores (nothing here).
    virtual void requestRestoreCompletedTransactions();
};
