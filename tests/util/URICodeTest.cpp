/*
 * Runs percent-escaping both ways over one table, so each row proves the escape and its inverse,
 * then feeds the unescaper input it must refuse.
 */
#include "src/util/URICode.h"

#include <gtest/gtest.h>

namespace uricodetest {

TEST(URICode, EscapesComponents) {
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"a b/c", "a%20b%2Fc"},
        {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {"safe-._~09AZaz", "safe-._~09AZaz"},
        {"中", "%E4%B8%AD"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(URICode::escapeURIComponent(text), QString::fromLatin1(c.escaped));
        EXPECT_EQ(URICode::unescapeURIComponent(QString::fromLatin1(c.escaped)), text);
    }
    EXPECT_TRUE(URICode::escapeURIComponent(QString()).isNull());
}

TEST(URICode, UnescapeRefusesBrokenEscapes) {
    // The last two are well-formed escapes whose bytes are not UTF-8: C3 needs a continuation byte
    // and 28 is not one, and FF never occurs.
    for (const char* text : {"%", "%4", "%zz", "a%2", "%C3%28", "%FF"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(URICode::unescapeURIComponent(QString::fromLatin1(text)));
    }
    EXPECT_FALSE(URICode::unescapeURIComponent(QString()));
    // Lower-case hex digits are accepted, and a plus sign stays a plus instead of becoming a
    // space.
    EXPECT_EQ(URICode::unescapeURIComponent(QStringLiteral("%e4%b8%ad+")),
              QString::fromUtf8("中+"));
}

} // namespace uricodetest
