// Measuring-mode line breaking of a 100,000-character chapter, English and Chinese, at a
// 335-point width with 17-point text: per line the suggested line break, the suggested
// cluster break, the line and its typographic bounds, as the page layout asks for them.
// Items processed are characters, so the rate reads as characters per second.
//
// Pagination of the same chapters: measuring-mode layout frames of 335x560 points, each over a
// 2,700-character slice starting where the previous page ended, as pagination hands them out.
// Items processed are pages, so the rate reads as pages per second.

#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "platform/text/ShapingArena.h"
#include "platform/text/ShapingCache.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/text/Typesetter.h"

#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <thread>

#include <unistd.h>

using namespace platform;

namespace {

constexpr qsizetype kChapterLength = 100000;
constexpr double kWidth = 335;
constexpr double kPointSize = 17;
constexpr double kPageHeight = 560;
constexpr qsizetype kPageSliceLength = 2700;

// Paragraphs of 300 to 900 characters from a fixed vocabulary, the same on every run.
QString englishChapter(unsigned seed = 7) {
    static const char* const words[] = {
        "the",        "reader",       "turned",        "another",     "page",       "of",
        "her",        "novel",        "while",         "outside",     "a",          "gentle",
        "rain",       "kept",         "falling",       "on",          "quiet",      "streets",
        "remarkable", "conversation", "between",       "two",         "strangers",  "lasted",
        "until",      "morning",      "and",           "nobody",      "remembered", "how",
        "it",         "began",        "typesetting",   "hyphenation", "justified",  "paragraphs",
        "with",       "care",         "understanding", "everything",  "was",        "simply"};
    std::mt19937 random(seed);
    QString text;
    qsizetype paragraph = 0;
    qsizetype target = 300 + qsizetype(random() % 600);
    while (text.size() < kChapterLength) {
        const char* word = words[random() % std::size(words)];
        text += QString::fromLatin1(word);
        paragraph += qsizetype(strlen(word));
        if (paragraph >= target) {
            text += QStringLiteral(".\n");
            paragraph = 0;
            target = 300 + qsizetype(random() % 600);
        } else {
            text += random() % 11 == 0 ? QStringLiteral(", ") : QStringLiteral(" ");
            ++paragraph;
        }
    }
    return text.left(kChapterLength);
}

QString chineseChapter(unsigned seed = 11) {
    static const QString characters = QString::fromUtf8(
        "天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜金生丽水"
        "玉出昆冈剑号巨阙珠称夜光果珍李柰菜重芥姜海咸河淡鳞潜羽翔龙师火帝鸟官人皇始制文字乃服衣裳"
        "推位让国有虞陶唐吊民伐罪周发殷汤坐朝问道垂拱平章爱育黎首臣伏戎羌遐迩一体率宾归王");
    std::mt19937 random(seed);
    QString text;
    qsizetype paragraph = 0;
    qsizetype target = 150 + qsizetype(random() % 300);
    while (text.size() < kChapterLength) {
        text += characters.at(qsizetype(random() % characters.size()));
        ++paragraph;
        if (paragraph >= target) {
            text += QString::fromUtf8("。\n");
            paragraph = 0;
            target = 150 + qsizetype(random() % 300);
        } else if (random() % 9 == 0) {
            text += QString::fromUtf8("，");
        }
    }
    return text.left(kChapterLength);
}

AttributedString chapter(const QString& text, const char* postScriptName) {
    const auto font = Font::withName(QString::fromLatin1(postScriptName), kPointSize);
    return AttributedString(text, AttributeMap{{TextAttributeName::font, *font}});
}

void breakAllLines(const AttributedString& string, benchmark::State& state) {
    const Typesetter typesetter(string);
    qsizetype start = 0;
    qsizetype lines = 0;
    while (start < string.length()) {
        const qsizetype length = typesetter.suggestLineBreak(start, kWidth);
        const qsizetype widest = typesetter.suggestClusterBreak(start, kWidth);
        const auto line = typesetter.createLine(TextRange{start, length});
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        benchmark::DoNotOptimize(line->typographicBounds(&ascent, &descent, &leading));
        benchmark::DoNotOptimize(widest);
        start += length;
        ++lines;
    }
    state.counters["lines"] = double(lines);
}

void run(benchmark::State& state, const AttributedString& string, bool firstShaping) {
    ShapingCache::shared().clear();
    if (!firstShaping) {
        breakAllLines(string, state);
    }
    for (auto _ : state) {
        if (firstShaping) {
            state.PauseTiming();
            ShapingCache::shared().clear();
            state.ResumeTiming();
        }
        breakAllLines(string, state);
    }
    state.SetItemsProcessed(state.iterations() * string.length());
}

// Cuts the chapter into pages; answers the number of pages.
qsizetype paginate(const AttributedString& string) {
    qsizetype start = 0;
    qsizetype pages = 0;
    const QString& text = string.string();
    while (start < string.length()) {
        const qsizetype length = std::min(kPageSliceLength, string.length() - start);
        const auto frame = KXCoreTextLayoutFrame::initWithFrame(
            QRectF(0, 0, kWidth, kPageHeight), string.substring(TextRange{start, length}),
            KXLineMarginScale{1, 1});
        if (!frame) {
            break;
        }
        // A page that starts inside a paragraph has no indent or spacing before it.
        frame->setIgnorePageStartOffset(start > 0 && text.at(start - 1) != QLatin1Char('\n'));
        const qsizetype fitted = frame->visibleStringRange().length;
        start += std::max<qsizetype>(fitted, 1);
        ++pages;
    }
    return pages;
}

void runPages(benchmark::State& state, const AttributedString& string, bool firstShaping) {
    ShapingCache::shared().clear();
    qsizetype pages = paginate(string);
    qsizetype total = 0;
    for (auto _ : state) {
        if (firstShaping) {
            state.PauseTiming();
            ShapingCache::shared().clear();
            state.ResumeTiming();
        }
        pages = paginate(string);
        total += pages;
    }
    state.counters["pages"] = double(pages);
    state.SetItemsProcessed(total);
}

void englishPagesFirstShaping(benchmark::State& state) {
    runPages(state, chapter(englishChapter(), "DejaVuSans"), true);
}
void englishPagesAfterShaping(benchmark::State& state) {
    runPages(state, chapter(englishChapter(), "DejaVuSans"), false);
}
void chinesePagesFirstShaping(benchmark::State& state) {
    runPages(state, chapter(chineseChapter(), "NotoSansCJKsc-Regular"), true);
}
void chinesePagesAfterShaping(benchmark::State& state) {
    runPages(state, chapter(chineseChapter(), "NotoSansCJKsc-Regular"), false);
}

void englishFirstShaping(benchmark::State& state) {
    run(state, chapter(englishChapter(), "DejaVuSans"), true);
}
void englishAfterShaping(benchmark::State& state) {
    run(state, chapter(englishChapter(), "DejaVuSans"), false);
}
void chineseFirstShaping(benchmark::State& state) {
    run(state, chapter(chineseChapter(), "NotoSansCJKsc-Regular"), true);
}
void chineseAfterShaping(benchmark::State& state) {
    run(state, chapter(chineseChapter(), "NotoSansCJKsc-Regular"), false);
}

// Resident bytes of the process, from /proc/self/statm.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// What the shaping cache costs in resident memory once full: distinct chapters, English and
// Chinese by turns, are paginated on four threads (as the reader's background queue does) until
// the cache has evicted for a while, with the layout's own short-lived allocations in between.
// Reports the bytes the cache counts and the growth of the resident set over the same run.
void shapingCacheResidentCost(benchmark::State& state) {
    constexpr unsigned kChapters = 24;
    std::vector<AttributedString> chapters;
    for (unsigned i = 0; i < kChapters; ++i) {
        chapters.push_back(i % 2 == 0 ? chapter(englishChapter(100 + i), "DejaVuSans")
                                      : chapter(chineseChapter(200 + i), "NotoSansCJKsc-Regular"));
    }
    // Fonts, page tables and the first chapter's layout are in place before measuring.
    ShapingCache::shared().clear();
    paginate(chapters.front());
    ShapingCache::shared().clear();
    const double before = residentBytes();
    constexpr unsigned kThreads = 4;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < kThreads; ++t) {
            threads.emplace_back([&chapters, t] {
                for (size_t i = t; i < chapters.size(); i += kThreads) {
                    benchmark::DoNotOptimize(paginate(chapters[i]));
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    state.counters["cache_mb"] = double(ShapingCache::shared().memorySize()) / 1e6;
    state.counters["resident_growth_mb"] = (residentBytes() - before) / 1e6;
    state.counters["arena_mb"] = double(ShapingArena::shared().mappedBytes()) / 1e6;
}

} // namespace

BENCHMARK(shapingCacheResidentCost)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(englishFirstShaping)->Unit(benchmark::kMillisecond);
BENCHMARK(englishAfterShaping)->Unit(benchmark::kMillisecond);
BENCHMARK(chineseFirstShaping)->Unit(benchmark::kMillisecond);
BENCHMARK(chineseAfterShaping)->Unit(benchmark::kMillisecond);
BENCHMARK(englishPagesFirstShaping)->Unit(benchmark::kMillisecond);
BENCHMARK(englishPagesAfterShaping)->Unit(benchmark::kMillisecond);
BENCHMARK(chinesePagesFirstShaping)->Unit(benchmark::kMillisecond);
BENCHMARK(chinesePagesAfterShaping)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
