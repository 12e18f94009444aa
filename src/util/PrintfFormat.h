#pragma once
// Fills the app's printf-style format texts ("%ld秒前", "%.1f", "%@+%@", "%02X") the same way
// in every locale: integers, fixed-point reals rounded as C's printf rounds them, and texts.

#include <QtCore/QString>

#include <initializer_list>
#include <variant>

class PrintfFormat {
public:
    // One argument: an integer (any length modifier reads it), a real, or a text (for %@ and %s).
    using Argument = std::variant<qint64, double, QString>;

    // Conversions: d, i, ld, lld, u, lu, x, X (with flags 0 and -, a width, and a precision
    // for f), f, @, s and %%. A conversion with no argument left, or of the wrong kind, writes
    // nothing; a real given to an integer conversion is cut towards zero.
    static QString format(const char* format, std::initializer_list<Argument> arguments);

    // A real with `precision` decimals, rounded as printf's "%.Nf" (ties to even on the
    // exact binary value), always with a '.' as the decimal separator.
    static QString fixed(double value, int precision);
};
