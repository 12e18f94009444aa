#pragma once
// A D-Bus session bus and a sound server of the test program's own, so that audio and the
// desktop's media controls run for real on a machine that has neither (CI): dbus-daemon with
// nothing that starts on demand, and pulseaudio with one null sink (a sound card that plays in
// real time into nothing). They start once per program, on first use, with their sockets under
// the program's own runtime folder, and end with it. Programs running side by side never
// share them.
//
// Call shared() before anything reaches the session bus or the sound system: Qt connects to
// both once per process. The session bus becomes Qt's session bus.

#include <QtCore/QString>

#include <memory>

class QProcess;

namespace testsupport {

class DesktopServices {
public:
    static DesktopServices& shared();
    ~DesktopServices();

    // Whether each runs (false where the daemon is not installed or did not start).
    bool hasBus() const { return !busAddress_.isEmpty(); }
    bool hasSound() const { return sound_ != nullptr; }
    QString busAddress() const { return busAddress_; }

    // Ends both (at the program's end).
    void stop();

private:
    DesktopServices();
    bool startBus();
    bool startSound();

    std::unique_ptr<QProcess> bus_;
    std::unique_ptr<QProcess> sound_;
    QString busAddress_;
};

} // namespace testsupport
