#include "src/util/NSStringMD5.h"
#include "src/util/ZODOdevUtils.h"

#include <gtest/gtest.h>

namespace nsstringmd5test {

TEST(NSStringMD5, UpperAndLowerCaseDigestsOfOneText) {
    const struct {
        QString text;
        const char* lower;
    } cases[] = {
        {QString(), "d41d8cd98f00b204e9800998ecf8427e"},
        {QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        // Read up to the first zero byte.
        {QString::fromLatin1("abc\0def", 7), "900150983cd24fb0d6963f7d28e17f72"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lower);
        EXPECT_EQ(ZODOdevUtils::MD5Encode(c.text), QString::fromLatin1(c.lower));
        EXPECT_EQ(NSStringMD5::MD5String(c.text), QString::fromLatin1(c.lower).toUpper());
    }
}

} // namespace nsstringmd5test
