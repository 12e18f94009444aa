/*
 * Reads CSS declarations, URLs, colours, HTML tags and doctype declarations off a scanner that the
 * caller owns, whose location is the state carried from one call to the next. A read that gives up
 * after its first part puts the location back, so the caller can try another kind of token at the
 * same place. Results are gathered in locals and handed over at the end, so a failed read leaves
 * the out-parameters as they were. URLs and attribute values pass through NSStringHTML to decode
 * character references, and UIColorHTML decides what counts as a colour.
 */
#include "epub/layout/NSScannerHTML.h"

#include "epub/layout/NSCharacterSetHTML.h"
#include "epub/layout/NSStringHTML.h"
#include "epub/layout/UIColorHTML.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>

const QString NSScannerHTML::kCommentTagName = QStringLiteral("#COMMENT#");
const QString NSScannerHTML::kCommentTextAttribute = QStringLiteral("CommentText");

namespace {

const QString kColon = QStringLiteral(":");
const QString kSemicolon = QStringLiteral(";");
const QString kComma = QStringLiteral(",");
const QString kSpace = QStringLiteral(" ");
const QString kColorFunction = QStringLiteral("rgb(");
const QString kColorFunctionStart = QStringLiteral("rgb");
const QString kUrlOpening = QStringLiteral("url(");
const QString kUrlClosing = QStringLiteral(")");
const QString kHash = QStringLiteral("#");
const QString kTagOpening = QStringLiteral("<");
const QString kTagClosing = QStringLiteral(">");
const QString kSlash = QStringLiteral("/");
const QString kEquals = QStringLiteral("=");
const QString kCommentOpening = QStringLiteral("!--");
const QString kCommentClosing = QStringLiteral("-->");
const QString kDeclarationOpening = QStringLiteral("<!");

// Property names whose values keep their commas (font lists, shadow lists, colour functions).
// A font family list keeps them so that its entries stay apart: the first family of the list
// that exists is the one used.
bool keepsCommas(const QString& name) {
    // The last three tests look for a part of the name, so "border-color" and "text-shadow" are
    // caught as well.
    return name == QStringLiteral("font") || name == QStringLiteral("font-family") ||
           name.contains(QStringLiteral("color")) || name.contains(QStringLiteral("shadow")) ||
           name.contains(QStringLiteral("background"));
}

const KXCharacterSet& plainTokenEndSet() {
    static const KXCharacterSet set = KXCharacterSet::whitespaceAndNewline().unitedWith(
        KXCharacterSet::withCharacters(QStringLiteral(";,")));
    return set;
}

const KXCharacterSet& colorStopSet() {
    static const KXCharacterSet set = KXCharacterSet::whitespaceAndNewline().unitedWith(
        KXCharacterSet::withCharacters(QStringLiteral(",")));
    return set;
}

// Opens a new entry when one is due, otherwise joins the token to the last entry with a blank.
// Either way the next token continues that entry until a dropped comma sets the flag again.
void addToken(QStringList& entries, bool& newEntryNext, const QString& token) {
    if (newEntryNext || entries.isEmpty()) {
        entries.append(token);
    } else {
        entries.last() += kSpace + token;
    }
    newEntryNext = false;
}

} // namespace

// Reads the name and the colon, then takes the value token by token until a semicolon, the end of
// the text or a round that reads nothing. For the value `serif, "Times New Roman"` of
// "font-family" the single entry grows from "serif" to "serif," and then to `serif, "Times New
// Roman"`.
bool NSScannerHTML::scanCSSAttribute(KXScanner& scanner, QString* name, QString* value) {
    const qsizetype start = scanner.scanLocation();
    QString property;
    if (!scanner.scanCharactersFromSet(NSCharacterSetHTML::cssStyleAttributeNameCharacterSet(),
                                       &property)) {
        return false;
    }
    if (!scanner.scanString(kColon)) {
        scanner.setScanLocation(start);
        return false;
    }
    QStringList entries;
    bool newEntryNext = true;
    const bool commas = keepsCommas(property);
    while (!scanner.isAtEnd()) {
        const qsizetype before = scanner.scanLocation();
        if (scanner.scanString(kSemicolon)) {
            break;
        }
        QString quotes;
        QString read;
        if (scanner.scanCharactersFromSet(NSCharacterSetHTML::quoteCharacterSet(), &quotes)) {
            // One mark opens a quoted text that must end with the same mark. A longer run such as
            // `""` is taken as an empty text. At the start of an entry the quotes are dropped;
            // further on they are kept, so that a text with blanks can still be told from the
            // tokens around it.
            if (quotes.size() == 1) {
                QString quoted;
                if (!scanner.scanUpToString(quotes, &quoted)) {
                    scanner.setScanLocation(start);
                    return false;
                }
                scanner.scanString(quotes);
                if (newEntryNext || entries.isEmpty()) {
                    entries.append(quoted);
                } else {
                    entries.last() += kSpace + quotes + quoted + quotes;
                }
            } else if (newEntryNext || entries.isEmpty()) {
                entries.append(QString());
            } else {
                entries.last() += kSpace + quotes;
            }
            newEntryNext = false;
        } else if (scanner.scanString(kColorFunction, &read)) {
            // The function takes in the rest of the declaration; upper-case "RGB(" is read as
            // its lower-case form, so the colour reader understands it.
            QString rest;
            scanner.scanUpToString(kSemicolon, &rest);
            addToken(entries, newEntryNext, kColorFunction + rest);
        } else if (scanner.scanString(kComma)) {
            // A kept comma sticks to the token before it: "rgba(0,0,0,0.5)" does not match "rgb(",
            // is cut at its commas and comes out as "rgba(0, 0, 0, 0.5)". A dropped comma starts a
            // new entry, and the final join puts a blank there, so "a, b" becomes "a b".
            if (commas) {
                // A comma before any token has nothing to join and is dropped.
                if (!entries.isEmpty()) {
                    entries.last() += kComma;
                }
            } else {
                newEntryNext = true;
            }
        } else if (scanner.scanUpToCharactersFromSet(plainTokenEndSet(), &read)) {
            addToken(entries, newEntryNext, read);
        }
        // Skipping here lets the loop condition see the real end of the text. If the location has
        // still not moved, no branch could read anything, and going on would loop forever.
        scanner.skipCharacters();
        if (scanner.scanLocation() == before) {
            break;
        }
    }
    // The end of the text also leads here, so the last declaration of a block needs no semicolon,
    // and a declaration without tokens gives an empty value.
    if (name) {
        *name = property;
    }
    if (value) {
        *value = entries.join(kSpace);
    }
    return true;
}

bool NSScannerHTML::scanCSSURL(KXScanner& scanner, std::optional<QString>* url) {
    if (!scanner.scanString(kUrlOpening)) {
        return false;
    }
    std::optional<QString> found;
    QString quotes;
    if (scanner.scanCharactersFromSet(NSCharacterSetHTML::quoteCharacterSet(), &quotes)) {
        if (quotes.size() == 1) {
            QString quoted;
            if (scanner.scanUpToString(quotes, &quoted)) {
                found = quoted;
            }
            scanner.scanString(quotes);
        } else {
            // Quotes with nothing between them give a URL that is present but empty; a read that
            // finds nothing leaves `found` unset, and the caller can tell the two apart.
            found = QString();
        }
    } else {
        QString plain;
        if (scanner.scanUpToString(kUrlClosing, &plain)) {
            found = plain;
        }
    }
    if (found) {
        found = NSStringHTML::stringByReplacingHTMLEntities(*found);
    }
    if (url) {
        *url = found;
    }
    return true;
}

bool NSScannerHTML::scanHTMLColor(KXScanner& scanner, QColor* color) {
    const qsizetype start = scanner.scanLocation();
    QString token;
    if (scanner.scanString(kHash)) {
        // The "#" was read only to recognise the token; going back makes it part of the text
        // passed to UIColorHTML.
        scanner.setScanLocation(start);
        scanner.scanUpToCharactersFromSet(colorStopSet(), &token);
    } else if (scanner.scanString(kColorFunctionStart) && scanner.scanUpToString(kUrlClosing)) {
        // The read stops in front of the ")", which belongs to the token, so it is stepped over
        // unless the text ended first.
        if (!scanner.isAtEnd()) {
            scanner.setScanLocation(scanner.scanLocation() + 1);
        }
        // The token is cut from the source text because the parts read so far were not kept. For
        // "rgb(255, 0, 0) 1px" it is "rgb(255, 0, 0)", and the location stands right behind the
        // ")".
        token = scanner.string().mid(start, scanner.scanLocation() - start).trimmed();
    } else {
        scanner.setScanLocation(start);
        return false;
    }
    const auto parsed = UIColorHTML::colorWithHTMLName(token);
    if (!parsed) {
        // The token had the form of a colour but is none, so it is given back for the caller to
        // read as something else.
        scanner.setScanLocation(start);
        return false;
    }
    if (color) {
        *color = *parsed;
    }
    return true;
}

// Reads the name, then one attribute each round until ">" or a unit that fits nowhere. The two
// flags are independent: "<p>" is open and not closed, "<br/>" is open and closed, and "</p>" is
// neither.
bool NSScannerHTML::scanHTMLTag(KXScanner& scanner, QString* tagName, QVariantMap* attributes,
                                bool* isOpen, bool* isClosed) {
    const qsizetype start = scanner.scanLocation();
    if (!scanner.scanString(kTagOpening)) {
        return false;
    }
    bool opening = !scanner.scanString(kSlash);
    bool closed = false;
    QVariantMap found;
    QString name;
    scanner.skipCharacters();
    if (scanner.scanCharactersFromSet(NSCharacterSetHTML::tagNameCharacterSet(), &name)) {
        name = name.toLower();
        scanner.skipCharacters();
        while (!scanner.isAtEnd() && !closed) {
            if (scanner.scanString(kSlash)) {
                closed = true;
            }
            scanner.skipCharacters();
            if (scanner.scanString(kTagClosing)) {
                break;
            }
            QString attribute;
            if (!scanner.scanCharactersFromSet(NSCharacterSetHTML::tagAttributeNameCharacterSet(),
                                               &attribute)) {
                // Neither ">" nor an attribute name follows, so the tag ends here and counts as
                // closed. The method still succeeds with the attributes found so far.
                closed = true;
                break;
            }
            attribute = attribute.toLower();
            scanner.skipCharacters();
            if (!scanner.scanString(kEquals)) {
                // An attribute without "=" gets its own name as its value, so "checked" maps to
                // "checked".
                found.insert(attribute, attribute);
                continue;
            }
            scanner.skipCharacters();
            QString quotes;
            std::optional<QString> value;
            if (scanner.scanCharactersFromSet(NSCharacterSetHTML::quoteCharacterSet(), &quotes)) {
                if (quotes.size() == 1) {
                    QString quoted;
                    // Just the mark that opened the value ends it, so `title="it's"` gives "it's".
                    // The results of both reads are ignored: a missing closing quote does not fail
                    // the tag.
                    scanner.scanUpToString(quotes, &quoted);
                    scanner.scanString(quotes);
                    value = quoted;
                } else {
                    value = QString();
                }
            } else {
                QString plain;
                if (scanner.scanUpToCharactersFromSet(
                        NSCharacterSetHTML::nonQuotedAttributeEndCharacterSet(), &plain)) {
                    value = plain;
                }
            }
            if (value) {
                // Insertion replaces, so the last of several equal names wins, and names that
                // differ only in case are equal by now. An attribute with "=" but no readable
                // value is left out.
                found.insert(attribute, NSStringHTML::stringByReplacingHTMLEntities(*value));
            }
            scanner.skipCharacters();
        }
    } else if (scanner.scanString(kCommentOpening)) {
        name = kCommentTagName;
        QString text;
        // Neither read is checked, so a comment that is empty or lacks its "-->" still succeeds.
        scanner.scanUpToString(kCommentClosing, &text);
        found.insert(kCommentTextAttribute, text);
        scanner.scanString(kCommentClosing);
        opening = false;
        closed = true;
    } else {
        // A "<" with neither a name nor "!--" behind it is no tag; going back to it lets the
        // caller try scanDOCTYPE or take it as text.
        scanner.setScanLocation(start);
        return false;
    }
    if (tagName) {
        *tagName = name;
    }
    if (attributes) {
        *attributes = found;
    }
    if (isOpen) {
        *isOpen = opening;
    }
    if (isClosed) {
        *isClosed = closed;
    }
    return true;
}

bool NSScannerHTML::scanDOCTYPE(KXScanner& scanner, QString* contents) {
    const qsizetype start = scanner.scanLocation();
    QString text;
    // "<!DOCTYPE html>" gives "DOCTYPE html". A comment starts with "<!" too and would be accepted
    // here up to its first ">", so a caller that tells them apart has to try scanHTMLTag first.
    if (!scanner.scanString(kDeclarationOpening) || !scanner.scanUpToString(kTagClosing, &text)) {
        scanner.setScanLocation(start);
        return false;
    }
    scanner.scanString(kTagClosing);
    if (contents) {
        *contents = text;
    }
    return true;
}

void NSScannerHTML::logPosition(const KXScanner& scanner) {
    qDebug().noquote() << scanner.string().mid(scanner.scanLocation());
}
