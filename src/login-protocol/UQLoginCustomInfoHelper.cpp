#include "src/login-protocol/UQLoginCustomInfoHelper.h"

#include "platform/core/Clock.h"
#include "platform/core/DateFormatter.h"
#include "platform/net/Reachability.h"

#include <QtCore/QStringList>

#include <arpa/inet.h>

#include <atomic>

namespace {

constexpr char kWifi[] = "WIFI";
constexpr char kCellular[] = "3G";
constexpr char kNotConnected[] = "Newwork Not Connected";
constexpr char kDateFormat[] = "yyyy-MM-dd HH:mm:ss";
constexpr int kMaxVersionParts = 4;

// Milliseconds since 1970 of the last accepted tap; 0 is never.
std::atomic<qint64> lastClickMs{0};

// One formatter for both directions; it follows the process's local zone at each call. The
// POSIX locale keeps the digits ASCII so every text written can be read back.
const platform::DateFormatter& ticketDateFormatter() {
    static const platform::DateFormatter formatter{QString::fromLatin1(kDateFormat)};
    return formatter;
}

} // namespace

quint32 UQLoginCustomInfoHelper::getIntFromString(const QString& text, const QString& separator) {
    if (text.isEmpty()) {
        return 0;
    }
    const QStringList parts = text.split(separator);
    if (parts.isEmpty() || parts.size() > kMaxVersionParts) {
        return 0;
    }
    quint32 value = 0;
    // The last part lands in bits 24 to 31, each earlier one a byte lower.
    int shift = 24;
    for (auto part = parts.crbegin(); part != parts.crend(); ++part, shift -= 8) {
        value |= (part->toUInt() & 0xFFu) << shift;
    }
    return value;
}

QString UQLoginCustomInfoHelper::getNetworkType() {
    switch (platform::Reachability::shared().status()) {
    case platform::Reachability::Status::ReachableViaWiFi:
        return QString::fromLatin1(kWifi);
    case platform::Reachability::Status::ReachableViaWWAN:
        return QString::fromLatin1(kCellular);
    case platform::Reachability::Status::NotReachable:
        break;
    }
    return QString::fromLatin1(kNotConnected);
}

QString UQLoginCustomInfoHelper::stringFromDate(const QDateTime& date) {
    return date.isValid() ? ticketDateFormatter().format(date) : QString();
}

std::optional<QDateTime> UQLoginCustomInfoHelper::dateFromString(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QDateTime date = ticketDateFormatter().parse(text);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

quint32 UQLoginCustomInfoHelper::getIntFromIP4(const QString& text) {
    in_addr address{};
    if (text.isEmpty() || inet_pton(AF_INET, text.toLatin1().constData(), &address) != 1) {
        return 0;
    }
    return address.s_addr;
}

QString UQLoginCustomInfoHelper::getIP4FromInt(quint32 value) {
    in_addr address{};
    address.s_addr = value;
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &address, text, sizeof text) == nullptr) {
        return {};
    }
    return QString::fromLatin1(text);
}

bool UQLoginCustomInfoHelper::fastClicked(double intervalMs) {
    const double interval = intervalMs < 0 ? kDefaultClickInterval : intervalMs;
    const qint64 now = platform::Clock::current().currentMSecsSinceEpoch();
    const qint64 last = lastClickMs.load();
    // A clock set back since the last tap does not drop every tap until it catches up.
    if (last != 0 && now >= last && double(now - last) < interval) {
        return true;
    }
    lastClickMs.store(now);
    return false;
}

void UQLoginCustomInfoHelper::forgetLastClick() {
    lastClickMs.store(0);
}
