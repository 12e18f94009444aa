// How read-aloud cuts the page shown and the next page into sentences: where the list ends,
// the part of the crossing sentence on the next page and the progress that turns the page.

#include "controller/bookshelf/read/audioplay/ReadVoiceSettingManager.h"

#include <gtest/gtest.h>

namespace sentencesplittest {

namespace {

using Range = ReadVoiceSettingManager::TextRange;

struct Case {
    const char* name;
    QString page;
    QString next;
    qsizetype from;
    std::vector<Range> ranges;
    std::optional<qint64> offset;
    std::optional<qint64> percent;
};

QString repeated(QChar c, int count) {
    return QString(count, c);
}

} // namespace

TEST(SentenceSplit, ListsSentencesUpToThePageEnd) {
    // A sentence of 40 units, 30 on the page shown and 10 on the next.
    const QString crossing = repeated(u'a', 39) + QLatin1Char('.');
    const std::vector<Case> cases = {
        {"a page ending at a sentence end",
         QStringLiteral("Hello there. Bye now."),
         QStringLiteral(" Later text."),
         0,
         {{0, 12}, {13, 8}},
         0,
         100},
        {"40 units, 10 on the next page",
         crossing.left(30),
         crossing.mid(30) + QStringLiteral(" Next one."),
         0,
         {{0, 40}},
         10,
         75},
        {"the next page's load starts after the spoken part",
         crossing.mid(30) + QStringLiteral(" Next one."),
         QString(),
         10,
         {{11, 9}},
         0,
         100},
        {"a sentence starting at the page end",
         QStringLiteral("First one. "),
         QStringLiteral("Second one."),
         0,
         {{0, 10}, {11, 11}},
         11,
         0},
        {"a blank page", QString(QChar(0xFFFC)) + QStringLiteral("\n\n"), QString(), 0, {}, 0, 100},
        {"a surrogate pair counts two units",
         QString::fromUtf8("\xF0\x9D\x84\x9E ab. Cd."),
         QString(),
         0,
         {{0, 6}, {7, 3}},
         0,
         100},
        {"Chinese sentences",
         QString::fromUtf8("你好。世界真大。"),
         QString::fromUtf8("下一页。"),
         0,
         {{0, 3}, {3, 5}},
         0,
         100},
        {"a start past the text splits from the top",
         QStringLiteral("One. Two."),
         QString(),
         50,
         {{0, 4}, {5, 4}},
         0,
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto split =
            ReadVoiceSettingManager::splitPage(c.page + c.next, c.page.size(), c.from);
        EXPECT_EQ(split.ranges, c.ranges);
        EXPECT_EQ(split.nextPageOffset, c.offset);
        EXPECT_EQ(split.pagebreakPercent, c.percent);
    }
}

} // namespace sentencesplittest
