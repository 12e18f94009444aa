#include "platform/text/ShapingPrefetch.h"
#include "platform/text/ShapingCache.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/text/Typesetter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace shapingprefetchtest {

using namespace platform;

namespace {

Font font(const char* postScriptName, double size = 17) {
    auto made = Font::withName(QString::fromLatin1(postScriptName), size);
    EXPECT_TRUE(made.has_value()) << postScriptName;
    return made.value_or(Font());
}

// Paragraphs in two faces and sizes, kerned stretches, a right-to-left paragraph and carriage
// return separators: everything the shaping depends on.
AttributedString chapter() {
    QString text;
    for (int i = 0; i < 30; ++i) {
        text +=
            QStringLiteral("Paragraph %1 of a chapter whose words are shaped while it converts, "
                           "long enough to take several lines of a narrow page.")
                .arg(i);
        text += i % 7 == 3 ? QStringLiteral("\r\n") : QStringLiteral("\n");
    }
    AttributedString string(text, {{TextAttributeName::font, font("DejaVuSans")}});
    string.addAttribute(TextAttributeName::font, font("DejaVuSerif", 20), TextRange{150, 260});
    string.addAttribute(TextAttributeName::kern, 1.5, TextRange{500, 90});
    ParagraphStyle rightToLeft;
    rightToLeft.baseWritingDirection = WritingDirection::RightToLeft;
    const qsizetype second = Typesetter::paragraphEndIn(text, 0);
    string.addAttribute(TextAttributeName::paragraphStyle,
                        std::make_shared<const ParagraphStyle>(rightToLeft),
                        TextRange{second, Typesetter::paragraphEndIn(text, second) - second});
    return string;
}

std::vector<qsizetype> lineStarts(const Typesetter& typesetter) {
    std::vector<qsizetype> starts;
    for (qsizetype start = 0; start < typesetter.string().length();) {
        starts.push_back(start);
        start += typesetter.suggestLineBreak(start, 180);
    }
    return starts;
}

qsizetype paragraphCount(const QString& text) {
    qsizetype count = 0;
    for (qsizetype start = 0; start < text.size();
         start = Typesetter::paragraphEndIn(text, start)) {
        ++count;
    }
    return count;
}

// Waits until the cache has shaped `count` paragraphs (or a long while has passed).
void waitForShapes(quint64 count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ShapingCache::shared().shapeCount() < count &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

TEST(ShapingPrefetch, ParagraphsShapedInStretchesAreTheTypesettersOwn) {
    const AttributedString string = chapter();
    const QString& text = string.string();
    ShapingCache::shared().clear();
    const std::vector<qsizetype> expected = lineStarts(Typesetter(string));
    const quint64 paragraphs = ShapingCache::shared().shapeCount();
    ASSERT_EQ(paragraphs, quint64(paragraphCount(text)));

    ShapingCache::shared().clear();
    {
        ShapingPrefetch prefetch(3, text.size());
        // Stretches of whole paragraphs, as a conversion hands them over.
        for (qsizetype start = 0; start < text.size();) {
            qsizetype end = start;
            for (int i = 0; i < 4 && end < text.size(); ++i) {
                end = Typesetter::paragraphEndIn(text, end);
            }
            prefetch.add(string.substring({start, end - start}));
            start = end;
        }
        waitForShapes(paragraphs);
    }
    EXPECT_EQ(ShapingCache::shared().shapeCount(), paragraphs);
    // The typesetter of the whole text finds every paragraph shaped and breaks as before.
    const Typesetter typesetter(string);
    EXPECT_EQ(lineStarts(typesetter), expected);
    EXPECT_EQ(ShapingCache::shared().shapeCount(), paragraphs);
}

TEST(ShapingPrefetch, DoesItsOtherWorkForEveryParagraphAfterShapingIt) {
    const AttributedString string = chapter();
    const QString& text = string.string();
    ShapingCache::shared().clear();
    std::mutex lock;
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    bool shapedFirst = true;
    {
        ShapingPrefetch prefetch(2, text.size(),
                                 [&](const AttributedString& part, TextRange range) {
                                     const bool shaped = ShapingCache::shared().shapeCount() > 0;
                                     const std::lock_guard guard(lock);
                                     shapedFirst = shapedFirst && shaped;
                                     // The part is the text as added: its paragraphs' characters.
                                     ranges.emplace_back(range.location, range.length);
                                     EXPECT_EQ(part.string(), text);
                                 });
        prefetch.add(string);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            {
                const std::lock_guard guard(lock);
                if (qsizetype(ranges.size()) == paragraphCount(text) ||
                    std::chrono::steady_clock::now() > until) {
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_TRUE(shapedFirst);
    std::sort(ranges.begin(), ranges.end());
    ASSERT_EQ(qsizetype(ranges.size()), paragraphCount(text));
    qsizetype next = 0;
    for (const auto& [start, length] : ranges) {
        EXPECT_EQ(start, next);
        next = start + length;
    }
    EXPECT_EQ(next, text.size());
}

TEST(ShapingPrefetch, ShapesNothingWithoutThreadsOrPastItsLength) {
    const AttributedString string = chapter();
    const QString& text = string.string();
    const qsizetype firstEnd = Typesetter::paragraphEndIn(text, 0);
    ShapingCache::shared().clear();
    {
        ShapingPrefetch none(0, text.size());
        none.add(string);
    }
    EXPECT_EQ(ShapingCache::shared().shapeCount(), 0u);
    {
        // The first stretch reaches the length: the next is not taken.
        ShapingPrefetch short_(2, 1);
        short_.add(string.substring({0, firstEnd}));
        short_.add(string.substring({firstEnd, text.size() - firstEnd}));
        waitForShapes(1);
    }
    EXPECT_EQ(ShapingCache::shared().shapeCount(), 1u);
    // Let go with paragraphs still queued, it ends without shaping them all.
    ShapingCache::shared().clear();
    {
        ShapingPrefetch dropped(1, text.size() * 100);
        for (int i = 0; i < 50; ++i) {
            dropped.add(string);
        }
    }
    EXPECT_LE(ShapingCache::shared().shapeCount(), quint64(paragraphCount(text)));
}

TEST(ShapingPrefetch, ClosedItStillShapesWhatIsQueuedThenEnds) {
    const AttributedString string = chapter();
    const QString& text = string.string();
    const quint64 paragraphs = quint64(paragraphCount(text));
    ShapingCache::shared().clear();
    {
        ShapingPrefetch prefetch(2, text.size());
        prefetch.add(string);
        // Closed at once: the queued paragraphs are shaped all the same, and a second close
        // changes nothing.
        prefetch.close();
        prefetch.close();
        waitForShapes(paragraphs);
        EXPECT_EQ(ShapingCache::shared().shapeCount(), paragraphs);
    }
    // A prefetch closed before any text comes starts nothing and ends at once.
    ShapingCache::shared().clear();
    {
        ShapingPrefetch unused(2, text.size());
        unused.close();
    }
    EXPECT_EQ(ShapingCache::shared().shapeCount(), 0u);
    // The typesetter of the whole text finds every paragraph shaped by the closed prefetch.
    ShapingCache::shared().clear();
    {
        ShapingPrefetch prefetch(3, text.size());
        prefetch.add(string);
        prefetch.close();
        waitForShapes(paragraphs);
    }
    const Typesetter typesetter(string);
    lineStarts(typesetter);
    EXPECT_EQ(ShapingCache::shared().shapeCount(), paragraphs);
}

} // namespace shapingprefetchtest
