#pragma once
// The body of a notes push as the form decoding leaves it: JSON text of {"notes": [action
// objects]}. The app writes note texts and chapter names with a backslash before every
// character a search syntax treats specially ("\-", "\(", "\:" …) and then percent-escapes
// them; the form decoding undoes the percent escapes, and here a backslash before a character
// that JSON does not escape stands for that character alone, so the texts come back as the
// reader wrote them.

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <optional>

namespace storeserver {

class NotesPushBody {
public:
    // The action objects, or nothing when the text is not such an object.
    static std::optional<QVariantList> actions(const QString& text);
    // The text with every backslash escape that JSON lacks reduced to its character.
    static QString withJsonEscapesOnly(const QString& text);
};

} // namespace storeserver
