#pragma once
// Closes the connection a request came on without answering it, as a lost network would:
// the server library has no call for that, so the socket is found by its two ports.

namespace storeserver {

class ConnectionDropper {
public:
    // Shuts down the process's TCP socket from localPort to remotePort; false when none is.
    static bool drop(int localPort, int remotePort);
};

} // namespace storeserver
