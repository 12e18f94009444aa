/*
 * Drives the HTML and CSS token scanners over short strings and looks at both what they return and
 * where they leave the scanner. A successful scan moves the location past what was read so that
 * the next scan can go on from there. A failed scan must put it back where it started, blanks
 * included, so that the caller can try another reading. The tests cover tags, declarations in
 * markup, CSS declarations, url tokens and colour tokens in turn.
 */
#include "epub/layout/NSScannerHTML.h"

#include <gtest/gtest.h>

namespace nsscannerhtmltest {

namespace {

// Gathers the out parameters of one tag scan. The defaults are those of a failed scan, so nothing
// is left over from an earlier tag.
struct Tag {
    bool read = false;
    QString name;
    QVariantMap attributes;
    bool isOpen = false;
    bool isClosed = false;
};

Tag scanTag(const QString& text) {
    KXScanner scanner(text);
    Tag tag;
    tag.read =
        NSScannerHTML::scanHTMLTag(scanner, &tag.name, &tag.attributes, &tag.isOpen, &tag.isClosed);
    return tag;
}

TEST(NSScannerHTML, ReadsTags) {
    // An attribute without a value gets its own name as value, as "hidden" does. A start tag that
    // ends in "/>" is open and closed at once.
    Tag tag = scanTag(QStringLiteral("<img src='a.png' alt='x' hidden/>"));
    ASSERT_TRUE(tag.read);
    EXPECT_EQ(tag.name, QStringLiteral("img"));
    EXPECT_EQ(tag.attributes.value(QStringLiteral("src")).toString(), QStringLiteral("a.png"));
    EXPECT_EQ(tag.attributes.value(QStringLiteral("alt")).toString(), QStringLiteral("x"));
    EXPECT_EQ(tag.attributes.value(QStringLiteral("hidden")).toString(), QStringLiteral("hidden"));
    EXPECT_TRUE(tag.isOpen);
    EXPECT_TRUE(tag.isClosed);

    // An end tag is the case where both flags are false: isClosed speaks of a tag that closes
    // itself, not of "</". The name comes out in lower case.
    tag = scanTag(QStringLiteral("</P >"));
    ASSERT_TRUE(tag.read);
    EXPECT_EQ(tag.name, QStringLiteral("p"));
    EXPECT_FALSE(tag.isOpen);
    EXPECT_FALSE(tag.isClosed);

    // The unquoted value runs through '#' and the character reference up to the blank, and the
    // reference is then decoded. Names are lowered, blanks around '=' are allowed, and a value of
    // blanks alone ends up empty.
    tag = scanTag(QStringLiteral("<A HREF=x.html#a&amp;b Class=\"\" data-x = ' '>"));
    ASSERT_TRUE(tag.read);
    EXPECT_EQ(tag.name, QStringLiteral("a"));
    EXPECT_EQ(tag.attributes.value(QStringLiteral("href")).toString(),
              QStringLiteral("x.html#a&b"));
    EXPECT_EQ(tag.attributes.value(QStringLiteral("class")).toString(), QString());
    EXPECT_EQ(tag.attributes.value(QStringLiteral("data-x")).toString(), QString());
    EXPECT_FALSE(tag.isClosed);

    // A comment is reported as a tag with a reserved name and its text in a reserved attribute.
    // The blank after the opening marker is dropped, but the one before the closing marker stays.
    tag = scanTag(QStringLiteral("<!-- note -->"));
    ASSERT_TRUE(tag.read);
    EXPECT_EQ(tag.name, NSScannerHTML::kCommentTagName);
    EXPECT_EQ(tag.attributes.value(NSScannerHTML::kCommentTextAttribute).toString(),
              QStringLiteral("note "));
    EXPECT_FALSE(tag.isOpen);
    EXPECT_TRUE(tag.isClosed);

    EXPECT_FALSE(scanTag(QStringLiteral("<= b")).read);
    // Blanks after '<' are skipped and digits may start a name, so this reads as a tag while "<=
    // b" above does not.
    EXPECT_EQ(scanTag(QStringLiteral("< 3")).name, QStringLiteral("3"));
    // Attributes that cannot be read to the end still give the tag, marked closed.
    tag = scanTag(QStringLiteral("<p a=1 @>"));
    ASSERT_TRUE(tag.read);
    EXPECT_TRUE(tag.isClosed);
    EXPECT_EQ(tag.attributes.value(QStringLiteral("a")).toString(), QStringLiteral("1"));
}

TEST(NSScannerHTML, FailedTagLeavesTheLocation) {
    // The two leading blanks matter: a scanner that restored only to the '<' would stand at 2
    // instead of 0. Passing null for every result must work too.
    KXScanner scanner(QStringLiteral("  <= b"));
    EXPECT_FALSE(NSScannerHTML::scanHTMLTag(scanner, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(scanner.scanLocation(), 0);
}

TEST(NSScannerHTML, ReadsDeclarations) {
    // The contents come without the "<!" and the '>', and the location ends just after the '>',
    // where "rest" begins.
    KXScanner scanner(QStringLiteral("<!DOCTYPE html>rest"));
    QString contents;
    ASSERT_TRUE(NSScannerHTML::scanDOCTYPE(scanner, &contents));
    EXPECT_EQ(contents, QStringLiteral("DOCTYPE html"));
    EXPECT_EQ(scanner.string().mid(scanner.scanLocation()), QStringLiteral("rest"));
    // A declaration with nothing inside is refused, and the location goes back to the start.
    KXScanner empty(QStringLiteral("<!>"));
    EXPECT_FALSE(NSScannerHTML::scanDOCTYPE(empty, &contents));
    EXPECT_EQ(empty.scanLocation(), 0);
}

TEST(NSScannerHTML, ReadsOneDeclarationAtATime) {
    // Values are put together again from their parts rather than copied, so "rgba(0,0,0,0.5)"
    // gains blanks after its commas and "RGB" is lowered. A quoted string in first place loses its
    // quotes, while later ones keep them: "a" "b" becomes a "b". A leading comma is dropped, an
    // unclosed string runs to the end, and an empty value still counts as read.
    const struct {
        QString block;
        QString name;
        QString value;
    } cases[] = {
        {QStringLiteral("color: red"), QStringLiteral("color"), QStringLiteral("red")},
        {QStringLiteral("font-family: Georgia, 'Times New Roman', serif"),
         QStringLiteral("font-family"), QStringLiteral("Georgia, 'Times New Roman', serif")},
        {QStringLiteral("text-shadow: 1px 1px 2px red, 0 0 1em blue"),
         QStringLiteral("text-shadow"), QStringLiteral("1px 1px 2px red, 0 0 1em blue")},
        {QStringLiteral("border: 1px solid rgb(0, 0, 0)"), QStringLiteral("border"),
         QStringLiteral("1px solid rgb(0, 0, 0)")},
        {QStringLiteral("border: 1px solid RGB(0, 0, 0)"), QStringLiteral("border"),
         QStringLiteral("1px solid rgb(0, 0, 0)")},
        {QStringLiteral("background-color: rgba(0,0,0,0.5)"), QStringLiteral("background-color"),
         QStringLiteral("rgba(0, 0, 0, 0.5)")},
        {QStringLiteral("content: \"a\" \"b\""), QStringLiteral("content"),
         QStringLiteral("a \"b\"")},
        {QStringLiteral("font-family: a, 'b c'"), QStringLiteral("font-family"),
         QStringLiteral("a, 'b c'")},
        {QStringLiteral("font: , 12px serif"), QStringLiteral("font"),
         QStringLiteral("12px serif")},
        {QStringLiteral("margin:"), QStringLiteral("margin"), QString()},
        {QStringLiteral("content: 'unclosed"), QStringLiteral("content"),
         QStringLiteral("unclosed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block.toStdString());
        KXScanner scanner(c.block);
        QString name;
        QString value;
        ASSERT_TRUE(NSScannerHTML::scanCSSAttribute(scanner, &name, &value));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(value, c.value);
    }
}

TEST(NSScannerHTML, DeclarationFailuresRestoreTheLocation) {
    // The name may not start with '*', the second block has no colon, and the third has text after
    // a blank string. Each starts with a blank, so stopping after it would show as a location
    // other than 0.
    for (const QString& block : {QStringLiteral("  *zoom: 1"), QStringLiteral(" color red"),
                                 QStringLiteral(" content: '  ' x")}) {
        SCOPED_TRACE(block.toStdString());
        KXScanner scanner(block);
        EXPECT_FALSE(NSScannerHTML::scanCSSAttribute(scanner, nullptr, nullptr));
        EXPECT_EQ(scanner.scanLocation(), 0);
    }
}

TEST(NSScannerHTML, ReadsUrlTokens) {
    // The scan stops before the closing parenthesis, which the caller has to consume. Blanks after
    // a closing quote are left in the rest, but in an unquoted address they belong to it: "url( a
    // b )" gives "a b ". The empty forms differ: "url()" gives no value at all, "url('')" an empty
    // string.
    const struct {
        QString text;
        std::optional<QString> url;
        QString rest;
    } cases[] = {
        {QStringLiteral("url( 'a.png' )"), QStringLiteral("a.png"), QStringLiteral(" )")},
        {QStringLiteral("url(a&amp;b.png)"), QStringLiteral("a&b.png"), QStringLiteral(")")},
        {QStringLiteral("url(\"\")"), QString(), QStringLiteral(")")},
        {QStringLiteral("url( a b )"), QStringLiteral("a b "), QStringLiteral(")")},
        {QStringLiteral("url()"), std::nullopt, QStringLiteral(")")},
        {QStringLiteral("url('')"), QString(), QStringLiteral(")")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        KXScanner scanner(c.text);
        // Starts with a value of its own, so that "url()" passes only if the scanner really clears
        // it.
        std::optional<QString> url = QStringLiteral("unchanged");
        ASSERT_TRUE(NSScannerHTML::scanCSSURL(scanner, &url));
        EXPECT_EQ(url, c.url);
        EXPECT_EQ(scanner.string().mid(scanner.scanLocation()), c.rest);
    }
    KXScanner other(QStringLiteral("uri(a)"));
    EXPECT_FALSE(NSScannerHTML::scanCSSURL(other, nullptr));
    EXPECT_EQ(other.scanLocation(), 0);
}

TEST(NSScannerHTML, ReadsColourTokens) {
    // The end is the location after the scan, leading blanks included: one blank and the 17
    // characters of the rgba form make 18. A missing closing parenthesis is accepted at the end of
    // the text. Colour names and two-digit hex forms are no tokens and leave the location at 0.
    const struct {
        QString text;
        bool read;
        qsizetype end;
    } cases[] = {
        {QStringLiteral("#fff 1px"), true, 4},  {QStringLiteral(" rgba(255,0,0,0.5) x"), true, 18},
        {QStringLiteral("rgb(1,2,3"), true, 9}, {QStringLiteral("red"), false, 0},
        {QStringLiteral("#ff, x"), false, 0},   {QStringLiteral("1px"), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        KXScanner scanner(c.text);
        QColor color;
        EXPECT_EQ(NSScannerHTML::scanHTMLColor(scanner, &color), c.read);
        EXPECT_EQ(scanner.scanLocation(), c.end);
    }
}

} // namespace

} // namespace nsscannerhtmltest
