/*
 * Walks the process's open descriptors and shuts down connected sockets picked by port number.
 * Both entry points pass a callback to one shared walk, and its answer decides whether the walk
 * stops: drop ends at the first socket it shut down, dropAll goes through them all. Sockets are
 * shut down but not closed, so each descriptor stays with its owner.
 */
#include "tools/store-server/ConnectionDropper.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace storeserver {

namespace {

int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    // No real port equals -1, so sockets of other families, such as Unix ones, match nothing.
    return -1;
}

// Calls `visit` with each connected socket of the process and its local and peer ports, until
// it answers true; answers whether one did.
template <typename Visit>
bool anyConnection(const Visit& visit) {
    // Qt lists sockets under System; with Files alone they would be left out.
    const QStringList descriptors =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& name : descriptors) {
        bool isNumber = false;
        const int fd = name.toInt(&isNumber);
        struct stat info {};
        if (!isNumber || fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) {
            continue;
        }
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        // getpeername fails on a listening socket, so listeners are passed over and keep
        // accepting.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
            continue;
        }
        if (visit(fd, portOf(local), portOf(peer))) {
            return true;
        }
    }
    return false;
}

} // namespace

bool ConnectionDropper::drop(int localPort, int remotePort) {
    return anyConnection([&](int fd, int local, int peer) {
        // Shutdown runs only once both ports match; if it fails, the walk goes on.
        return local == localPort && peer == remotePort && shutdown(fd, SHUT_RDWR) == 0;
    });
}

void ConnectionDropper::dropAll(std::initializer_list<int> localPorts) {
    anyConnection([&](int fd, int local, int) {
        if (std::find(localPorts.begin(), localPorts.end(), local) != localPorts.end()) {
            shutdown(fd, SHUT_RDWR);
        }
        return false;
    });
}

} // namespace storeserver
