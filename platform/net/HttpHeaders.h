#pragma once
// An ordered list of HTTP header fields whose names compare without regard to case.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QPair>

#include <optional>

namespace platform {

class HttpHeaders {
public:
    using Field = QPair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields);

    // Replaces every field of that name with one field.
    void set(QByteArrayView name, const QByteArray& value);
    // Appends a field, keeping the ones of the same name (Set-Cookie comes several times).
    void add(const QByteArray& name, const QByteArray& value);
    void remove(QByteArrayView name);

    bool contains(QByteArrayView name) const;
    // The first field of that name.
    std::optional<QByteArray> value(QByteArrayView name) const;
    // The first field of that name, or `fallback` when there is none.
    QByteArray valueOr(QByteArrayView name, const QByteArray& fallback = {}) const;
    QList<QByteArray> values(QByteArrayView name) const;

    const QList<Field>& fields() const { return fields_; }
    bool isEmpty() const { return fields_.isEmpty(); }
    qsizetype size() const { return fields_.size(); }

    static bool sameName(QByteArrayView a, QByteArrayView b);

private:
    QList<Field> fields_;
};

} // namespace platform
