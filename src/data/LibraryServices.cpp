/*
 * Holds one process-wide services object, swapped and handed out under one mutex; callers share
 * ownership, so a replaced object lives until they let go.
 */
#include "src/data/LibraryServices.h"

#include <mutex>

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<LibraryServices> services;
};

Installed& installedServices() {
    static Installed installed;
    return installed;
}

} // namespace

void LibraryServices::install(std::shared_ptr<LibraryServices> services) {
    Installed& state = installedServices();
    const std::lock_guard lock(state.mutex);
    state.services = std::move(services);
}

std::shared_ptr<LibraryServices> LibraryServices::current() {
    Installed& state = installedServices();
    const std::lock_guard lock(state.mutex);
    // Also reached after install(nullptr). Creating the default under the lock gives simultaneous
    // first callers the same object.
    if (!state.services) {
        state.services = std::make_shared<LibraryServices>();
    }
    return state.services;
}
