/*
 * Tracks what the caller wants (wanted_) apart from what the session has granted (cookie_), as the
 * answer to a request comes later. setInhibited() sends a request or gives the cookie back; when
 * an answer arrives, its handler compares it with the wish of that moment. At most one request is
 * under way or one cookie held, as requestInhibit() sends nothing while either is there.
 */
#include "platform/views/ScreenSaverInhibitor.h"

#include <QtCore/QCoreApplication>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

namespace platform {

namespace {

constexpr char kReason[] = "a book is being read";

QDBusMessage screenSaverCall(const char* method) {
    return QDBusMessage::createMethodCall(
        QLatin1String(ScreenSaverInhibitor::kService), QLatin1String(ScreenSaverInhibitor::kPath),
        QLatin1String(ScreenSaverInhibitor::kInterface), QLatin1String(method));
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject* parent)
    : QObject(parent) {}

ScreenSaverInhibitor::ScreenSaverInhibitor(QString connectionName, QObject* parent)
    : QObject(parent)
    , connectionName_(std::move(connectionName)) {}

// A name is looked up at each call, so the connection must have been registered under it before.
QDBusConnection ScreenSaverInhibitor::bus() const {
    return connectionName_.isEmpty() ? QDBusConnection::sessionBus()
                                     : QDBusConnection(connectionName_);
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    wanted_ = false;
    releaseCookie();
}

void ScreenSaverInhibitor::setInhibited(bool inhibited) {
    if (inhibited == wanted_) {
        return;
    }
    wanted_ = inhibited;
    if (inhibited) {
        requestInhibit();
    } else {
        releaseCookie();
    }
}

void ScreenSaverInhibitor::requestInhibit() {
    // An answer still on its way is taken care of when it arrives.
    if (pending_ || cookie_) {
        // On, off and on again before the answer comes sends one request: its cookie is simply
        // kept.
        return;
    }
    QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        // wanted_ stays true without a bus, so another try takes a change to false and back.
        return;
    }
    QDBusMessage call = screenSaverCall("Inhibit");
    call << QCoreApplication::applicationName() << QString::fromLatin1(kReason);
    pending_ = true;
    // A child of this object, so it is deleted with it and the handler can't run on a destroyed
    // inhibitor.
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                // Deleted later, as the watcher is still sending its signal here.
                finished->deleteLater();
                pending_ = false;
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    // A refusal leaves no cookie, so there is nothing to give back afterwards.
                    return;
                }
                cookie_ = reply.value();
                // Lifted while the request was on its way.
                if (!wanted_) {
                    releaseCookie();
                }
            });
}

void ScreenSaverInhibitor::releaseCookie() {
    if (!cookie_) {
        return;
    }
    QDBusMessage call = screenSaverCall("UnInhibit");
    // The cookie is copied into the message before it is cleared, so a second call finds none and
    // it is given back only once.
    call << *cookie_;
    cookie_.reset();
    QDBusConnection connection = bus();
    if (connection.isConnected()) {
        // The reply isn't waited for, which lets the destructor call this without blocking.
        connection.asyncCall(call);
    }
}

} // namespace platform
