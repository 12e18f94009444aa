#pragma once
// The requests the server answered, newest last, for tests to read back. Values of keys,
// passwords, tickets and cookies are replaced before an entry is kept.

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <mutex>

namespace storeserver {

class RequestLog {
public:
    void add(QVariantMap entry);
    QVariantList entries() const;
    void clear();

    // `values` with the value of every secret-bearing key (at any depth) replaced.
    static QVariantMap redacted(const QVariantMap& values);

private:
    mutable std::mutex mutex_;
    QVariantList entries_;
};

} // namespace storeserver
