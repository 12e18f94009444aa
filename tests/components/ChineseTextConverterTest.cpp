/*
 * Checks conversion between Chinese scripts in two forms: convert returns a new string whose
 * length may differ, while convertInPlace has to keep the length of the text it is given. Tables
 * pin exact results for both, a long repeated text checks the length rule at size, and a last loop
 * asks whether each listed conversion can be used. The first test goes through the shared
 * instance; the others build a converter of their own.
 */
#include "platform/components/ChineseTextConverter.h"

#include <gtest/gtest.h>

namespace chinesetextconvertertest {

using platform::ChineseTextConverter;
using Conversion = platform::ChineseTextConverter::Conversion;

// The character 发 has to become 髮 in 头发 but 發 in 发展, so mapping single characters cannot pass the
// first row. The target matters too: 后台 gives 後臺 in general traditional script and 後台 for Hong
// Kong.
TEST(ChineseTextConverter, ConvertsWithPhraseContext) {
    ChineseTextConverter& converter = ChineseTextConverter::sharedInstance();
    struct Case {
        Conversion conversion;
        const char* input;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {Conversion::SimplifiedToTraditional, "头发发展，后台", "頭髮發展，後臺"},
        {Conversion::SimplifiedToHongKong, "头发里面后台", "頭髮裏面後台"},
        {Conversion::SimplifiedToTaiwan, "里面着", "裡面著"},
        {Conversion::SimplifiedToTaiwanPhrases, "U盘和内存", "隨身碟和記憶體"},
        {Conversion::TraditionalToSimplified, "頭髮裏面著名", "头发里面著名"},
        {Conversion::HongKongToSimplified, "後台", "后台"},
        {Conversion::TaiwanToSimplified, "裡面", "里面"},
        {Conversion::SimplifiedToTraditional, "abc 123", "abc 123"},
        {Conversion::SimplifiedToTraditional, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(converter.convert(QString::fromUtf8(c.input), c.conversion),
                  QString::fromUtf8(c.expected))
            << c.input << " via "
            << ChineseTextConverter::configurationName(c.conversion).toStdString();
    }
}

TEST(ChineseTextConverter, InPlaceKeepsEveryCharactersPlace) {
    ChineseTextConverter converter;
    struct Case {
        Conversion conversion;
        const char* input;
        const char* expected;
    };
    const std::vector<Case> cases = {
        // Runs that keep their length keep their phrase context.
        {Conversion::SimplifiedToHongKong, "我的头发，发展。", "我的頭髮，發展。"},
        // Taiwan's words change the length of the first two runs, which go one character for
        // one; 软件 becomes 軟體 in the same length and keeps the word.
        {Conversion::SimplifiedToTaiwanPhrases, "U盘，内存\n软件", "U盤，內存\n軟體"},
        // Within one run, the phrase that keeps its length keeps its word.
        {Conversion::SimplifiedToTaiwanPhrases, "内存头发", "內存頭髮"},
        // A character outside the basic plane stays a pair of units.
        {Conversion::SimplifiedToTraditional, "𠀀发", "𠀀發"},
        {Conversion::TraditionalToSimplified, "", ""},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.input);
        // Taken before the call, which overwrites text. The size counts UTF-16 units, so "𠀀发" has
        // length 3, not 2.
        const qsizetype length = text.size();
        ASSERT_TRUE(converter.convertInPlace(text, c.conversion));
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.input;
        EXPECT_EQ(text.size(), length) << c.input;
    }
}

TEST(ChineseTextConverter, LongTextKeepsItsLength) {
    ChineseTextConverter converter;
    QString text;
    for (int i = 0; i < 200; ++i) {
        text += QStringLiteral("U盘里的内存信息，打印机的鼠标。\n");
    }
    const QString original = text;
    ASSERT_TRUE(converter.convertInPlace(text, Conversion::SimplifiedToTaiwanPhrases));
    // Has to end the test on a mismatch, because the loop below uses positions of text to index
    // original.
    ASSERT_EQ(text.size(), original.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Punctuation and line breaks must stay at their own index, which catches shifts inside a
        // sentence that cancel out in the total length.
        if (!original[i].isLetterOrNumber()) {
            ASSERT_EQ(text[i], original[i]) << i;
        }
    }
    // The checks above would also hold for a text left untouched, so this one proves that
    // something was converted.
    EXPECT_NE(text, original);
}

TEST(ChineseTextConverter, ConfigurationsAreAvailable) {
    ChineseTextConverter converter;
    for (const Conversion conversion :
         {Conversion::SimplifiedToTraditional, Conversion::SimplifiedToTaiwan,
          Conversion::SimplifiedToTaiwanPhrases, Conversion::SimplifiedToHongKong,
          Conversion::TraditionalToSimplified, Conversion::TaiwanToSimplified,
          Conversion::HongKongToSimplified}) {
        EXPECT_TRUE(converter.isAvailable(conversion))
            << ChineseTextConverter::configurationName(conversion).toStdString();
    }
}

} // namespace chinesetextconvertertest
