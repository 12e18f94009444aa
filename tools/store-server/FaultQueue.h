#pragma once
// Faults that tests queue for the next requests of a gateway function or a community path:
// a dropped connection, an HTTP status, a reply that is not JSON, a chosen reply code (and
// message), a reply body given as it is, or a reply held until the test releases it.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace storeserver {

enum class FaultKind { Drop, Status, NotJson, Code, Body, Hold };

struct Fault {
    FaultKind kind = FaultKind::Code;
    int status = 0;   // FaultKind::Status
    QString location; // FaultKind::Status: a "Location" header, for redirects
    QString code;     // FaultKind::Code
    QString message;  // FaultKind::Code; empty: the code's own message
    QByteArray body;  // FaultKind::Body: the whole reply, sent as JSON with status 200

    // "drop", "status", "nonjson", "code", "body", "hold".
    static std::optional<FaultKind> kindNamed(const QString& name);
    QString kindName() const;
};

class FaultQueue {
public:
    // Targets: "function:<id>" for a gateway function, "path:<path>" for a community route.
    static QString functionTarget(const QString& functionId);
    static QString pathTarget(const QString& path);

    void add(const QString& target, const Fault& fault, int times);
    std::optional<Fault> take(const QString& target);

    // Blocks the calling request until release(), stop() or a minute has passed.
    void waitForRelease();
    // Lets every held request go on; answers how many there were.
    int release();
    int heldCount() const;
    // Releases all and lets no request wait any more (server shutting down).
    void stop();

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    QHash<QString, QList<Fault>> faults_;
    quint64 generation_ = 0;
    int held_ = 0;
    bool stopped_ = false;
};

} // namespace storeserver
