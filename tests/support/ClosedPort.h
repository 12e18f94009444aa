#pragma once
// A loopback TCP port where nothing listens, held so for as long as the object lives: its
// socket is bound but never listens, so connections to it are refused and no other program
// (a server of a test running beside this one) can take the port meanwhile. A port merely
// found free a moment ago could be taken by then.

#include <QtCore/QtGlobal>

namespace testsupport {

class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    // The port on 127.0.0.1; 0 when none could be held.
    quint16 port() const { return port_; }

private:
    int socket_ = -1;
    quint16 port_ = 0;
};

} // namespace testsupport
