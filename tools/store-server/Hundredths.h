#pragma once
// Amounts of the wallet currency as the server keeps them: whole hundredths, so sums and
// debits are exact. Replies carry them as decimal numbers; hooks take them as decimal texts.

#include <QtCore/QString>

#include <optional>

namespace storeserver {

class Hundredths {
public:
    // "12", "12.5", "-0.07", "300000.14": the exact hundredths; nothing for any other text
    // (more than two decimals, exponents, blanks, or beyond ten digits before the point).
    static std::optional<qint64> fromText(const QString& text);
    // The amount as a reply's number.
    static double toAmount(qint64 hundredths) { return double(hundredths) / 100.0; }
};

} // namespace storeserver
