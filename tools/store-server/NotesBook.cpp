/*
 * Turns the book fields of a notes call into an SQL condition and the value to bind to it, so that
 * queries need not know which kind of book was named.
 */
#include "tools/store-server/NotesBook.h"

#include "tools/store-server/BodyFields.h"

#include <limits>

namespace storeserver {

namespace {
constexpr qint64 kMaxBookId = std::numeric_limits<qint32>::max();
constexpr int kMaxSignLength = 64;
} // namespace

std::optional<NotesBook> NotesBook::read(BodyFields& fields) {
    const auto bookId = fields.integer(QStringLiteral("book_id"), 1, kMaxBookId, false);
    const auto sign = fields.text(QStringLiteral("document_sign"), kMaxSignLength, false);
    // Equal has_value() results mean both or neither were given; past this check, a missing
    // book_id means sign holds a value.
    if (!fields.ok() || bookId.has_value() == sign.has_value()) {
        return std::nullopt;
    }
    if (bookId) {
        return NotesBook{QStringLiteral("community_notes.book_id = ?"), *bookId};
    }
    return NotesBook{QStringLiteral("community_notes.document_sign = ?"), *sign};
}

} // namespace storeserver
