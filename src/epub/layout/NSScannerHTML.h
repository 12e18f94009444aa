#pragma once
// Reads on a scanner that the HTML and CSS code shares (the scanner extension HTML): one CSS
// declaration, a url token, a colour token, an HTML tag and a declaration such as a doctype.
// Each advances the scanner on success and leaves it where it was on failure (except where
// noted). Out-parameters may be null.

#include "epub/layout/KXScanner.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <optional>

class NSScannerHTML {
public:
    // One declaration "name: value;" with the value's tokens joined by single blanks; commas are
    // kept in the values of "font" and "font-family" and of names holding "color", "shadow" or
    // "background".
    static bool scanCSSAttribute(KXScanner& scanner, QString* name, QString* value);
    // "url(" then a quoted text or the text up to ")", character references decoded. Answers
    // true once "url(" was read, even when the URL comes back empty (nothing); the ")" is left
    // for the caller.
    static bool scanCSSURL(KXScanner& scanner, std::optional<QString>* url);
    // A "#..." or "rgb..."/"rgba..." token that UIColorHTML reads as a colour; names are not
    // colour tokens.
    static bool scanHTMLColor(KXScanner& scanner, QColor* color);
    // A tag: its lower-case name ("#COMMENT#" for a comment, with "CommentText"), its attributes
    // (lower-case names, references decoded), whether it opens and whether it is closed.
    static bool scanHTMLTag(KXScanner& scanner, QString* tagName, QVariantMap* attributes,
                            bool* isOpen, bool* isClosed);
    // "<!" ... ">": the text between.
    static bool scanDOCTYPE(KXScanner& scanner, QString* contents);
    // Writes the rest of the text from the scan location into the debug log.
    static void logPosition(const KXScanner& scanner);

    // Names of a tag read by scanHTMLTag.
    static const QString kCommentTagName;
    static const QString kCommentTextAttribute;
};
