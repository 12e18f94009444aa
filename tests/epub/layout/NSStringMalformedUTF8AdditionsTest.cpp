/*
 * Feeds raw bytes to the UTF-8 repair and compares the decoded text, with one table covering
 * valid, cut-off, overlong, surrogate and out-of-range input.
 */
#include "epub/layout/NSStringMalformedUTF8Additions.h"

#include <gtest/gtest.h>

namespace nsstringmalformedutf8additionstest {

namespace {

TEST(NSStringMalformedUTF8Additions, RepairsEachIllFormedSequence) {
    // An ill-formed sequence costs one U+FFFD as a unit: ED A0 80 gives one, while two stray 80
    // bytes give two. The byte after a broken lead is kept, so C3 28 becomes U+FFFD and "(". Null
    // and empty strings compare equal here.
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArrayLiteral("a\xC3\xA9"), QStringLiteral("aé")},
        {QByteArrayLiteral("\x61\xC3\x28"), QStringLiteral("a\uFFFD(")},
        {QByteArrayLiteral("\xED\xA0\x80"), QStringLiteral("\uFFFD")},
        {QByteArrayLiteral("ok\xF0\x9F\x98"), QStringLiteral("ok\uFFFD")},
        {QByteArrayLiteral("\x80\x80x"), QStringLiteral("\uFFFD\uFFFDx")},
        {QByteArrayLiteral("\xC0\xAF"), QStringLiteral("\uFFFD")},
        {QByteArrayLiteral("\xE0\x80\x80"), QStringLiteral("\uFFFD")},
        {QByteArrayLiteral("\xF4\x90\x80\x80"), QStringLiteral("\uFFFD")},
        {QByteArrayLiteral("\xFF"), QStringLiteral("\uFFFD")},
        {QByteArrayLiteral("\xEF\xB7\x90\xC3"), QStringLiteral("\uFFFD\uFFFD")},
        {QByteArrayLiteral("\xF0\x9F\x98\x80\xC3"),
         QString::fromUcs4(U"\U0001F600", 1) + QStringLiteral("\uFFFD")},
        {QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(NSStringMalformedUTF8Additions::initWithPotentiallyMalformedUTF8Data(c.bytes),
                  c.text);
    }
}

} // namespace

} // namespace nsstringmalformedutf8additionstest
