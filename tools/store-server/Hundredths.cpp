/*
 * Turns decimal text into whole hundredths with integer arithmetic only, so no rounding can creep
 * in.
 */
#include "tools/store-server/Hundredths.h"

#include <QtCore/QRegularExpression>

namespace storeserver {

std::optional<qint64> Hundredths::fromText(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(-?)([0-9]{1,10})(?:\\.([0-9]{1,2}))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // Padding makes "12.5" count 50 and not 5, giving 1250; no decimals become "00".
    QString cents = match.captured(3);
    while (cents.size() < 2) {
        cents.append(u'0');
    }
    const qint64 value = match.captured(2).toLongLong() * 100 + cents.toLongLong();
    // The sign goes on last, since the whole part of "-0.07" is 0 and would lose it.
    return match.captured(1).isEmpty() ? value : -value;
}

} // namespace storeserver
