#pragma once
// The app shell's managers with the subscription cards in their place: adding a book to the
// reader's card goes to the card service (AddNewReadBookDAO). Everything else is the points
// managers'. Installed by installIntoApp. Main thread only.

#include "src/commerce/points/PointsShellManagers.h"

#include <map>
#include <memory>

class AddNewReadBookDAO;

class SubscriptionShellManagers : public PointsShellManagers {
public:
    // Makes these the app's managers.
    static void installIntoApp();

    SubscriptionShellManagers();
    ~SubscriptionShellManagers() override;

    // Each add has a request of its own, so the card handed on is the one this add made.
    void requestAddZestreadWithBookID(qint64 bookID, ZestreadAdded completion) override;

    // Adds under way.
    std::size_t pendingAdds() const { return adds_.size(); }

private:
    class Add;
    void finish(Add* add);

    std::map<Add*, std::unique_ptr<Add>> adds_;
};
