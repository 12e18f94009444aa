/*
 * Keeps HTTP fields in one list, in the order they were added, and scans it for each lookup,
 * comparing names through sameName(). contains() and valueOr() both rest on value(), so a field
 * with an empty value counts as present.
 */
#include "platform/net/HttpHeaders.h"

namespace platform {

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields)
    : fields_(fields) {}

bool HttpHeaders::sameName(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void HttpHeaders::set(QByteArrayView name, const QByteArray& value) {
    // The replacement goes to the end, not to the old place: with A=1, B=2, a=3, set("A", "4")
    // leaves B=2, A=4.
    remove(name);
    fields_.append({name.toByteArray(), value});
}

void HttpHeaders::add(const QByteArray& name, const QByteArray& value) {
    fields_.append({name, value});
}

void HttpHeaders::remove(QByteArrayView name) {
    fields_.removeIf([name](const Field& f) { return sameName(f.first, name); });
}

bool HttpHeaders::contains(QByteArrayView name) const {
    return value(name).has_value();
}

std::optional<QByteArray> HttpHeaders::value(QByteArrayView name) const {
    for (const Field& f : fields_) {
        if (sameName(f.first, name)) {
            return f.second;
        }
    }
    return std::nullopt;
}

QByteArray HttpHeaders::valueOr(QByteArrayView name, const QByteArray& fallback) const {
    return value(name).value_or(fallback);
}

QList<QByteArray> HttpHeaders::values(QByteArrayView name) const {
    QList<QByteArray> out;
    for (const Field& f : fields_) {
        if (sameName(f.first, name)) {
            out.append(f.second);
        }
    }
    return out;
}

} // namespace platform
