#pragma once
// Moves an instant between GMT and the wall time of the default zone (the date extension
// Utils).

#include <QtCore/QDateTime>

class NSDateUtils {
public:
    // The date plus the default zone's offset from GMT at that date.
    static QDateTime toLocalTime(const QDateTime& date);
    // The date minus that offset.
    static QDateTime toGlobalTime(const QDateTime& date);
};
