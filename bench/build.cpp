// Building the styled text of a 300 KB chapter, English and Chinese, the way a chapter is
// converted for the reader: the book's style sheet, the chapter options, paragraphs with
// emphasis, links, footnote links, headings and a list. Bytes processed are bytes of markup.
// The target is for one core: run it as `taskset -c 2 bench_build`.

#include "epub/layout/KXCSSStylesheet.h"
#include "epub/layout/KXHTMLAttributedStringBuilder.h"
#include "epub/layout/KXHTMLAttributedStringBuilderBoxSizes.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/NSAttributedStringHTML.h"
#include "platform/core/EdgeInsets.h"

#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// 307,200 bytes, counted in UTF-8, so the Chinese chapter has far fewer characters than the
// English one.
constexpr qsizetype kChapterBytes = 300 * 1024;

// The classes `note`, `key` and `rx-footnote-link` are written out again in chapter(), and the
// last also in chapterOptions(). Rename one in every place, or its rule stops matching and the
// benchmark measures less styling. The text is read as Latin-1, so keep it to ASCII.
const char* const kBookStyleSheet = R"css(
body { margin: 0; padding: 0; }
p { text-indent: 2em; line-height: 1.5; margin: 0.3em 0; text-align: justify; }
h2 { font-size: 1.4em; text-align: center; margin: 1em 0; }
.note { font-size: 0.8em; color: #666666; }
em.key { font-weight: bold; }
a.rx-footnote-link { vertical-align: super; }
)css";

using WordSource = std::function<QString(std::mt19937&)>;

// A chapter of headings, paragraphs with inline markup and an occasional list, to the size.
QByteArray chapter(const WordSource& word, const QString& sentenceEnd, const QString& gap,
                   std::uint32_t seed) {
    // A fixed seed and plain remainders give the same markup on every run, which keeps timings
    // comparable. Adding or removing a draw anywhere below changes all the text after it.
    std::mt19937 random(seed);
    QString html = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html>\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Chapter</title>"
        "<link rel=\"stylesheet\" href=\"../Styles/book.css\" type=\"text/css\"/></head>\n"
        "<body>\n<h2 id=\"title\">Chapter One</h2>\n");
    int paragraph = 0;
    // The size is looked at between paragraphs only, so the chapter runs past the limit by up to
    // one paragraph plus the closing tags.
    while (html.toUtf8().size() < kChapterBytes) {
        ++paragraph;
        // Paragraph 80 is preceded by "Section 2" with id s2. Lists come every 25 paragraphs, so
        // paragraph 200 is the first to get both a heading and a list.
        if (paragraph % 40 == 0) {
            html += QStringLiteral("<h2 id=\"s%1\">Section %1</h2>\n").arg(paragraph / 40);
        }
        if (paragraph % 25 == 0) {
            html += QStringLiteral("<ul>\n");
            for (int item = 0; item < 4; ++item) {
                html += QStringLiteral("<li>") + word(random) + gap + word(random) +
                        QStringLiteral("</li>\n");
            }
            html += QStringLiteral("</ul>\n");
        }
        html += QStringLiteral("<p id=\"p%1\">").arg(paragraph);
        // From 40 to 119 words a paragraph.
        const int words = 40 + int(random() % 80);
        for (int at = 0; at < words; ++at) {
            // Five of the 60 outcomes make inline markup, so about one word in 12 is styled or
            // linked, or some six or seven in an average paragraph. Each such word splits the
            // paragraph into more attribute runs.
            const std::uint32_t roll = random() % 60;
            if (roll == 0) {
                html += QStringLiteral("<em>") + word(random) + QStringLiteral("</em>");
            } else if (roll == 1) {
                html +=
                    QStringLiteral("<em class=\"key\">") + word(random) + QStringLiteral("</em>");
            } else if (roll == 2) {
                html += QStringLiteral("<a href=\"chapter2.xhtml#p3\">") + word(random) +
                        QStringLiteral("</a>");
            } else if (roll == 3) {
                // arg() fills both places of %1: paragraph 12 gives a link to #n12 that shows
                // [12]. This branch draws no word.
                html += QStringLiteral("<a class=\"rx-footnote-link\" href=\"notes.xhtml#n%1\">"
                                       "[%1]</a>")
                            .arg(paragraph);
            } else if (roll == 4) {
                html += QStringLiteral("<span class=\"note\">") + word(random) +
                        QStringLiteral("</span>");
            } else {
                html += word(random);
            }
            // The last word takes the sentence end without a draw; the others get a comma one time
            // in 12. In Chinese the gap is empty, so these commas bring in the only spaces between
            // words.
            html +=
                at + 1 == words ? sentenceEnd : (random() % 12 == 0 ? QStringLiteral(", ") : gap);
        }
        html += QStringLiteral("</p>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    return html.toUtf8();
}

QByteArray englishChapter() {
    // Static, so that the lambda below can use it without a capture. The entities make the
    // conversion decode named and numeric references as well as plain text.
    static const char* const words[] = {"the",     "reader",      "turned",
                                        "another", "page",        "of",
                                        "her",     "novel",       "while",
                                        "rain",    "kept",        "falling",
                                        "on",      "quiet",       "streets",
                                        "a",       "strange",     "conversation",
                                        "between", "two",         "strangers",
                                        "lasted",  "until",       "morning",
                                        "and",     "nobody",      "remembered",
                                        "how",     "it",          "began",
                                        "&amp;",   "caf&eacute;", "&#8220;quoted&#8221;",
                                        "with",    "care"};
    return chapter(
        [](std::mt19937& random) {
            return QString::fromLatin1(words[random() % std::size(words)]);
        },
        QStringLiteral(". "), QStringLiteral(" "), 7);
}

QByteArray chineseChapter() {
    // Characters are picked by UTF-16 unit, so each one added here must fit in a single unit; a
    // rarer character stored as a pair would be torn in half.
    static const QString characters = QString::fromUtf8(
        "天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜金生丽水"
        "玉出昆冈剑号巨阙珠称夜光果珍李柰菜重芥姜海咸河淡鳞潜羽翔龙师火帝鸟官人皇始制文字乃服衣裳");
    return chapter(
        [](std::mt19937& random) {
            QString word;
            // Two to seven characters, joined with no gap, so a paragraph is long unbroken text
            // where the English one has spaces.
            const int length = 2 + int(random() % 6);
            for (int at = 0; at < length; ++at) {
                word += characters.at(qsizetype(random() % characters.size()));
            }
            return word;
        },
        QString::fromUtf8("。"), QString(), 11);
}

// The sizes belong together: the largest image, 335 x 587, is the 375 x 667 screen less the edges,
// 375 - 20 - 20 and 667 - 40 - 40. Change one and the others must follow. The style sheet is made
// once and shared by both languages.
QVariantMap chapterOptions() {
    static const auto sheet =
        std::make_shared<KXCSSStylesheet>(QString::fromLatin1(kBookStyleSheet));
    return {
        {KXHTMLAttributedStringBuilder::kDefaultStyleSheetOption, QVariant::fromValue(sheet)},
        {KXHTMLAttributedStringBuilder::kTextSizeMultiplierDocumentOption, 1.2},
        {KXTextAttachment::kMaxImageSizeOption, QSizeF(335, 587)},
        {KXHTMLAttributedStringBuilderBoxSizes::kScreenFrameSizeOption, QSizeF(375, 667)},
        {KXHTMLAttributedStringBuilderBoxSizes::kScreenContentEdgeSizeOption,
         QVariant::fromValue(platform::EdgeInsets{40, 20, 40, 20})},
        {KXTextAttachment::kBaseURLDocumentOption,
         QUrl::fromLocalFile(QStringLiteral("/tmp/book/OEBPS/Text/chapter1.xhtml"))},
        {KXHTMLAttributedStringBuilder::kRXFootnoteClassNameOption,
         QStringLiteral("rx-footnote-link")},
        {KXHTMLAttributedStringBuilder::kForceElementSpacingValueOption, true},
        {KXHTMLAttributedStringBuilder::kForceRemoveBlankParagraphOption, false},
        {KXHTMLAttributedStringBuilder::kDefaultFontFamilyOption, QStringLiteral("HelveticaNeue")},
        {KXHTMLAttributedStringBuilder::kDefaultTextColorOption, QColor::fromRgbF(0.2, 0.2, 0.2)},
    };
}

void build(benchmark::State& state, const QByteArray& html) {
    const QVariantMap options = chapterOptions();
    // The first conversion fills the font-match cache, as the reader's first chapter does.
    benchmark::DoNotOptimize(NSAttributedStringHTML::initWithHTMLData(html, options));
    qsizetype characters = 0;
    for (auto _ : state) {
        // The text is released at the end of each iteration, so the time includes freeing it as
        // well as building it. A failed conversion counts as 0 characters, which shows in the
        // `characters` counter beside a suspiciously short time.
        const auto text = NSAttributedStringHTML::initWithHTMLData(html, options);
        characters = text ? text->length() : 0;
        benchmark::DoNotOptimize(characters);
    }
    state.SetBytesProcessed(state.iterations() * html.size());
    state.counters["characters"] = double(characters);
}

void english(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count; the
    // static keeps the chapter from being generated again for each call.
    static const QByteArray html = englishChapter();
    build(state, html);
}

void chinese(benchmark::State& state) {
    static const QByteArray html = chineseChapter();
    build(state, html);
}

} // namespace

// The conversion runs on two worker threads; wall time is what a reader waits.
BENCHMARK(english)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(chinese)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is made, so this must come first;
    // it also overrides a value set in the shell. The application object in turn must exist before
    // fonts are matched.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
