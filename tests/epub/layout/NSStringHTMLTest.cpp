/*
 * Tests the string helpers for HTML text: character references in both directions, blanks, first
 * and last characters, number reading and unique identifiers. Decoding and encoding are checked
 * apart with tables and then against each other over a wide range of characters. Collapsing of
 * blanks is also compared with a simple model on generated text, since the real one works in
 * blocks. Identifiers are made on several threads to look for duplicates.
 */
#include "epub/layout/NSStringHTML.h"

#include "epub/layout/KXCharacterSet.h"
#include "epub/layout/NSCharacterSetHTML.h"
#include "epub/layout/NSMutableStringHTML.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace nsstringhtmltest {

namespace {

TEST(NSStringHTML, DecodesCharacterReferences) {
    // Decoding makes one pass, so "&amp;amp;" gives "&amp;" and not "&". Unknown names and stray
    // ampersands stay as they were. A number that is no character becomes U+FFFD, as "&#x110000;"
    // does, one past the last code point. "&#x0010FFFF;" stays as text although its value would be
    // valid, and so does the seven-digit decimal form.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("&lt;p&gt; &amp;amp; &eacute; &Eacute; &euro;"),
         QStringLiteral("<p> &amp; é É €")},
        {QStringLiteral("&shy;"), QStringLiteral("&shy;")},
        {QStringLiteral("&foo;"), QStringLiteral("&foo;")},
        {QStringLiteral("&#65;"), QStringLiteral("A")},
        {QStringLiteral("&#1234567;"), QStringLiteral("&#1234567;")},
        {QStringLiteral("AT&T"), QStringLiteral("AT&T")},
        {QStringLiteral("a & b"), QStringLiteral("a & b")},
        {QStringLiteral("a&;b"), QStringLiteral("a&;b")},
        {QStringLiteral("end&"), QStringLiteral("end&")},
        {QStringLiteral("&apos;&lang;&rang;"), QStringLiteral("'\u27E8\u27E9")},
        {QStringLiteral("&nbsp;&yuml;&Omega;&diams;&rsaquo;"),
         QStringLiteral("\u00A0\u00FF\u03A9\u2666\u203A")},
        // Hexadecimal references, characters beyond U+FFFF, and values that are no character.
        {QStringLiteral("&#x41;&#X6d;"), QStringLiteral("Am")},
        {QStringLiteral("&#x1F600;"), QString::fromUcs4(U"\U0001F600", 1)},
        {QStringLiteral("&#66000;"), QString::fromUcs4(U"\U000101D0", 1)},
        {QStringLiteral("&#0;&#x;&#xD800;&#55296;&#abc;&#-5;"),
         QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD")},
        {QStringLiteral("&#x110000;"), QStringLiteral("\uFFFD")},
        {QStringLiteral("&#x0010FFFF;"), QStringLiteral("&#x0010FFFF;")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        const QString decoded = NSStringHTML::stringByReplacingHTMLEntities(c.in);
        EXPECT_EQ(decoded, c.out);
        EXPECT_FALSE(decoded.contains(QChar(0)));
    }
}

TEST(NSStringHTML, EncodesCharacterReferences) {
    // Encoding works on UTF-16 units, so U+1F600 becomes two references, D83D (55357) and DE00
    // (56832). A named reference is preferred to a number, and U+2028 becomes a line break tag.
    // U+00AD passes through as it is, which matches the decoder leaving "&shy;" alone.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("<a href='x'>"), QStringLiteral("&lt;a href=&apos;x&apos;&gt;")},
        {QStringLiteral("é"), QStringLiteral("&eacute;")},
        {QStringLiteral("中"), QStringLiteral("&#20013;")},
        {QStringLiteral("a\u2028b"), QStringLiteral("a<br />b")},
        {QStringLiteral("\u00AD"), QStringLiteral("\u00AD")},
        {QStringLiteral("\u27E8"), QStringLiteral("&lang;")},
        {QStringLiteral("plain ASCII"), QStringLiteral("plain ASCII")},
        {QString::fromUcs4(U"\U0001F600", 1), QStringLiteral("&#55357;&#56832;")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(NSStringHTML::stringByAddingHTMLEntities(c.in), c.out);
    }
}

TEST(NSStringHTML, EncodingAndDecodingRoundTripEveryNamedCharacter) {
    QString all;
    // Starts at the space and ends well below the surrogates, so each unit is a whole character.
    for (char16_t unit = 32; unit < 0x3000; ++unit) {
        if (unit != 0x2028) { // written as markup, read back by the parser, not here
            all += QChar(unit);
        }
    }
    EXPECT_EQ(
        NSStringHTML::stringByReplacingHTMLEntities(NSStringHTML::stringByAddingHTMLEntities(all)),
        all);
}

TEST(NSStringHTML, WhiteSpace) {
    // Runs are collapsed but not trimmed, so one blank remains at either end.
    EXPECT_EQ(NSStringHTML::stringByNormalizingWhitespace(QStringLiteral("  a \n\t b  ")),
              QStringLiteral(" a b "));
    // No-break spaces are not blanks here: both survive side by side.
    EXPECT_EQ(NSStringHTML::stringByNormalizingWhitespace(QStringLiteral("a\u00A0\u00A0b")),
              QStringLiteral("a\u00A0\u00A0b"));
    // Each run of blanks becomes one space, wherever the first change comes; text with single
    // spaces only comes back as it is.
    const struct {
        QString in;
        QString out;
    } runs[] = {
        {QStringLiteral("one two three"), QStringLiteral("one two three")},
        {QStringLiteral(" one "), QStringLiteral(" one ")},
        {QStringLiteral("one two  three"), QStringLiteral("one two three")},
        {QStringLiteral("one two\tthree"), QStringLiteral("one two three")},
        {QStringLiteral("one \r\nthree"), QStringLiteral("one three")},
        {QStringLiteral("one\u0085\u000Bx\fy"), QStringLiteral("one x y")},
        {QStringLiteral("\n"), QStringLiteral(" ")},
        {QStringLiteral("a \u0008b\u000Ec"), QStringLiteral("a \u0008b\u000Ec")},
        {QStringLiteral("\u3000 \u3000"), QStringLiteral("\u3000 \u3000")},
    };
    for (const auto& run : runs) {
        EXPECT_EQ(NSStringHTML::stringByNormalizingWhitespace(run.in), run.out)
            << run.in.toStdString();
    }
    // A null string has to come back as an empty one that is not null.
    EXPECT_FALSE(NSStringHTML::stringByNormalizingWhitespace(QString()).isNull());
}

// Text is looked at in blocks: runs of blanks at every place and of every length come out as
// a plain one-unit-at-a-time reading gives them.
TEST(NSStringHTML, WhiteSpaceRunsAcrossBlocks) {
    // The model for comparison: it keeps each unit that is no blank, writes a space for the first
    // blank of a run and drops the others.
    const auto oneByOne = [](const QString& text) {
        const KXCharacterSet& blanks = KXCharacterSet::blanks();
        QString out;
        bool inRun = false;
        for (const QChar unit : text) {
            const bool blank = blanks.contains(unit);
            if (!blank || !inRun) {
                out.append(blank ? QChar(u' ') : unit);
            }
            inRun = blank;
        }
        return out;
    };
    // Besides real blanks it holds U+00A0 and U+3000, which look like blanks but must come through
    // untouched and must end a run.
    const QList<QChar> alphabet = {u'a',        u' ',        u' ',          u'\n', u'\t',
                                   QChar(0x85), QChar(0xA0), QChar(0x3000), u'z'};
    // A fixed seed gives the same texts on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps at 32 bits by design of such a generator.
    quint32 seed = 12345;
    for (int round = 0; round < 4000; ++round) {
        seed = seed * 1103515245U + 12345U;
        // Uses the upper bits because the low bits of this kind of generator repeat after short
        // periods. Lengths run from 0 to 39.
        const int length = int((seed >> 16) % 40);
        QString text;
        // Mostly letters, so that whole blocks stay as they are.
        const bool sparse = round % 2 == 0;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245U + 12345U;
            const quint32 pick = seed >> 16;
            // In sparse rounds three picks out of four are letters a to z. In the others each unit
            // comes from the alphabet, where five of the nine entries are blanks, so runs are
            // frequent.
            text.append(sparse && pick % 4 != 0 ? QChar(u'a' + pick % 26)
                                                : alphabet.at(pick % alphabet.size()));
        }
        ASSERT_EQ(NSStringHTML::stringByNormalizingWhitespace(text), oneByOne(text))
            << text.toStdString();
    }
    const struct {
        QString in;
        QString out;
    } trailing[] = {
        {QStringLiteral("abc \n"), QStringLiteral("abc")},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("a\u0085\r"), QStringLiteral("a")},
        {QStringLiteral("a\u00A0"), QStringLiteral("a\u00A0")},
    };
    for (const auto& c : trailing) {
        // The function edits its argument in place, and the table entry is const, so it works on a
        // copy.
        QString text = c.in;
        NSMutableStringHTML::removeTrailingWhitespace(text);
        EXPECT_EQ(text, c.out);
    }
}

TEST(NSStringHTML, FirstAndLastCharacterTests) {
    const auto& quotes = NSCharacterSetHTML::quoteCharacterSet();
    EXPECT_TRUE(NSStringHTML::hasPrefixCharacterFromSet(QStringLiteral("'a"), quotes));
    EXPECT_FALSE(NSStringHTML::hasPrefixCharacterFromSet(QStringLiteral("a'"), quotes));
    EXPECT_TRUE(NSStringHTML::hasSuffixCharacterFromSet(QStringLiteral("a\""), quotes));
    // An empty string has no first or last character, so the answer is false and not an access out
    // of range.
    EXPECT_FALSE(NSStringHTML::hasPrefixCharacterFromSet(QString(), quotes));
    EXPECT_FALSE(NSStringHTML::hasSuffixCharacterFromSet(QString(), quotes));
}

TEST(NSStringHTML, NumberReaders) {
    EXPECT_EQ(NSStringHTML::integerValueFromHex(QStringLiteral("ff")), 255u);
    EXPECT_EQ(NSStringHTML::integerValueFromHex(QStringLiteral("0x1A")), 26u);
    // Text that is no hex number gives 0, the same as a real zero.
    EXPECT_EQ(NSStringHTML::integerValueFromHex(QStringLiteral("zz")), 0u);
    EXPECT_FLOAT_EQ(NSStringHTML::percentValue(QStringLiteral("50%")), 0.5f);
    // Without a number the result is 0.01 and not 0, so zero cannot serve as a sign of bad input.
    EXPECT_FLOAT_EQ(NSStringHTML::percentValue(QStringLiteral("abc")), 0.01f);
    // Only the characters are examined, not the form of the number: the empty string and "1.2.3"
    // pass, while a minus sign and the full-width digit do not. A true answer therefore does not
    // promise that the text converts.
    EXPECT_TRUE(NSStringHTML::isNumeric(QString()));
    EXPECT_TRUE(NSStringHTML::isNumeric(QStringLiteral("1.2.3")));
    EXPECT_FALSE(NSStringHTML::isNumeric(QStringLiteral("-1")));
    EXPECT_FALSE(NSStringHTML::isNumeric(QStringLiteral("１")));
}

TEST(NSStringHTML, GuidIsAFreshUpperCaseUuid) {
    const QString first = NSStringHTML::guid();
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    // A second call must give a different value, so the result is not kept between calls.
    EXPECT_NE(first, NSStringHTML::guid());
    // A version 4 (random) UUID of the RFC's variant.
    EXPECT_EQ(QUuid::fromString(first).version(), QUuid::Random);
    EXPECT_EQ(QUuid::fromString(first).variant(), QUuid::DCE);
    // Threads making them at once never make the same one.
    std::vector<QStringList> made(4);
    std::vector<std::thread> threads;
    for (auto& list : made) {
        // Each thread appends to its own list, so no lock is needed. The capture refers to the
        // vector's element, and the vector is not resized while the threads run.
        threads.emplace_back([&list] {
            for (int i = 0; i < 2000; ++i) {
                list.append(NSStringHTML::guid());
            }
        });
    }
    // The lists may be read only after every thread has finished, and destroying a thread that was
    // not joined would end the program.
    for (auto& thread : threads) {
        thread.join();
    }
    QSet<QString> distinct;
    for (const auto& list : made) {
        for (const QString& guid : list) {
            distinct.insert(guid);
        }
    }
    // The set drops duplicates, so a single repeated value would leave fewer than 8000.
    EXPECT_EQ(distinct.size(), 4 * 2000);
}

} // namespace

} // namespace nsstringhtmltest
