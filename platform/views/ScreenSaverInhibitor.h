#pragma once
// Keeps the desktop session's screen saver off while the application's idle timer is disabled:
// asks org.freedesktop.ScreenSaver on the session bus to inhibit it, and lifts the inhibition
// again. Without a session bus (or without that service) nothing happens. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

class QDBusConnection;

namespace platform {

class ScreenSaverInhibitor : public QObject {
    Q_OBJECT

public:
    static constexpr char kService[] = "org.freedesktop.ScreenSaver";
    static constexpr char kPath[] = "/org/freedesktop/ScreenSaver";
    static constexpr char kInterface[] = "org.freedesktop.ScreenSaver";

    // Over the session bus.
    explicit ScreenSaverInhibitor(QObject* parent = nullptr);
    // Over the bus connection made earlier under `connectionName` (tests use a bus of their
    // own).
    ScreenSaverInhibitor(QString connectionName, QObject* parent);
    ~ScreenSaverInhibitor() override;

    // Inhibits (true) or lifts the inhibition (false); a repeated value changes nothing.
    void setInhibited(bool inhibited);
    bool isInhibited() const { return wanted_; }
    // The cookie of the inhibition the session granted, while one is held.
    std::optional<uint> cookie() const { return cookie_; }

private:
    QDBusConnection bus() const;
    void requestInhibit();
    void releaseCookie();

    // Empty: the session bus.
    QString connectionName_;
    bool wanted_ = false;
    bool pending_ = false;
    std::optional<uint> cookie_;
};

} // namespace platform
