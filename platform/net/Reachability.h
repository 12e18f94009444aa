#pragma once
// Whether the network can be reached, and whether through Wi-Fi, with a signal when that
// changes. Read from the system's network information when a backend loads, else taken to
// be reachable via Wi-Fi; tests set the state with setOverride.

#include <QtCore/QObject>

#include <atomic>
#include <optional>

namespace platform {

class Reachability : public QObject {
    Q_OBJECT

public:
    // The numbers are the ones the app stores and compares.
    enum class Status { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };
    Q_ENUM(Status)

    // Made on first use; lives on the main thread.
    static Reachability& shared();

    Reachability();

    // Safe from any thread.
    Status status() const { return status_.load(); }
    bool isReachable() const { return status() != Status::NotReachable; }
    bool isReachableViaWiFi() const { return status() == Status::ReachableViaWiFi; }

    // Replaces what the system reports (nothing: back to the system). Emits statusChanged when
    // the status moves. Call on the main thread.
    void setOverride(std::optional<Status> status);

Q_SIGNALS:
    // On the main thread, once per change of status().
    void statusChanged(platform::Reachability::Status status);

private:
    void update();
    Status systemStatus() const;

    std::atomic<Status> status_{Status::ReachableViaWiFi};
    std::optional<Status> override_;
    bool backendLoaded_ = false;
};

} // namespace platform
