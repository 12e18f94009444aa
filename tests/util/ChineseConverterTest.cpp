/*
 * Runs one table of texts through the four regional converters, which rewrite the QString they are
 * given. Each row is checked for the expected text and for an unchanged length in UTF-16 units.
 */
#include "src/util/ChineseConverter.h"

#include <gtest/gtest.h>

namespace chineseconvertertest {

TEST(ChineseConverter, ConvertsInPlaceToEachRegionalForm) {
    // The trailing " abc" has to come through unchanged in both directions.
    const QString simplified = QString::fromUtf8("简体中文书读发乐 abc");
    const QString traditional = QString::fromUtf8("簡體中文書讀發樂 abc");
    // 里 is 裏 in Hong Kong and 裡 in Taiwan.
    const QString inside = QString::fromUtf8("里面");
    const struct {
        const char* name;
        void (*convert)(QString&);
        QString input;
        QString expected;
    } cases[] = {
        {"HK", ChineseConverter::converterToHKChinese, simplified, traditional},
        {"TW", ChineseConverter::converterToTWChinese, simplified, traditional},
        {"CN", ChineseConverter::converterToCNChinese, traditional, simplified},
        {"SG", ChineseConverter::converterToSGChinese, traditional, simplified},
        {"HK form", ChineseConverter::converterToHKChinese, inside, QString::fromUtf8("裏面")},
        {"TW form", ChineseConverter::converterToTWChinese, inside, QString::fromUtf8("裡面")},
        {"empty", ChineseConverter::converterToHKChinese, QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion works in place, so it gets a copy; c.input keeps the original for the
        // size check below.
        QString text = c.input;
        c.convert(text);
        EXPECT_EQ(text, c.expected);
        // Character for character, so attribute runs keep their places.
        EXPECT_EQ(text.size(), c.input.size());
    }
}

} // namespace chineseconvertertest
