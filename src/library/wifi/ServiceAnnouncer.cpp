/*
 * Publishes one service through Avahi's client, whose callbacks run on a threaded poll. The
 * constructor sets up the poll and the client, onClientState() registers the service once the
 * daemon reports itself running, and the destructor withdraws it. A failed step leaves the object
 * alive but silent.
 */
#include "library/wifi/ServiceAnnouncer.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <QtCore/QByteArray>

struct ServiceAnnouncer::State {
    QByteArray name;
    QByteArray type;
    quint16 port = 0;
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiEntryGroup* group = nullptr;

    // Runs on the poll's thread (or inside avahi_client_new on the creating thread).
    static void onClientState(AvahiClient* client, AvahiClientState clientState, void* data) {
        auto* state = static_cast<State*>(data);
        // The running state can be reported again, so an existing group is left as it is.
        if (clientState != AVAHI_CLIENT_S_RUNNING || state->group) {
            return;
        }
        state->group = avahi_entry_group_new(client, nullptr, nullptr);
        if (!state->group) {
            return;
        }
        // All interfaces, IPv4 only; the null domain and host let the daemon use its own, and
        // nothing is published before the commit.
        if (avahi_entry_group_add_service(state->group, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET,
                                          AvahiPublishFlags(0), state->name.constData(),
                                          state->type.constData(), nullptr, nullptr, state->port,
                                          nullptr) == 0) {
            avahi_entry_group_commit(state->group);
        }
    }
};

ServiceAnnouncer::ServiceAnnouncer(const QString& name, const QString& type, quint16 port)
    : state_(std::make_unique<State>()) {
    state_->name = name.toUtf8();
    state_->type = type.toUtf8();
    state_->port = port;
    state_->poll = avahi_threaded_poll_new();
    if (!state_->poll) {
        return;
    }
    int error = 0;
    // The callback can run before this returns, while state_->client is still null, so it uses its
    // own client argument and needs name, type and port already set.
    state_->client = avahi_client_new(avahi_threaded_poll_get(state_->poll), AvahiClientFlags(0),
                                      &State::onClientState, state_.get(), &error);
    if (!state_->client) {
        return;
    }
    avahi_threaded_poll_start(state_->poll);
}

ServiceAnnouncer::~ServiceAnnouncer() {
    // Stopping ends the poll's thread first, so the client can be freed without the poll's lock.
    if (state_->poll) {
        avahi_threaded_poll_stop(state_->poll);
    }
    if (state_->client) {
        avahi_client_free(state_->client); // frees the entry group too
    }
    if (state_->poll) {
        avahi_threaded_poll_free(state_->poll);
    }
}

bool ServiceAnnouncer::isConnected() const {
    return state_->client != nullptr;
}
