// One very large chapter: writes a book whose only spine item holds P paragraphs in about B
// bytes of XHTML, unpacks and opens it as the reader does, then builds the chapter's styled text
// and paginates it in the device's default reading style as the reader does (or, with
// --convert-only, only builds its styled text). The lines are
//   book=large paragraphs=P bytes=B rss_kb=R
//   paginate ms=T rss_kb=R chars=N pages=P     (or: convert ms=T rss_kb=R chars=N)
// with the wall time of the stage and the peak memory of the process. With --first-page the
// stage is a run for the chapter's first page, as the reader starts one when it opens the
// chapter: "first_page ms=E run_ms=R", E until the first page is laid out (from the first part
// of the text while the rest converts) and R until the run ends. A chapter the engine refuses
// (a file over the conversion ceiling) shows the chapter error text on one page: the program
// then says so on its error output and exits with status 3.
//
//   bench_large_chapter [--paragraphs P] [--bytes B] [--shape S] [--device phone|tablet]
//                       [--convert-only | --first-page] [--ceiling BYTES]
//   bench_large_chapter --table 0.5,1,2,4,8 [--device phone|tablet] [--convert-only]
//                       [--ceiling BYTES]
//
// --table runs every chapter shape (see chapterXhtml) at each size in megabytes, each in a
// process of its own, and prints size, time, time per megabyte and peak memory, one run a line.
//
// The figures of record: the --table run from 0.5 to 13 MB, 1,000,000 paragraphs in 8 MB, and
// 50 MB of ordinary paragraphs; and the chapters once refused, each a process of its own on the
// phone profile (8 cores shared with other work, load about 20, so times vary by a third):
//
//   chapter                                     before                      after
//   --bytes 64000000 --paragraphs 80000          refused (exit 0); with the  10.2 s, 338 MB
//     (64 MB, 80,000 paragraphs)                 ceiling lifted 8.6 s, 501 MB  first page 0.35 s
//   --shape long --bytes 16000000                refused (exit 0); with the  3.1 s, 193 MB
//     (one paragraph of 16 MB)                   ceiling lifted 5.0 s, 812 MB  first page 0.28 s
//   --shape verse --bytes 16000000               refused (exit 0)            3.7 s, 151 MB
//     (one paragraph of 400,000 <br/> lines)                                 first page 2.4 s
//
// Peak memory is the process's (getrusage), the generated book's writing included. A single
// paragraph's first page waits for the paragraph's conversion, which is whole; a chapter of
// many paragraphs has its first page from its first part while the rest converts.

#include "tools/render-page/BookPagination.h"

#include "app/AppManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/Clock.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

#include <minizip/zip.h>
#include <sys/resource.h>

namespace {

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool addEntry(zipFile zip, const QString& name, const QByteArray& data) {
    const zip_fileinfo info{};
    return zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                                 nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) == ZIP_OK &&
           zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK &&
           zipCloseFileInZip(zip) == ZIP_OK;
}

const QByteArray& proseWords() {
    static const QByteArray words =
        "the whale rose slowly from the quiet sea while the crew watched from the deck and the "
        "captain spoke of harbours far to the south where the morning light falls on white "
        "houses and the river runs down to meet the tide ";
    return words;
}

// Appends `count` bytes of prose, carrying on from `offset` in the word list.
void appendProse(QByteArray& chapter, qint64 count, qint64& offset) {
    const QByteArray& words = proseWords();
    for (qint64 left = count; left > 0;) {
        const qint64 take = std::min<qint64>(left, words.size() - offset);
        chapter.append(words.constData() + offset, take);
        offset = (offset + take) % words.size();
        left -= take;
    }
}

// The chapter shapes of the size table:
//   paragraphs  `paragraphs` paragraphs of prose
//   tiny        one-word paragraphs, about 20 bytes each
//   long        one paragraph of prose
//   verse       one paragraph of short lines, each ended by a <br/>
//   nested      paragraphs of prose inside divs nested eight deep, in sections of 4 KB
//   table       a table of three columns, rows of prose cells
QByteArray chapterXhtml(const QString& shape, qint64 paragraphs, qint64 bytes) {
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html "
                            "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Large</title>"
                            "</head><body>\n";
    const QByteArray tail = "</body></html>\n";
    const qint64 body = std::max<qint64>(1, bytes - head.size() - tail.size());
    QByteArray chapter;
    chapter.reserve(bytes + 4096);
    chapter += head;
    qint64 offset = 0;
    if (shape == QLatin1String("tiny")) {
        for (qint64 i = 0; chapter.size() < bytes - tail.size(); ++i) {
            chapter += "<p>w" + QByteArray::number(i % 100000) + "</p>\n";
        }
    } else if (shape == QLatin1String("long")) {
        chapter += "<p>";
        appendProse(chapter, body - 8, offset);
        chapter += "</p>\n";
    } else if (shape == QLatin1String("verse")) {
        // One paragraph of verse: lines of about 40 bytes ended by line breaks.
        chapter += "<p>";
        while (chapter.size() < bytes - tail.size() - 16) {
            appendProse(chapter, 34, offset);
            chapter += "<br/>\n";
        }
        chapter += "</p>\n";
    } else if (shape == QLatin1String("nested")) {
        while (chapter.size() < bytes - tail.size()) {
            for (int depth = 0; depth < 8; ++depth) {
                chapter += "<div class=\"d\">";
            }
            for (int i = 0; i < 8; ++i) {
                chapter += "<p>";
                appendProse(chapter, 480, offset);
                chapter += "</p>\n";
            }
            for (int depth = 0; depth < 8; ++depth) {
                chapter += "</div>";
            }
            chapter += "\n";
        }
    } else if (shape == QLatin1String("table")) {
        chapter += "<table>\n";
        while (chapter.size() < bytes - tail.size() - 16) {
            chapter += "<tr>";
            for (int cell = 0; cell < 3; ++cell) {
                chapter += "<td>";
                appendProse(chapter, 60, offset);
                chapter += "</td>";
            }
            chapter += "</tr>\n";
        }
        chapter += "</table>\n";
    } else {
        const qint64 perParagraph = std::max<qint64>(1, body / std::max<qint64>(1, paragraphs) - 8);
        for (qint64 i = 0; i < paragraphs; ++i) {
            chapter += "<p>";
            appendProse(chapter, perParagraph, offset);
            chapter += "</p>\n";
        }
    }
    chapter += tail;
    return chapter;
}

bool writeBook(const QString& path, const QByteArray& chapter) {
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        return false;
    }
    bool ok =
        addEntry(zip, QStringLiteral("mimetype"), "application/epub+zip") &&
        addEntry(zip, QStringLiteral("META-INF/container.xml"),
                 "<?xml version=\"1.0\"?><container version=\"1.0\" "
                 "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                 "<rootfile full-path=\"OEBPS/content.opf\" "
                 "media-type=\"application/oebps-package+xml\"/></rootfiles></container>") &&
        addEntry(zip, QStringLiteral("OEBPS/content.opf"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package "
                 "xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" "
                 "unique-identifier=\"id\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                 "<dc:title>Large</dc:title><dc:language>en</dc:language><dc:identifier "
                 "id=\"id\">large</dc:identifier></metadata><manifest><item id=\"c\" "
                 "href=\"chapter.xhtml\" media-type=\"application/xhtml+xml\"/></manifest>"
                 "<spine><itemref idref=\"c\"/></spine></package>") &&
        addEntry(zip, QStringLiteral("OEBPS/chapter.xhtml"), chapter);
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The value of `key=` in a line of the form "a=1 b=2".
QString field(const QString& line, const QString& key) {
    for (const QString& part : line.split(u' ')) {
        if (part.startsWith(key + u'=')) {
            return part.mid(key.size() + 1);
        }
    }
    return {};
}

// One process per shape and size, so each run's peak memory is its own.
int printSizeTable(const QStringList& sizes, const QString& device, bool convertOnly,
                   const QString& ceiling) {
    QTextStream out(stdout);
    const QStringList shapes = {QStringLiteral("paragraphs"), QStringLiteral("tiny"),
                                QStringLiteral("long"),       QStringLiteral("verse"),
                                QStringLiteral("nested"),     QStringLiteral("table")};
    out << "shape       MB      ms   ms/MB  rss_mb  pages  result\n";
    for (const QString& shape : shapes) {
        for (const QString& size : sizes) {
            const double megabytes = size.toDouble();
            const qint64 bytes = qint64(megabytes * 1000 * 1000);
            // Ordinary paragraphs of about 800 bytes.
            const qint64 paragraphs = std::max<qint64>(1, bytes / 800);
            QStringList arguments = {QStringLiteral("--shape"),      shape,
                                     QStringLiteral("--bytes"),      QString::number(bytes),
                                     QStringLiteral("--paragraphs"), QString::number(paragraphs),
                                     QStringLiteral("--device"),     device};
            if (convertOnly) {
                arguments << QStringLiteral("--convert-only");
            }
            if (!ceiling.isEmpty()) {
                arguments << QStringLiteral("--ceiling") << ceiling;
            }
            QProcess run;
            run.start(QCoreApplication::applicationFilePath(), arguments);
            run.waitForFinished(-1);
            const QStringList lines =
                QString::fromUtf8(run.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            QString stage;
            for (const QString& line : lines) {
                if (line.startsWith(QLatin1String("paginate ")) ||
                    line.startsWith(QLatin1String("convert "))) {
                    stage = line;
                }
            }
            const bool refused = run.exitCode() == bookpagination::kRefusedExitCode;
            const double ms = field(stage, QStringLiteral("ms")).toDouble();
            out << QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
                       .arg(shape, -10)
                       .arg(megabytes, 5, 'f', 1)
                       .arg(qint64(ms), 7)
                       .arg(megabytes > 0 ? ms / megabytes : 0.0, 7, 'f', 0)
                       .arg(field(stage, QStringLiteral("rss_kb")).toLongLong() / 1024, 7)
                       .arg(field(stage, QStringLiteral("pages")), 6)
                       .arg(stage.isEmpty() ? QStringLiteral("failed")
                            : refused       ? QStringLiteral("refused")
                                            : QStringLiteral("ok"));
            out.flush();
        }
    }
    return 0;
}

// A run for the chapter's first page, as the reader starts one when it opens the chapter: the
// time until the page laid out from the first part of the text, and until the run's end.
class FirstPageRun : public ChapterPagesInfoCalculationDelegate {
public:
    QRectF pageRect() override { return platform::DeviceProfile::current().screenBounds(); }
    void onSerialCalculationFinished(const std::shared_ptr<ChapterPagesInfoCalculation>&) override {
    }
    void onLoadOperationFinished(const std::shared_ptr<ChapterPagesInfoCalculation>&) override {}
    void onFirstPageReady(const std::shared_ptr<ChapterPagesInfoCalculation>&,
                          const std::shared_ptr<const platform::AttributedString>&,
                          platform::TextRange) override {
        earlyNanos = platform::Clock::current().monotonicNanos();
    }
    std::atomic<qint64> earlyNanos{0};
};

// Prints "first_page ms=E run_ms=R pages=1" for a run for the first page of `chapter`.
void timeFirstPage(const std::shared_ptr<Chapter>& chapter, QTextStream& out) {
    const auto& clock = platform::Clock::current();
    const auto delegate = std::make_shared<FirstPageRun>();
    auto pages = ChapterPagesInfo::initWithType(ReaderManager::sharedManager().readStyle());
    pages->setBelongedChapter(chapter);
    const auto operation = ChapterPagesInfoCalculation::initWithDelegate(delegate, pages);
    operation->setFittingPageCount(1);
    const qint64 started = clock.monotonicNanos();
    platform::OperationQueue queue;
    queue.addOperations({operation}, true);
    const qint64 ended = clock.monotonicNanos();
    const qint64 early = delegate->earlyNanos.load();
    out << "first_page ms=" << ((early > 0 ? early : ended) - started) / 1000000
        << " run_ms=" << (ended - started) / 1000000
        << " pages=" << operation->pagesInfo()->pageCount() << " rss_kb=" << peakRssKb() << "\n";
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const bookpagination::ScratchHome home;
    QApplication app(argc, argv);
    // The base folders read the app manager and the reader settings hub, as in the app.
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Converts and paginates one large chapter."));
    parser.addHelpOption();
    const QCommandLineOption paragraphsOption(QStringLiteral("paragraphs"),
                                              QStringLiteral("Paragraphs in the chapter."),
                                              QStringLiteral("P"), QStringLiteral("1000000"));
    const QCommandLineOption bytesOption(QStringLiteral("bytes"),
                                         QStringLiteral("Size of the chapter file."),
                                         QStringLiteral("B"), QStringLiteral("8000000"));
    const QCommandLineOption deviceOption(QStringLiteral("device"),
                                          QStringLiteral("Device profile: phone or tablet."),
                                          QStringLiteral("profile"), QStringLiteral("phone"));
    const QCommandLineOption convertOption(QStringLiteral("convert-only"),
                                           QStringLiteral("Only build the styled text."));
    const QCommandLineOption shapeOption(
        QStringLiteral("shape"),
        QStringLiteral("Chapter shape: paragraphs, tiny, long, verse, nested or table."),
        QStringLiteral("shape"), QStringLiteral("paragraphs"));
    const QCommandLineOption tableOption(
        QStringLiteral("table"),
        QStringLiteral("Runs each shape at each size (MB, comma-separated) in a process of its own "
                       "and prints one line per run."),
        QStringLiteral("sizes"));
    const QCommandLineOption ceilingOption(
        QStringLiteral("ceiling"),
        QStringLiteral("Conversion ceiling in bytes (to measure what the ceiling would refuse)."),
        QStringLiteral("bytes"));
    const QCommandLineOption firstPageOption(
        QStringLiteral("first-page"),
        QStringLiteral("Only time a run for the first page, as the reader opening the chapter."));
    parser.addOptions({firstPageOption, paragraphsOption, bytesOption, deviceOption, convertOption,
                       shapeOption, tableOption, ceilingOption});
    parser.process(app);
    if (parser.isSet(tableOption)) {
        return printSizeTable(parser.value(tableOption).split(u','), parser.value(deviceOption),
                              parser.isSet(convertOption), parser.value(ceilingOption));
    }

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!platform::DeviceProfile::setCurrent(parser.value(deviceOption))) {
        err << "unknown device " << parser.value(deviceOption) << "\n";
        return 2;
    }
    const qint64 paragraphs = std::max<qint64>(1, parser.value(paragraphsOption).toLongLong());
    const qint64 bytes = std::max<qint64>(1024, parser.value(bytesOption).toLongLong());

    QTemporaryDir scratch;
    const QString bookPath = scratch.path() + QStringLiteral("/large.epub");
    {
        const QByteArray chapter = chapterXhtml(parser.value(shapeOption), paragraphs, bytes);
        if (!writeBook(bookPath, chapter)) {
            err << "cannot write the book\n";
            return 1;
        }
        out << "book=large paragraphs=" << paragraphs << " bytes=" << chapter.size()
            << " rss_kb=" << peakRssKb() << "\n";
    }
    out.flush();

    QString error;
    const auto book = bookpagination::openBook(bookPath, &error);
    if (!book) {
        err << error << "\n";
        return 1;
    }
    const auto chapter = book->epub->chapterAry().front();
    if (parser.isSet(ceilingOption)) {
        chapter->setConversionCeiling(parser.value(ceilingOption).toLongLong());
    }
    const auto& clock = platform::Clock::current();

    const qint64 started = clock.monotonicNanos();
    if (parser.isSet(firstPageOption)) {
        timeFirstPage(chapter, out);
        return bookpagination::exitCodeForRefused({chapter}, out, err);
    }
    if (parser.isSet(convertOption)) {
        const auto text = chapter->pagesInfo()->attriStr();
        out << "convert ms=" << (clock.monotonicNanos() - started) / 1000000
            << " rss_kb=" << peakRssKb() << " chars=" << text->length() << "\n";
        return bookpagination::exitCodeForRefused({chapter}, out, err);
    }
    const bookpagination::Totals totals = bookpagination::paginate({chapter}, false);
    const auto pages =
        chapter->chapterPagesInfoWithType(ReaderManager::sharedManager().readStyle());
    const auto text = pages->attriStr();
    out << "paginate ms=" << (clock.monotonicNanos() - started) / 1000000
        << " rss_kb=" << peakRssKb() << " chars=" << text->length() << " pages=" << totals.pages
        << "\n";
    return bookpagination::exitCodeForRefused({chapter}, out, err);
}
