#pragma once
// Store descriptions, book comments and community posts arrive as HTML fragments: this is
// the one conversion into the plain text that rows, heights and shares use, with the tags
// removed, the character entities decoded and paragraphs and line breaks kept as line ends.

#include <QtCore/QString>

#include <vector>

class HTMLPlainText {
public:
    // Longer input is cut to this many UTF-16 units before conversion, which keeps the work
    // per description bounded whatever the server sends.
    static constexpr qsizetype kMaxInputLength = 64 * 1024;

    // The plain text of `html`, trimmed of white space at both ends; a null text stays null.
    // Pictures and other embedded objects leave nothing; nothing the markup names (style
    // sheets, images) is loaded.
    static QString plainTextFromHTML(const QString& html);

    // `text` with its character references decoded ("&amp;", "&lt;", "&gt;", "&quot;",
    // "&apos;", "&nbsp;", "&#39;", "&#x27;") and everything else kept as it stands: tags stay
    // text, and a reference this does not know or that names no character stays as written.
    // When `positions` is given it receives, for each position 0 ... size of `text`, the
    // position in the result where that character's text begins (a position inside a
    // reference gives the reference's character).
    static QString decodedReferences(const QString& text,
                                     std::vector<qsizetype>* positions = nullptr);
};
