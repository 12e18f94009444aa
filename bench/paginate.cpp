// Whole-book pagination: unpacks an EPUB, opens it as the reader does, then paginates every
// chapter in the device's default reading style with the pagination operations on a queue as
// wide as the reader's background queue, dropping finished chapters from memory as the reader
// does. The last line is
//   chapters=C pages=P chars=N ms=T rss_kb=R
// with the wall time of the pagination alone and the peak memory of the process. The line
// before it, ranges_checksum=H, hashes every chapter's page ranges, so that a change to the
// engine can be checked to leave the pages as they were.
//
//   bench_paginate [BOOK.epub] [--device phone|tablet] [--generated en|zh] [--jobs N] [--stages]
//                  [--first-pages]
//
// With --first-pages the first page of every chapter is then timed on its own, warm, one chapter
// at a time (the wait of a reader opening a chapter): until the page laid out from the first
// part of a long chapter when there is one, else until the run's end. A second line times the
// whole runs, counts the early pages and those that differ from the run's own first page.
//
// The engine's warm-up (the installed fonts' list, the default faces, the hyphenation
// dictionary) starts with the process and the settings hub and the app's style sheet are made
// first, as the app has them from its launch; ms= is the pagination after that.
//
// With --stages the fixed cost of opening the book is taken apart before the pagination, each
// stage timed on its own in the order the first chapter meets them (the app's and the book's
// style sheets, the hyphenation dictionary, the installed fonts, the builder on a one-line
// document), then the first chapter of the spine up to its first page; the pagination after it
// runs warm.
//
// Without a book it makes two books of about 1 MB of text each (English and Chinese, a few
// hundred chapters of headings, paragraphs, lists and pictures) and measures each in a process
// of its own, so each peak memory figure is that book's alone.

#include "bench/ZipEntry.h"
#include "tools/render-page/BookPagination.h"

#include "epub/EngineWarmUp.h"
#include "epub/layout/NSAttributedStringHTML.h"

#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/text/FontMatcher.h"
#include "platform/text/Hyphenator.h"

#include <QtCore/QBuffer>
#include <QtCore/QCommandLineParser>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <sys/resource.h>

#include <cstdint>

namespace {

constexpr qsizetype kTargetTextBytes = 1000 * 1000;
constexpr int kChapterCount = 300;
constexpr int kPictureEvery = 4;

// A fixed-seed generator, so every run measures the same book.
class Lcg {
public:
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(state_ >> 33);
    }
    int between(int low, int high) { return low + int(next() % std::uint32_t(high - low + 1)); }

private:
    std::uint64_t state_ = 20261214;
};

const QStringList& englishWords() {
    static const QStringList words =
        QStringLiteral(
            "the of and to in a is that for it as was with be by on not he I this are or his from "
            "at which but have an they you were her she there would their we him been has when who "
            "will more no if out so said what up its about into than them can only other new some "
            "could time these two may then do first any my now such like our over man me even most "
            "made after also did many before must through back years where much your way well down "
            "should because each just those people how too little state good very make world still "
            "own see men work long get here between both life being under never day same another "
            "know while last might us great old year off come since against go came right used "
            "take "
            "three sea ship whale harbour morning evening captain voyage island storm quiet river")
            .split(u' ');
    return words;
}

const QString& chineseCharacters() {
    static const QString characters =
        QStringLiteral("的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主"
                       "发年动同工也能下过"
                       "子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起"
                       "小物现实加量都两体制"
                       "机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间"
                       "样与关各重新线内数正"
                       "心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最"
                       "立代想已通并提直题党"
                       "程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接"
                       "知较将组见计别她手角"
                       "期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百"
                       "规热领七海口东导器压"
                       "志世金增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切打白教速花"
                       "带安场身车例真务具万"
                       "每目至达走积示议声报斗完类八离华名确才科张信马节话米整空元况今集温传土许步"
                       "群广石记需段研界拉林"
                       "律叫且究观越织装影算低持音众书布复容儿须际商非验连断深难近矿千周委素技备半"
                       "办青省列习响约支般史");
    return characters;
}

QString englishSentence(Lcg& random) {
    const QStringList& words = englishWords();
    const int count = random.between(8, 20);
    QString sentence;
    for (int i = 0; i < count; ++i) {
        QString word = words[int(random.next() % std::uint32_t(words.size()))];
        if (i == 0) {
            word[0] = word[0].toUpper();
        }
        sentence += (i ? QStringLiteral(" ") : QString()) + word;
        if (i > 3 && i + 2 < count && random.between(0, 9) == 0) {
            sentence += u',';
        }
    }
    return sentence + u'.';
}

QString chineseSentence(Lcg& random) {
    const QString& characters = chineseCharacters();
    const int count = random.between(10, 30);
    QString sentence;
    for (int i = 0; i < count; ++i) {
        sentence += characters[int(random.next() % std::uint32_t(characters.size()))];
        if (i > 4 && i + 3 < count && random.between(0, 7) == 0) {
            sentence += QStringLiteral("，");
        }
    }
    return sentence + QStringLiteral("。");
}

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// A chapter of about `bytes` bytes of text: a heading, a subheading, paragraphs, a list, and a
// picture in every few chapters.
QString chapterHtml(bool chinese, int index, qsizetype bytes, Lcg& random, QString* plain) {
    const auto sentence = [&] {
        return chinese ? chineseSentence(random) : englishSentence(random);
    };
    const QString title =
        chinese
            ? QStringLiteral("第%1章　%2").arg(index + 1).arg(sentence().left(8))
            : QStringLiteral("Chapter %1: %2").arg(index + 1).arg(sentence().section(u' ', 0, 3));
    QString body = QStringLiteral("<h1>") + escaped(title) + QStringLiteral("</h1>\n");
    QString text = title;
    const QString subtitle = sentence();
    body += QStringLiteral("<h2>") + escaped(subtitle) + QStringLiteral("</h2>\n");
    text += subtitle;
    int paragraph = 0;
    while (text.toUtf8().size() < bytes) {
        ++paragraph;
        if (paragraph % 6 == 3) {
            body += QStringLiteral("<ul>\n");
            for (int i = random.between(3, 5); i > 0; --i) {
                const QString item = sentence();
                body += QStringLiteral("<li>") + escaped(item) + QStringLiteral("</li>\n");
                text += item;
            }
            body += QStringLiteral("</ul>\n");
            continue;
        }
        QString para;
        for (int i = random.between(3, 6); i > 0; --i) {
            para += (para.isEmpty() || chinese ? QString() : QStringLiteral(" ")) + sentence();
        }
        body += QStringLiteral("<p>") + escaped(para) + QStringLiteral("</p>\n");
        text += para;
        if (paragraph == 2 && index % kPictureEvery == 0) {
            body += QStringLiteral(
                "<p class=\"figure\"><img src=\"images/figure.png\" alt=\"\"/></p>\n");
        }
    }
    *plain += text;
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"%1\">"
                          "<head><title>%2</title><link rel=\"stylesheet\" type=\"text/css\" "
                          "href=\"style.css\"/></head>\n<body>\n%3</body></html>\n")
        .arg(chinese ? QStringLiteral("zh-CN") : QStringLiteral("en-US"), escaped(title), body);
}

QByteArray figurePng() {
    QImage image(480, 300, QImage::Format_RGB32);
    image.fill(QColor(230, 236, 245));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(40, 80, 160), 6));
    painter.drawEllipse(QRectF(60, 40, 360, 220));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

using benchzip::addEntry;

// Writes the generated book to `path`; the number of text characters in `chars`.
bool writeGeneratedBook(const QString& path, bool chinese, qint64* chars) {
    Lcg random;
    const QString language = chinese ? QStringLiteral("zh-CN") : QStringLiteral("en-US");
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        return false;
    }
    bool ok = addEntry(zip, QStringLiteral("mimetype"), "application/epub+zip") &&
              addEntry(zip, QStringLiteral("META-INF/container.xml"),
                       "<?xml version=\"1.0\"?><container version=\"1.0\" "
                       "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                       "<rootfile full-path=\"OEBPS/content.opf\" "
                       "media-type=\"application/oebps-package+xml\"/></rootfiles></container>") &&
              addEntry(zip, QStringLiteral("OEBPS/style.css"),
                       "p { text-indent: 2em; margin: 0.3em 0; }\n"
                       "p.figure { text-indent: 0; text-align: center; }\n"
                       "h1 { font-size: 1.5em; } h2 { font-size: 1.2em; }\n") &&
              addEntry(zip, QStringLiteral("OEBPS/images/figure.png"), figurePng());
    QString manifest;
    QString spine;
    QString navPoints;
    QString plain;
    const qsizetype perChapter = kTargetTextBytes / kChapterCount;
    for (int i = 0; ok && i < kChapterCount; ++i) {
        const QString name = QStringLiteral("chapter%1.xhtml").arg(i + 1, 3, 10, QChar(u'0'));
        QString chapterText;
        const QString html = chapterHtml(chinese, i, perChapter, random, &chapterText);
        plain += chapterText;
        ok = addEntry(zip, QStringLiteral("OEBPS/") + name, html.toUtf8());
        manifest +=
            QStringLiteral("<item id=\"c%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>")
                .arg(i + 1)
                .arg(name);
        spine += QStringLiteral("<itemref idref=\"c%1\"/>").arg(i + 1);
        navPoints +=
            QStringLiteral("<navPoint id=\"n%1\" playOrder=\"%1\"><navLabel><text>%2</text>"
                           "</navLabel><content src=\"%3\"/></navPoint>")
                .arg(i + 1)
                .arg(escaped(chapterText.left(chinese ? 10 : 24)))
                .arg(name);
    }
    const QString opf =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" "
            "unique-identifier=\"id\"><metadata "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Generated</dc:title>"
            "<dc:language>%1</dc:language><dc:identifier id=\"id\">bench</dc:identifier>"
            "</metadata><manifest><item id=\"ncx\" href=\"toc.ncx\" "
            "media-type=\"application/x-dtbncx+xml\"/><item id=\"css\" href=\"style.css\" "
            "media-type=\"text/css\"/><item id=\"fig\" href=\"images/figure.png\" "
            "media-type=\"image/png\"/>%2</manifest><spine toc=\"ncx\">%3</spine></package>")
            .arg(language, manifest, spine);
    const QString ncx = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" "
                                       "version=\"2005-1\"><head/><docTitle><text>Generated</text>"
                                       "</docTitle><navMap>%1</navMap></ncx>")
                            .arg(navPoints);
    ok = ok && addEntry(zip, QStringLiteral("OEBPS/content.opf"), opf.toUtf8()) &&
         addEntry(zip, QStringLiteral("OEBPS/toc.ncx"), ncx.toUtf8());
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    *chars = plain.size();
    return ok;
}

double msSince(qint64 startedNanos) {
    return double(platform::Clock::current().monotonicNanos() - startedNanos) / 1e6;
}

// Times the spine's first chapter of `book` up to its first page: its styled text, then the
// page, each added to `parts`.
void timeFirstPage(QStringList& parts, const bookpagination::OpenedBook& book,
                   const QString& prefix) {
    const auto stage = [&parts, &prefix](const char* name, const auto& work) {
        const qint64 started = platform::Clock::current().monotonicNanos();
        work();
        parts << QStringLiteral("%1%2=%3")
                     .arg(prefix, QLatin1String(name))
                     .arg(msSince(started), 0, 'f', 1);
    };
    const auto first = book.epub->chapterAry().front();
    auto pages = ChapterPagesInfo::initWithType(ReaderManager::sharedManager().readStyle());
    pages->setBelongedChapter(first);
    stage("chapter0_text", [&pages] { pages->attriStr(); });
    const auto runs = std::make_shared<bookpagination::Runs>(false);
    const auto operation = ChapterPagesInfoCalculation::initWithDelegate(runs, pages);
    operation->setFittingPageCount(1);
    stage("chapter0_page1", [&operation] {
        platform::OperationQueue queue(QStringLiteral("first page"));
        queue.addOperations({operation}, true);
    });
    first->unloadAllPagesInfo();
}

// The runs of the first-page timing: notes when a long chapter's first page arrives from the
// first part of its text, and which page that was.
class FirstPageRuns : public bookpagination::Runs {
public:
    FirstPageRuns()
        : Runs(false) {}
    void onFirstPageReady(const std::shared_ptr<ChapterPagesInfoCalculation>&,
                          const std::shared_ptr<const platform::AttributedString>&,
                          platform::TextRange page) override {
        readyNanos = platform::Clock::current().monotonicNanos();
        earlyPage = page;
    }
    std::optional<qint64> readyNanos;
    std::optional<platform::TextRange> earlyPage;
};

// Times the first page of every chapter, one at a time in spine order, as the reader asks for a
// chapter it opens at: the styled text of the chapter and its first page, or the first page
// laid out from the first part of a long chapter when that comes first. Prints the median,
// the slowest and how many took 50 ms or more, then the same for the whole runs, how many
// first pages came early and how many of those differ from the run's own first page.
void printFirstPages(QTextStream& out, const EPub::Chapters& chapters) {
    constexpr double kFirstPageTargetMs = 50;
    std::vector<std::pair<double, qint64>> times;
    std::vector<std::pair<double, qint64>> wholeTimes;
    int early = 0;
    int differing = 0;
    for (const auto& chapter : chapters) {
        chapter->unloadAllPagesInfo();
        chapter->unloadHtml();
        const auto runs = std::make_shared<FirstPageRuns>();
        auto pages = ChapterPagesInfo::initWithType(ReaderManager::sharedManager().readStyle());
        pages->setBelongedChapter(chapter);
        const auto operation = ChapterPagesInfoCalculation::initWithDelegate(runs, pages);
        operation->setFittingPageCount(1);
        const qint64 started = platform::Clock::current().monotonicNanos();
        {
            platform::OperationQueue queue(QStringLiteral("first page"));
            queue.addOperations({operation}, true);
        }
        const double whole = msSince(started);
        wholeTimes.emplace_back(whole, chapter->chapterIndex());
        if (runs->readyNanos) {
            ++early;
            times.emplace_back(double(*runs->readyNanos - started) / 1e6, chapter->chapterIndex());
            const auto ranges = operation->pagesInfo()->pagesRanges();
            if (ranges.empty() || ranges.front().location != runs->earlyPage->location ||
                ranges.front().length != runs->earlyPage->length) {
                ++differing;
            }
        } else {
            times.emplace_back(whole, chapter->chapterIndex());
        }
        chapter->unloadAllPagesInfo();
    }
    if (times.empty()) {
        return;
    }
    const auto summary = [](std::vector<std::pair<double, qint64>>& list) {
        std::sort(list.begin(), list.end());
        const auto over = std::count_if(list.begin(), list.end(), [](const auto& time) {
            return time.first >= kFirstPageTargetMs;
        });
        return QStringLiteral("median=%1 max=%2 (chapter %3) at_or_over_50=%4/%5")
            .arg(QString::number(list[list.size() / 2].first, 'f', 1),
                 QString::number(list.back().first, 'f', 1), QString::number(list.back().second),
                 QString::number(over), QString::number(list.size()));
    };
    out << "first_page_ms " << summary(times) << "\n";
    out << "first_page_whole_run_ms " << summary(wholeTimes) << " early=" << early
        << " early_differing=" << differing << "\n";
}

// Times each stage of the fixed cost of a book in this fresh process, in the order the first
// chapter meets them, then the spine's first chapter up to its first page; then the same for a
// second opening of the book in the process, warm, whose whole is the book's own fixed cost.
// Prints two lines of milliseconds.
void printStages(QTextStream& out, const bookpagination::OpenedBook& book, double openMs,
                 const QString& bookPath) {
    QStringList parts{QStringLiteral("open=%1").arg(openMs, 0, 'f', 1)};
    const auto stage = [&parts](const char* name, const auto& work) {
        const qint64 started = platform::Clock::current().monotonicNanos();
        work();
        parts << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(msSince(started), 0, 'f', 1);
    };
    stage("app_css", [] { ReaderManager::sharedManager().cssStyleSheet(); });
    stage("book_css", [&book] { book.epub->cssStyleSheet(); });
    stage("hyphen", [] {
        platform::Hyphenator::hyphenationPoints(QStringLiteral("hyphenation"),
                                                QStringLiteral("en_US"));
    });
    stage("fonts", [] {
        platform::FontMatcher::systemFace();
        platform::FontMatcher::latinFace();
    });
    stage("builder", [] {
        NSAttributedStringHTML::initWithHTMLData(
            QByteArrayLiteral("<html><body><p>Hyphenation, fonts and style.</p></body></html>"),
            nullptr);
    });
    timeFirstPage(parts, book, QString());
    out << "stages_ms " << parts.join(u' ') << "\n";

    // The same book opened again from its folder: what a book costs in a warm process.
    parts.clear();
    const qint64 started = platform::Clock::current().monotonicNanos();
    QString error;
    const auto again =
        bookpagination::openBook(bookPath, &error, book.folder.path() + QStringLiteral("/book"));
    if (!again) {
        out << "warm_ms failed: " << error << "\n";
        return;
    }
    parts << QStringLiteral("open=%1").arg(msSince(started), 0, 'f', 1);
    stage("book_css", [&again] { again->epub->cssStyleSheet(); });
    timeFirstPage(parts, *again, QString());
    parts << QStringLiteral("total=%1").arg(msSince(started), 0, 'f', 1);
    out << "warm_ms " << parts.join(u' ') << "\n";
}

// Waits for the warm-up, if one started, before the process ends.
struct WarmUpWait {
    WarmUpWait() = default;
    WarmUpWait(const WarmUpWait&) = delete;
    WarmUpWait& operator=(const WarmUpWait&) = delete;
    ~WarmUpWait() { EngineWarmUp::waitUntilDone(); }
};

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs this program once per generated book and passes its output on.
int runGeneratedBooks(const QString& program, const QStringList& shared) {
    int status = 0;
    for (const QString& kind : {QStringLiteral("en"), QStringLiteral("zh")}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, QStringList{QStringLiteral("--generated"), kind} + shared);
        child.waitForFinished(-1);
        QTextStream(stdout) << child.readAllStandardOutput();
        status = std::max(status, child.exitCode());
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const bookpagination::ScratchHome home;
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Paginates a whole EPUB book."));
    parser.addHelpOption();
    const QCommandLineOption deviceOption(QStringLiteral("device"),
                                          QStringLiteral("Device profile: phone or tablet."),
                                          QStringLiteral("profile"), QStringLiteral("phone"));
    const QCommandLineOption generatedOption(QStringLiteral("generated"),
                                             QStringLiteral("Make the en or zh book."),
                                             QStringLiteral("language"));
    const QCommandLineOption jobsOption(
        QStringLiteral("jobs"),
        QStringLiteral("Pagination queue width (the reader's: one per core)."), QStringLiteral("N"),
        QString::number(bookpagination::paginationWidth()));
    const QCommandLineOption writeOption(
        QStringLiteral("write-book"),
        QStringLiteral(
            "With --generated: only write the book to this file (to time other readers)."),
        QStringLiteral("file"));
    const QCommandLineOption stagesOption(
        QStringLiteral("stages"),
        QStringLiteral("Time the stages of the fixed cost and the first page before paginating."));
    const QCommandLineOption firstPagesOption(
        QStringLiteral("first-pages"),
        QStringLiteral("After the pagination, time the first page of every chapter, warm."));
    parser.addOptions(
        {deviceOption, generatedOption, jobsOption, writeOption, stagesOption, firstPagesOption});
    parser.addPositionalArgument(QStringLiteral("book"), QStringLiteral("The EPUB file."));
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList books = parser.positionalArguments();
    QStringList shared{QStringLiteral("--device"), parser.value(deviceOption),
                       QStringLiteral("--jobs"), parser.value(jobsOption)};
    if (parser.isSet(stagesOption)) {
        shared << QStringLiteral("--stages");
    }
    if (parser.isSet(firstPagesOption)) {
        shared << QStringLiteral("--first-pages");
    }
    if (books.isEmpty() && !parser.isSet(generatedOption)) {
        return runGeneratedBooks(QCoreApplication::applicationFilePath(), shared);
    }
    if (!platform::DeviceProfile::setCurrent(parser.value(deviceOption))) {
        err << "unknown device " << parser.value(deviceOption) << "\n";
        return 2;
    }
    const int jobs = std::max(1, parser.value(jobsOption).toInt());
    // The app gets the fonts and the hyphenation dictionary every book needs ready when it
    // starts; --stages times them on their own instead.
    if (!parser.isSet(stagesOption)) {
        EngineWarmUp::start();
        // The settings hub and the app's style sheet, which the app has from its launch.
        ReaderManager::sharedManager().cssStyleSheet();
    }
    const WarmUpWait warmUpWait;

    QTemporaryDir scratch;
    QString bookPath;
    QString label;
    if (books.isEmpty()) {
        const QString kind = parser.value(generatedOption);
        if (kind != u"en" && kind != u"zh") {
            err << "--generated takes en or zh\n";
            return 2;
        }
        bookPath = parser.isSet(writeOption) ? parser.value(writeOption)
                                             : scratch.path() + QStringLiteral("/generated-") +
                                                   kind + QStringLiteral(".epub");
        qint64 textChars = 0;
        if (!writeGeneratedBook(bookPath, kind == u"zh", &textChars)) {
            err << "cannot write the generated book\n";
            return 1;
        }
        label = QStringLiteral("generated-%1 (%2 text characters, %3 KB file)")
                    .arg(kind)
                    .arg(textChars)
                    .arg(QFileInfo(bookPath).size() / 1024);
        if (parser.isSet(writeOption)) {
            out << label << " written to " << bookPath << "\n";
            return 0;
        }
    } else {
        bookPath = books.first();
        label = QFileInfo(bookPath).fileName();
    }

    QString error;
    const qint64 opening = platform::Clock::current().monotonicNanos();
    const auto book = bookpagination::openBook(bookPath, &error);
    if (!book) {
        err << error << "\n";
        return 1;
    }
    if (parser.isSet(stagesOption)) {
        printStages(out, *book, msSince(opening), bookPath);
    }
    const EPub::Chapters chapters = book->epub->chapterAry();
    const qint64 started = platform::Clock::current().monotonicNanos();
    const bookpagination::Totals totals = bookpagination::paginate(chapters, true, jobs);
    const qint64 ms = (platform::Clock::current().monotonicNanos() - started) / 1000000;

    out << "book=" << label << " device=" << parser.value(deviceOption) << " jobs=" << jobs
        << " reading_style=" << ReaderManager::sharedManager().readStyle() << "\n";
    out << "ranges_checksum=" << QString::number(totals.rangesChecksum, 16) << "\n";
    if (parser.isSet(firstPagesOption)) {
        printFirstPages(out, chapters);
    }
    out << "chapters=" << totals.chapters << " pages=" << totals.pages << " chars=" << totals.chars
        << " ms=" << ms << " rss_kb=" << peakRssKb() << "\n";
    return 0;
}
