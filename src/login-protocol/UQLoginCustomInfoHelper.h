#pragma once
// Conversions the login client and the registration screens share: dotted versions packed into
// an integer, the network type text, the ticket's date text, IPv4 texts, and a guard that drops
// a second tap made too soon after the first.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

class UQLoginCustomInfoHelper {
public:
    static constexpr double kDefaultClickInterval = 500;

    // Up to four dot-separated numbers in the top bytes of a 32-bit value, the last part
    // highest; 0 for an empty text or more than four parts.
    static quint32 getIntFromString(const QString& text, const QString& separator);
    // "WIFI", "3G" or "Newwork Not Connected", as the reachability monitor sees the network.
    static QString getNetworkType();
    // "yyyy-MM-dd HH:mm:ss" in the local time zone; empty for an invalid date.
    static QString stringFromDate(const QDateTime& date);
    // The date such a text names; nothing for an empty or unreadable text.
    static std::optional<QDateTime> dateFromString(const QString& text);
    // The address in network byte order as the platform keeps it in memory; 0 when the text
    // is not a dotted IPv4 address.
    static quint32 getIntFromIP4(const QString& text);
    static QString getIP4FromInt(quint32 value);
    // True when the last accepted tap was less than `intervalMs` ago (500 when negative);
    // otherwise remembers now and answers false. Main thread.
    static bool fastClicked(double intervalMs);
    static bool fastClicked() { return fastClicked(kDefaultClickInterval); }
    // Forgets the last accepted tap, as at process start (tests).
    static void forgetLastClick();
};
