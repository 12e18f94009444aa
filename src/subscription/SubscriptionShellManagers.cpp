/*
 * Runs each add of a book to the reader's card as an object of its own, so adds under way at the
 * same time share no request or completion. requestAddZestreadWithBookID builds an Add, files it
 * in adds_ under its own address and starts it. The DAO's answer comes back to that Add as
 * delegate; it leaves adds_ through finish and only then runs the caller's completion.
 */
#include "src/subscription/SubscriptionShellManagers.h"

#include "src/subscription/AddNewReadBookDAO.h"

#include "platform/core/DispatchQueue.h"

// One add: its request, and the caller's completion, run once.
class SubscriptionShellManagers::Add : public DAODelegate {
public:
    Add(SubscriptionShellManagers& owner, ZestreadAdded completion)
        : owner_(owner)
        , completion_(std::move(completion)) {
        dao_.setDelegate(this);
    }
    ~Add() override { dao_.setDelegate(nullptr); }

    AddNewReadBookDAO& dao() { return dao_; }

    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>&) override {
        done(true, dao_.cards().isEmpty() ? nullptr : dao_.cards().front());
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap&) override { done(false, nullptr); }

private:
    void done(bool success, const std::shared_ptr<ReadCardModel>& card) {
        // Completion and result are taken into locals before finish gives up the entry. By the
        // time the completion runs, pendingAdds no longer counts this add, so the completion may
        // start another.
        const ZestreadAdded completion = std::move(completion_);
        const QVariantMap result = dao_.resultDic();
        owner_.finish(this);
        if (completion) {
            completion(success, result, card);
        }
    }

    SubscriptionShellManagers& owner_;
    ZestreadAdded completion_;
    AddNewReadBookDAO dao_;
};

void SubscriptionShellManagers::installIntoApp() {
    ShellManagers::install(std::make_shared<SubscriptionShellManagers>());
}

SubscriptionShellManagers::SubscriptionShellManagers() = default;

SubscriptionShellManagers::~SubscriptionShellManagers() = default;

void SubscriptionShellManagers::requestAddZestreadWithBookID(qint64 bookID,
                                                             ZestreadAdded completion) {
    auto add = std::make_unique<Add>(*this, std::move(completion));
    Add* started = add.get();
    // Filed before the request starts, so that even an immediate answer finds its entry in finish.
    adds_.emplace(started, std::move(add));
    started->dao().requestAddZestreadWithBookID(bookID);
}

void SubscriptionShellManagers::finish(Add* add) {
    const auto found = adds_.find(add);
    if (found == adds_.end()) {
        return;
    }
    // The request is still reporting: it goes away on the next turn.
    std::shared_ptr<Add> finished(std::move(found->second));
    adds_.erase(found);
    platform::DispatchQueue::main()->async([finished] {});
}
