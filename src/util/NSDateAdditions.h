#pragma once
// The day texts of store modules read as dates, and the calendar fields of a date (the date
// extension NSDateAdditions).

#include <QtCore/QDateTime>
#include <QtCore/QString>

class NSDateAdditions {
public:
    // The "yyyy-MM-dd" day at 20:00:00 Shanghai time; no date when the text does not parse.
    // Makes "Asia/Shanghai" the process's default zone for the rest of the run, first.
    static QDateTime dateWithString(const QString& day);

    // Fields of the date in the current calendar; 0 for no date.
    static int getDay(const QDateTime& date);
    static int getMonth(const QDateTime& date);
    static int getYear(const QDateTime& date);
    static int getHour(const QDateTime& date);
    static int getMinute(const QDateTime& date);
};
