// Chapters in UTF-16, with a byte-order mark or declared in UTF-16 without one, read as the
// text they hold.

#include "src/epub/TextFileDecoder.h"

#include "src/epub/Chapter.h"
#include "src/epub/layout/NSAttributedStringHTML.h"
#include "tests/epub/model/EPubFixture.h"

#include <gtest/gtest.h>

namespace textfiledecodertest {

using namespace epubtest;

namespace {

// Splits each 16-bit unit into two bytes and adds no byte-order mark: U+6F22 becomes 22 6F in
// little-endian order and 6F 22 in big-endian. Working unit by unit lets lone surrogates through
// unchanged, which the malformed cases need.
QByteArray utf16(const QString& text, bool littleEndian) {
    QByteArray bytes;
    for (const QChar unit : text) {
        const char high = char(unit.unicode() >> 8);
        const char low = char(unit.unicode() & 0xFF);
        bytes.append(littleEndian ? low : high);
        bytes.append(littleEndian ? high : low);
    }
    return bytes;
}

// The emoji lies beyond U+FFFF and takes two units, D83D DE00. The meta tag says utf-16 even when
// the chapter is encoded as UTF-8, so that case fails if the decoder believes the tag.
const QString kChapter = QStringLiteral(
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-16\"/></head>"
    "<body><p>caf\u00e9 \u6f22\u5b57 \U0001F600</p></body></html>");
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n");

} // namespace

// A byte-order mark is dropped from the result, while an XML declaration is kept. Each unpaired
// surrogate becomes one U+FFFD, so a swapped pair gives two, and a leftover odd byte also becomes
// one U+FFFD.
TEST(TextFileDecoder, Utf16ByMarkOrDeclarationAndUtf8Otherwise) {
    const QChar loneHigh(char16_t(0xD83D));
    const QChar loneLow(char16_t(0xDE00));
    const struct {
        const char* label;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"little-endian mark", "\xFF\xFE" + utf16(kChapter, true), kChapter},
        {"big-endian mark", "\xFE\xFF" + utf16(kChapter, false), kChapter},
        {"little-endian declaration", utf16(kDeclaration + kChapter, true),
         kDeclaration + kChapter},
        {"big-endian declaration", utf16(kDeclaration + kChapter, false), kDeclaration + kChapter},
        {"big-endian markup without declaration", utf16(kChapter, false), kChapter},
        {"lone high surrogate", "\xFF\xFE" + utf16(QStringLiteral("a") + loneHigh + u'b', true),
         QStringLiteral("a\ufffdb")},
        {"lone low surrogate last", "\xFE\xFF" + utf16(QStringLiteral("a") + loneLow, false),
         QStringLiteral("a\ufffd")},
        {"surrogates swapped", "\xFF\xFE" + utf16(QString(loneLow) + loneHigh, true),
         QStringLiteral("\ufffd\ufffd")},
        {"odd last byte", "\xFF\xFE" + utf16(QStringLiteral("<a"), true) + 'x',
         QStringLiteral("<a\ufffd")},
        {"mark only", "\xFE\xFF", QString()},
        {"UTF-8", kChapter.toUtf8(), kChapter},
        {"bad UTF-8", "<p>\xFF</p>", QStringLiteral("<p>\ufffd</p>")},
        {"empty", QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextFileDecoder::decode(c.bytes), c.text) << c.label;
    }
}

TEST(TextFileDecoder, Utf16ChapterShowsItsText) {
    BookFolder folder;
    writeSimpleBook(folder, 3);
    folder.write(QStringLiteral("OEBPS/Text/ch0.xhtml"),
                 "\xFF\xFE" + utf16(kDeclaration + kChapter, true));
    folder.write(QStringLiteral("OEBPS/Text/ch1.xhtml"), utf16(kDeclaration + kChapter, false));
    // Has a mark but no declaration, and ends in D8 3D, half a surrogate pair. Such a broken
    // ending must not cost the chapter its text.
    folder.write(QStringLiteral("OEBPS/Text/ch2.xhtml"),
                 "\xFE\xFF" + utf16(kChapter, false) + QByteArray("\xD8\x3D", 2));
    const auto epub = openBook(folder, 7);
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const auto chapter = epub->chapterWithChapterID(index);
        ASSERT_TRUE(chapter);
        // The first two chapters begin with a declaration, which the decoder keeps, so the chapter
        // itself has to remove it before handing out its markup.
        EXPECT_TRUE(chapter->html().startsWith(QStringLiteral("<html")))
            << chapter->html().left(40).toStdString();
        // The markup still names utf-16 in its meta tag. The text comes out right only if the
        // parser reads htmlData in the encoding it really has.
        const auto text = NSAttributedStringHTML::initWithHTMLData(chapter->htmlData(), {});
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->string().startsWith(QStringLiteral("caf\u00e9 \u6f22\u5b57 \U0001F600")))
            << text->string().toStdString();
    }
}

} // namespace textfiledecodertest
