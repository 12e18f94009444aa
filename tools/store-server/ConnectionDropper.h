#pragma once
// Closes the connection a request came on without answering it, as a lost network would:
// the server library has no call for that, so the socket is found by its two ports.

#include <initializer_list>

namespace storeserver {

class ConnectionDropper {
public:
    // Shuts down the process's TCP socket from localPort to remotePort; false when none is.
    static bool drop(int localPort, int remotePort);
    // Shuts down every connection the process accepted on one of `localPorts`: at a stop, so
    // that idle kept-alive connections do not hold the server's workers for their time-out.
    static void dropAll(std::initializer_list<int> localPorts);
};

} // namespace storeserver
