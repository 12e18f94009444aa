#include "platform/text/ShapingCache.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/text/Typesetter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace shapingcachetest {

using namespace platform;

namespace {

Font latin() {
    return Font::withName(QStringLiteral("DejaVuSans"), 17).value_or(Font());
}

ShapingInput inputOf(const QString& text) {
    ShapingInput input;
    input.text = text;
    input.runs.push_back(StyleRun{0, qint32(text.size()), latin()});
    return input;
}

std::vector<qsizetype> breaks(const Typesetter& typesetter, double width) {
    std::vector<qsizetype> lengths;
    for (qsizetype start = 0; start < typesetter.string().length();) {
        lengths.push_back(typesetter.suggestLineBreak(start, width));
        start += lengths.back();
    }
    return lengths;
}

} // namespace

TEST(ShapingCache, EqualInputsShareOneShaping) {
    ShapingCache& cache = ShapingCache::shared();
    cache.clear();
    const auto first = cache.paragraph(inputOf(QStringLiteral("same text")));
    const auto second = cache.paragraph(inputOf(QStringLiteral("same text")));
    EXPECT_EQ(first, second);
    EXPECT_EQ(cache.shapeCount(), 1u);
    ShapingInput rightToLeft = inputOf(QStringLiteral("same text"));
    rightToLeft.direction = WritingDirection::RightToLeft;
    EXPECT_NE(cache.paragraph(rightToLeft), first);
    ShapingInput kerned = inputOf(QStringLiteral("same text"));
    kerned.runs.front().kern = -1;
    EXPECT_NE(cache.paragraph(kerned), first);
    EXPECT_EQ(cache.shapeCount(), 3u);
    EXPECT_EQ(cache.size(), 27);
}

TEST(ShapingCache, KeepsWithinItsCapacityDroppingTheOldestFirst) {
    ShapingCache& cache = ShapingCache::shared();
    cache.clear();
    cache.setCapacity(100);
    const auto kept = cache.paragraph(inputOf(QString(40, QLatin1Char('k'))));
    for (int i = 0; i < 10; ++i) {
        cache.paragraph(inputOf(QString(20, QChar(u'a' + i))));
        cache.paragraph(inputOf(QString(40, QLatin1Char('k')))); // used again: stays
        EXPECT_LE(cache.size(), 100);
    }
    const quint64 shapes = cache.shapeCount();
    EXPECT_EQ(cache.paragraph(inputOf(QString(40, QLatin1Char('k')))), kept);
    cache.paragraph(inputOf(QString(20, QLatin1Char('a')))); // long gone: shaped again
    EXPECT_EQ(cache.shapeCount(), shapes + 1);
    cache.setCapacity(4 * 1024 * 1024);
}

TEST(ShapingCache, KeepsWithinItsMemoryBudget) {
    ShapingCache& cache = ShapingCache::shared();
    cache.clear();
    // Ideographic text breaks between every character, so it costs more per code unit than
    // Latin text; the budget counts bytes, whatever the script.
    const QString ideographs = QStringLiteral("天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏");
    const qsizetype oneParagraph = cache.paragraph(inputOf(ideographs))->memoryCost();
    EXPECT_GT(oneParagraph, ideographs.size() * qsizetype(sizeof(ShapedParagraph::Glyph)));
    EXPECT_EQ(cache.memorySize(), oneParagraph);
    cache.setMemoryCapacity(3 * oneParagraph);
    for (int i = 0; i < 12; ++i) {
        cache.paragraph(inputOf(ideographs + QString::number(i)));
        EXPECT_LE(cache.memorySize(), 3 * oneParagraph + oneParagraph / 2);
    }
    // The newest stay; the first one went long ago and is shaped again.
    const quint64 shapes = cache.shapeCount();
    cache.paragraph(inputOf(ideographs + QString::number(11)));
    EXPECT_EQ(cache.shapeCount(), shapes);
    cache.paragraph(inputOf(ideographs));
    EXPECT_EQ(cache.shapeCount(), shapes + 1);
    cache.clear();
    EXPECT_EQ(cache.memorySize(), 0);
    cache.setMemoryCapacity(ShapingCache::kDefaultMemoryCapacity);
}

// What a thread shapes in the background goes to a share of its own, bounded by its own budget:
// it puts out nothing shaped for the pages on screen, and every thread finds its newest.
TEST(ShapingCache, BackgroundShapingKeepsToItsOwnShare) {
    ShapingCache& cache = ShapingCache::shared();
    cache.clear();
    const QString onScreen = QStringLiteral("A paragraph of the page on screen.");
    const auto shown = cache.paragraph(inputOf(onScreen));
    const qsizetype shownCost = shown->memoryCost();
    const auto backgroundText = [](int i) -> QString {
        return QString::number(i) + QString(2000, QLatin1Char('w')).replace(5, 1, u' ');
    };
    constexpr int kParagraphs = 120;
    qsizetype largest = 0;
    bool activeThere = false;
    std::thread([&] {
        const ShapingCache::BackgroundScope background;
        activeThere = ShapingCache::BackgroundScope::active();
        for (int i = 0; i < kParagraphs; ++i) {
            largest = std::max(largest, cache.memorySize());
            cache.paragraph(inputOf(backgroundText(i)));
        }
    }).join();
    EXPECT_TRUE(activeThere);
    EXPECT_FALSE(ShapingCache::BackgroundScope::active());
    EXPECT_GT(largest, ShapingCache::kBackgroundMemoryCapacity / 2);
    EXPECT_LE(largest, shownCost + ShapingCache::kBackgroundMemoryCapacity);
    const quint64 shapes = cache.shapeCount();
    EXPECT_EQ(cache.paragraph(inputOf(onScreen)), shown);
    cache.paragraph(inputOf(backgroundText(kParagraphs - 1)));
    EXPECT_EQ(cache.shapeCount(), shapes);
    cache.paragraph(inputOf(backgroundText(0))); // the oldest went: shaped again, kept now
    EXPECT_EQ(cache.shapeCount(), shapes + 1);
    cache.clear();
    EXPECT_EQ(cache.memorySize(), 0);
}

TEST(ShapingCache, TypesettersOnSeveralThreadsAgree) {
    ShapingCache::shared().clear();
    QString text;
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("Paragraph %1 of a chapter laid out on worker threads at once, "
                               "as pagination does.\n")
                    .arg(i % 7);
    }
    const AttributedString string(text, {{TextAttributeName::font, latin()}});
    const std::vector<qsizetype> expected = breaks(Typesetter(string), 200);
    ShapingCache::shared().clear();
    std::vector<std::vector<qsizetype>> results(6);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] {
            const Typesetter typesetter(string);
            results[i] = breaks(typesetter, 200);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& result : results) {
        EXPECT_EQ(result, expected);
    }
    // However the threads raced, the cache holds each of the seven distinct paragraphs once.
    EXPECT_EQ(ShapingCache::shared().size(), 7 * (text.size() / 40));
}

TEST(ShapingCache, ThreadsAskingForTheSameParagraphAtOnceShareOneShaping) {
    ShapingCache& cache = ShapingCache::shared();
    cache.clear();
    // Long enough that the threads ask while the first is still shaping it.
    QString text;
    for (int i = 0; i < 400; ++i) {
        text += QStringLiteral("words set once however many threads want them ");
    }
    std::vector<std::shared_ptr<const ShapedParagraph>> results(6);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] { results[i] = cache.paragraph(inputOf(text)); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(cache.shapeCount(), 1u);
    for (const auto& result : results) {
        EXPECT_EQ(result, results.front());
    }
}

} // namespace shapingcachetest
