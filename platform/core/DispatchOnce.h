#pragma once
// Runs a block exactly once, however many threads ask for it first at the same time; every
// caller returns only after the block has run. Keep one as a static or a member.

#include <functional>
#include <mutex>

namespace platform {

class DispatchOnce {
public:
    void run(const std::function<void()>& fn) { std::call_once(flag_, fn); }

private:
    std::once_flag flag_;
};

} // namespace platform
