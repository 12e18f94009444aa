#pragma once
// Faults tests queue for the next requests of the file routes: a wrong or unknown
// Content-Range, none, the whole file for a range, a connection dropped or stalled after some
// bytes, an error page. A fault may be kept for one file and for requests whose range starts
// at or after an offset, or for the one-byte probe ("bytes=0-0") only.

#include <QtCore/QList>
#include <QtCore/QString>

#include <mutex>
#include <optional>

namespace storeserver {

enum class ContentFaultKind {
    WrongRange,     // 206, Content-Range shifted by one byte
    UnknownTotal,   // 206, Content-Range "bytes a-b/*"
    NoContentRange, // 206 without Content-Range
    IgnoreRange,    // 200 with the whole file
    Drop,           // the usual answer, cut after `bytes` body bytes
    Stall,          // the usual answer, held after `bytes` body bytes until released
    NotFound,       // 404 with an HTML page
    ServerError,    // 500 with an HTML page
    Redirect,       // 302 to `location`
};

struct ContentFault {
    ContentFaultKind kind = ContentFaultKind::NotFound;
    qint64 bytes = 0;   // Drop, Stall
    QString location;   // Redirect
    QString key;        // the file ("book/7", "reader/x.ttf"); empty: any
    qint64 from = -1;   // only ranges starting at or after this offset; -1: any
    bool probe = false; // only "bytes=0-0"

    // "wrong_range", "unknown_total", "no_content_range", "ignore_range", "drop", "stall",
    // "not_found", "server_error", "redirect".
    static std::optional<ContentFaultKind> kindNamed(const QString& name);
    QString kindName() const;
};

class ContentFaults {
public:
    void add(const ContentFault& fault, int times);
    // The first queued fault that applies to a request of `key` whose range starts at
    // `start` (0 without a range); `probe` for "bytes=0-0".
    std::optional<ContentFault> take(const QString& key, qint64 start, bool probe);
    void clear();

private:
    struct Queued {
        ContentFault fault;
        int times = 0;
    };

    std::mutex mutex_;
    QList<Queued> queued_;
};

} // namespace storeserver
