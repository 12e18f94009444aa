/*
 * Converts loosely typed decoded values into the types that model properties have, and reads or
 * writes values by dotted key. The conversions look at the stored type and answer nothing, not a
 * default, when the value does not fit, so a caller can tell a real 0 or false from a failure.
 * Text holding a number goes through one parser shared by the integer, real and boolean
 * conversions. The functions keep no state; the writer changes just the dictionary it is given.
 */
#include "platform/components/ModelMapper.h"

#include <QtCore/QLocale>
#include <QtCore/QMetaType>
#include <QtCore/QTimeZone>

#include <cmath>

namespace platform {

namespace {

constexpr char kServerDateFormat[] = "yyyy-MM-dd HH:mm:ss";
// Integers up to 2^53 are exact in a double, so those print without a fraction.
constexpr double kExactIntegerLimit = 9007199254740992.0;

// Bool is not in the list: the conversions that accept it test for it separately, and toDate()
// turns it away.
bool isNumber(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant& value) {
    const int type = value.metaType().id();
    return type == QMetaType::Double || type == QMetaType::Float;
}

bool isText(const QVariant& value) {
    return value.metaType().id() == QMetaType::QString;
}

bool isBool(const QVariant& value) {
    return value.metaType().id() == QMetaType::Bool;
}

// The C locale makes "1.5" read the same whatever the user's region; text such as "inf" is refused
// by the finite check.
std::optional<double> parseNumber(const QString& text) {
    bool ok = false;
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

} // namespace

bool ModelValue::isMissing(const QVariant& value) {
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}

std::optional<QString> ModelValue::toText(const QVariant& value) {
    if (isText(value)) {
        return value.toString();
    }
    if (isBool(value)) {
        return QString::number(value.toBool() ? 1 : 0);
    }
    if (isReal(value)) {
        const double number = value.toDouble();
        if (!std::isfinite(number)) {
            return std::nullopt;
        }
        // 2.0 becomes "2" here, while 2.5 goes on to the 17 digits below, which are enough for a
        // double to read back unchanged. The limit also keeps the cast to qint64 in range.
        if (number == std::trunc(number) && std::fabs(number) < kExactIntegerLimit) {
            return QString::number(qint64(number));
        }
        return QString::number(number, 'g', 17);
    }
    if (isNumber(value)) {
        return value.toString();
    }
    return std::nullopt;
}

std::optional<qint64> ModelValue::toInteger(const QVariant& value) {
    if (isBool(value)) {
        return value.toBool() ? 1 : 0;
    }
    if (isNumber(value) && !isReal(value)) {
        return value.toLongLong();
    }
    std::optional<double> number;
    if (isReal(value)) {
        number = value.toDouble();
    } else if (isText(value)) {
        // Whole numbers first, so ids beyond 2^53 in text form stay exact.
        bool ok = false;
        const qint64 whole = value.toString().trimmed().toLongLong(&ok);
        if (ok) {
            return whole;
        }
        // "12.7" is not a whole number, so it arrives here and is cut to 12 below; "-12.7" gives
        // -12.
        number = parseNumber(value.toString());
    }
    // 2^63 is about 9.22e18; stopping at 9.2e18 keeps the cast below within qint64, as converting
    // a double beyond that range is undefined.
    if (!number || !std::isfinite(*number) || std::fabs(*number) >= 9.2e18) {
        return std::nullopt;
    }
    return qint64(std::trunc(*number));
}

std::optional<double> ModelValue::toReal(const QVariant& value) {
    if (isBool(value)) {
        return value.toBool() ? 1.0 : 0.0;
    }
    if (isNumber(value)) {
        return value.toDouble();
    }
    if (isText(value)) {
        return parseNumber(value.toString());
    }
    return std::nullopt;
}

std::optional<bool> ModelValue::toBool(const QVariant& value) {
    if (isBool(value)) {
        return value.toBool();
    }
    if (isNumber(value)) {
        return value.toDouble() != 0.0;
    }
    if (isText(value)) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("yes")) {
            return true;
        }
        if (text == QLatin1String("false") || text == QLatin1String("no")) {
            return false;
        }
        // Text that is none of the four words is judged as a number: "0" is false, "2" is true,
        // "maybe" gives nothing.
        if (const std::optional<double> number = parseNumber(text)) {
            return *number != 0.0;
        }
    }
    return std::nullopt;
}

std::optional<QVariantMap> ModelValue::toDictionary(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        return value.toMap();
    }
    return std::nullopt;
}

std::optional<QVariantList> ModelValue::toList(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        return value.toList();
    }
    if (value.metaType() == QMetaType::fromType<QStringList>()) {
        return value.toList();
    }
    return std::nullopt;
}

std::optional<QStringList> ModelValue::toTextList(const QVariant& value) {
    const std::optional<QVariantList> list = toList(value);
    if (!list) {
        return std::nullopt;
    }
    QStringList texts;
    for (const QVariant& element : *list) {
        const std::optional<QString> text = toText(element);
        // One element without a text form, such as a null or a dictionary, rejects the whole list,
        // so no shortened list comes back.
        if (!text) {
            return std::nullopt;
        }
        texts << *text;
    }
    return texts;
}

std::optional<QUrl> ModelValue::toUrl(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QUrl) {
        return value.toUrl();
    }
    // Numbers and booleans would convert to text, so they are kept out here: 42 does not become a
    // relative URL.
    const std::optional<QString> text = isText(value) ? toText(value) : std::nullopt;
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(text->trimmed());
    return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
}

std::optional<QDateTime> ModelValue::toDate(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime) {
        return value.toDateTime();
    }
    if (isNumber(value)) {
        const double seconds = value.toDouble();
        if (!std::isfinite(seconds)) {
            return std::nullopt;
        }
        // Counting in milliseconds keeps fractions of a second: 1.5 becomes 1500.
        return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)),
                                              QTimeZone::utc());
    }
    if (!isText(value)) {
        return std::nullopt;
    }
    const QString text = value.toString().trimmed();
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid()) {
        date = QLocale::c().toDateTime(text, QString::fromLatin1(kServerDateFormat));
    }
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

QVariant ModelValue::valueForKey(const QVariantMap& dictionary, const QString& key) {
    const auto exact = dictionary.constFind(key);
    // An exact match wins over the path: with {"a.b": 1, "a": {"b": 2}} the key "a.b" gives 1.
    if (exact != dictionary.constEnd()) {
        return *exact;
    }
    if (!key.contains(QLatin1Char('.'))) {
        return {};
    }
    const QStringList path = key.split(QLatin1Char('.'));
    QVariant current = dictionary;
    for (const QString& step : path) {
        const std::optional<QVariantMap> level = toDictionary(current);
        if (!level) {
            return {};
        }
        // A missing step leaves an invalid value, which ends the walk at the next step or, after
        // the last one, is returned as missing.
        current = level->value(step);
    }
    return current;
}

void ModelValue::setValueForKey(QVariantMap& dictionary, const QString& key,
                                const QVariant& value) {
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        dictionary.insert(key, value);
        return;
    }
    const QString head = key.left(dot);
    // The nested map is a copy, so it is changed and then stored back. Starting from what is there
    // keeps keys written earlier: "a.b" and then "a.c" leaves both under "a". A value under "a"
    // that is not a dictionary is replaced.
    QVariantMap nested = toDictionary(dictionary.value(head)).value_or(QVariantMap());
    setValueForKey(nested, key.mid(dot + 1), value);
    dictionary.insert(head, nested);
}

} // namespace platform
