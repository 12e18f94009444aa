#pragma once
// The completion handlers of one animated batch update of a table or collection view. They
// run together with the finished flag at the next turn of the clock, on the main thread, and
// not at all once the list (its lifetime token, or its QObject) is gone.

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace platform {

class UpdateCompletions {
public:
    using Handler = std::function<void(bool finished)>;

    UpdateCompletions(std::vector<Handler> handlers, std::weak_ptr<int> alive, QObject* context);

    // Schedules the handlers with `finished`; does nothing without handlers or a live list.
    void operator()(bool finished) const;

private:
    std::vector<Handler> handlers_;
    std::weak_ptr<int> alive_;
    QObject* context_;
};

} // namespace platform
