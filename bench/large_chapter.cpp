// One very large chapter: writes a book whose only spine item holds P paragraphs in about B
// bytes of XHTML, unpacks and opens it as the reader does, then builds the chapter's styled text
// and paginates it in the device's default reading style as the reader does (or, with
// --convert-only, only builds its styled text). The lines are
//   book=large paragraphs=P bytes=B rss_kb=R
//   paginate ms=T rss_kb=R chars=N pages=P     (or: convert ms=T rss_kb=R chars=N)
// with the wall time of the stage and the peak memory of the process. A chapter the engine refuses
// shows the chapter error text on one page, and a last line says so.
//
//   bench_large_chapter [--paragraphs P] [--bytes B] [--device phone|tablet] [--convert-only]
//
// The figures of record: 1,000,000 paragraphs in 8 MB, and 50 MB of ordinary paragraphs.

#include "tools/render-page/BookPagination.h"

#include "platform/core/Clock.h"

#include <QtCore/QCommandLineParser>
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

// The chapter: `paragraphs` paragraphs of words filling about `bytes` bytes.
QByteArray chapterXhtml(qint64 paragraphs, qint64 bytes) {
    static const QByteArray words =
        "the whale rose slowly from the quiet sea while the crew watched from the deck and the "
        "captain spoke of harbours far to the south where the morning light falls on white "
        "houses and the river runs down to meet the tide ";
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html "
                            "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Large</title>"
                            "</head><body>\n";
    const QByteArray tail = "</body></html>\n";
    const qint64 perParagraph = std::max<qint64>(
        1, (bytes - head.size() - tail.size()) / std::max<qint64>(1, paragraphs) - 8);
    QByteArray chapter;
    chapter.reserve(bytes + 64);
    chapter += head;
    qint64 offset = 0;
    for (qint64 i = 0; i < paragraphs; ++i) {
        chapter += "<p>";
        for (qint64 left = perParagraph; left > 0;) {
            const qint64 take = std::min<qint64>(left, words.size() - offset);
            chapter.append(words.constData() + offset, take);
            offset = (offset + take) % words.size();
            left -= take;
        }
        chapter += "</p>\n";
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const bookpagination::ScratchHome home;
    QApplication app(argc, argv);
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
    parser.addOptions({paragraphsOption, bytesOption, deviceOption, convertOption});
    parser.process(app);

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
        const QByteArray chapter = chapterXhtml(paragraphs, bytes);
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
    const auto& clock = platform::Clock::current();

    const qint64 started = clock.monotonicNanos();
    if (parser.isSet(convertOption)) {
        const auto text = chapter->pagesInfo()->attriStr();
        out << "convert ms=" << (clock.monotonicNanos() - started) / 1000000
            << " rss_kb=" << peakRssKb() << " chars=" << text->length() << "\n";
        return 0;
    }
    const bookpagination::Totals totals = bookpagination::paginate({chapter}, false);
    const auto pages =
        chapter->chapterPagesInfoWithType(ReaderManager::sharedManager().readStyle());
    const auto text = pages->attriStr();
    out << "paginate ms=" << (clock.monotonicNanos() - started) / 1000000
        << " rss_kb=" << peakRssKb() << " chars=" << text->length() << " pages=" << totals.pages
        << "\n";
    if (text->string().contains(QString::fromUtf8(Chapter::kTooLargeFileHTML)
                                    .remove(QStringLiteral("<h2>"))
                                    .remove(QStringLiteral("</h2>")))) {
        out << "the chapter was refused: it shows the chapter error text\n";
    }
    return 0;
}
