/*
 * Builds the character sets on first use as function-local statics, which C++ initialises once
 * even under concurrent calls. Callers get references that stay valid until static objects are
 * destroyed at exit, and the name sets extend one shared set of letters and digits.
 */
#include "epub/layout/NSCharacterSetHTML.h"

namespace {

const KXCharacterSet& asciiLettersAndDigits() {
    static const KXCharacterSet set = KXCharacterSet::withRange(u'a', u'z')
                                          .unitedWith(KXCharacterSet::withRange(u'A', u'Z'))
                                          .unitedWith(KXCharacterSet::withRange(u'0', u'9'));
    return set;
}

} // namespace

const KXCharacterSet& NSCharacterSetHTML::tagNameCharacterSet() {
    return asciiLettersAndDigits();
}

const KXCharacterSet& NSCharacterSetHTML::tagAttributeNameCharacterSet() {
    // The colon admits prefixed names such as "xml:lang"; the CSS set below omits it, because
    // there a colon separates name from value.
    static const KXCharacterSet set =
        asciiLettersAndDigits().unitedWith(KXCharacterSet::withCharacters(QStringLiteral("-_:")));
    return set;
}

const KXCharacterSet& NSCharacterSetHTML::quoteCharacterSet() {
    static const KXCharacterSet set = KXCharacterSet::withCharacters(QStringLiteral("'\""));
    return set;
}

const KXCharacterSet& NSCharacterSetHTML::nonQuotedAttributeEndCharacterSet() {
    static const KXCharacterSet set = KXCharacterSet::whitespaceAndNewline().unitedWith(
        KXCharacterSet::withCharacters(QStringLiteral("/>")));
    return set;
}

const KXCharacterSet& NSCharacterSetHTML::cssStyleAttributeNameCharacterSet() {
    static const KXCharacterSet set =
        asciiLettersAndDigits().unitedWith(KXCharacterSet::withCharacters(QStringLiteral("-_")));
    return set;
}

const KXCharacterSet& NSCharacterSetHTML::cssLengthValueCharacterSet() {
    static const KXCharacterSet set = KXCharacterSet::withCharacters(QStringLiteral(".0123456789"));
    return set;
}

const KXCharacterSet& NSCharacterSetHTML::cssLengthUnitCharacterSet() {
    // Holds single letters, not whole units: "px", "pt" and "em" pass, but so does "xp", so
    // membership alone does not prove a valid unit.
    static const KXCharacterSet set = KXCharacterSet::withCharacters(QStringLiteral("pxtem"));
    return set;
}
