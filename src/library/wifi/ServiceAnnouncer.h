#pragma once
// Announces a service on the local network through the Avahi daemon while it lives. Without a
// running daemon it announces nothing and says nothing.

#include <QtCore/QString>

#include <memory>

class ServiceAnnouncer {
public:
    ServiceAnnouncer(const QString& name, const QString& type, quint16 port);
    ~ServiceAnnouncer();
    ServiceAnnouncer(const ServiceAnnouncer&) = delete;
    ServiceAnnouncer& operator=(const ServiceAnnouncer&) = delete;

    // A daemon took the client (the announcement itself follows asynchronously).
    bool isConnected() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
