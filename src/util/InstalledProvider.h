#pragma once
// The one installed provider of a kind: later subsystems install theirs, the base folders ask
// for the one in use. Until one is installed (and after installing null) the kind's own
// defaults answer. Safe from any thread.

#include <memory>
#include <mutex>

template <class Provider>
class InstalledProvider {
public:
    static void install(std::shared_ptr<Provider> provider) {
        State& state = stateOf();
        const std::lock_guard lock(state.mutex);
        state.provider = std::move(provider);
    }

    // Never null.
    static std::shared_ptr<Provider> current() {
        State& state = stateOf();
        const std::lock_guard lock(state.mutex);
        if (!state.provider) {
            state.provider = std::make_shared<Provider>();
        }
        return state.provider;
    }

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<Provider> provider;
    };
    static State& stateOf() {
        static State state;
        return state;
    }
};
