#pragma once
// The process's memory figures, as the kernel reports them.

#include <QtCore/QByteArray>
#include <QtCore/QFile>

namespace benchsupport {

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS"); 0 when unreadable.
inline qint64 statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

} // namespace benchsupport
