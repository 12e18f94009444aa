#pragma once
// The book a notes call names: a store book by "book_id", or an imported document by
// "document_sign" (its content sign, the same on every reader's device). Exactly one of them.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace storeserver {

class BodyFields;

struct NotesBook {
    // The condition on community_notes that picks the book's notes, with one "?" for `value`.
    QString condition;
    QVariant value;

    // The book of the call's fields, or nothing when both or neither are given (`fields`
    // remembers a value of the wrong kind).
    static std::optional<NotesBook> read(BodyFields& fields);
};

} // namespace storeserver
