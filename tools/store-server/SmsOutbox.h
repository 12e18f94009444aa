#pragma once
// Where the local server's text messages go: it has no telephone network, so each code it
// "sends" is appended to `sms-outbox.txt` in its data folder (readable by its user only), one
// line per message, for the person trying the app to read.

#include <QtCore/QString>

namespace storeserver {

class Store;

class SmsOutbox {
public:
    // Appends "<phone> <code>" with the time; does nothing for a database in memory.
    static void deliver(const Store& store, const QString& phone, const QString& code);
};

} // namespace storeserver
