#pragma once
// Typed reads of a request's values (a body object or decoded fields) that remember the first
// value that is missing, of the wrong type or too long, so a handler checks once and answers
// a parameter error.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace storeserver {

class BodyFields {
public:
    explicit BodyFields(const QVariantMap& values)
        : values_(values) {}

    // A text of 1..maxLength characters; a required one that is absent is a problem.
    std::optional<QString> text(const QString& key, int maxLength, bool required = true);
    // A text of 0..maxLength characters: an empty text is taken (as a form's empty field).
    std::optional<QString> textOrEmpty(const QString& key, int maxLength, bool required = true);
    // An integer in min..max, given as a JSON number or as decimal text.
    std::optional<qint64> integer(const QString& key, qint64 min, qint64 max, bool required = true);

    bool ok() const { return ok_; }
    // The key of the first problem, for the request log.
    const QString& problem() const { return problem_; }

private:
    void fail(const QString& key);

    const QVariantMap& values_;
    bool ok_ = true;
    QString problem_;
};

} // namespace storeserver
