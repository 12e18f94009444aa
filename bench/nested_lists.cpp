// Lists nested very deep: writes a book whose only chapter nests N lists (ul, ol or both in
// turn), each holding one item whose text starts the next level, unpacks and opens it as the
// reader does, then builds the chapter's styled text and paginates it in the device's default
// reading style. The lines are
//   book=nested depth=N tag=T bytes=B epub_bytes=Z
//   paginate ms=T rss_kb=R chars=N pages=P
// with the wall time of the stage and the peak memory of the process (its resident high-water
// mark, everything the program did included).
//
//   bench_nested_lists [--depth N] [--tag ul|ol|both] [--device phone|tablet] [--convert-only]
//
// The figures of record: 10,000 levels of ul, of ol and of both in turn.

#include "tools/render-page/BookPagination.h"
#include "tools/render-page/GeneratedBook.h"

#include "app/AppManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/Clock.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

#include <sys/resource.h>

namespace {

// Linux gives ru_maxrss in kilobytes, as the printed rss_kb expects. The figure is a high-water
// mark that never falls, so memory used to build and write the book can still show in the figure
// printed after the timed stage.
long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Builds the chapter with two loops instead of recursion, so the depth costs string length and no
// call stack. The first loop leaves every list and item open and the second closes them. Depth 2
// with "both" opens a ul holding "level 1", opens an ol inside that item holding "level 2", then
// closes the ol and last the ul.
QByteArray nestedChapter(int depth, const QString& tag) {
    QByteArray chapter = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html "
                         "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Nested</title>"
                         "</head><body>";
    // Both loops ask this for a level's element, which keeps opening and closing names matched.
    // The return type is spelled out because one branch yields a string literal and the other a
    // QByteArray.
    const auto tagAt = [&tag](int level) -> QByteArray {
        if (tag == QLatin1String("both")) {
            return level % 2 == 0 ? "ul" : "ol";
        }
        return tag.toLatin1();
    };
    // Levels count from 0 for the choice of element but from 1 in the text: with "both", level 0
    // is a ul reading "level 1".
    for (int level = 0; level < depth; ++level) {
        chapter += "<" + tagAt(level) + "><li>level " + QByteArray::number(level + 1);
    }
    // Runs from the deepest level outwards, as well-formed XHTML needs; the opening order would
    // cross the elements when ul and ol alternate.
    for (int level = depth - 1; level >= 0; --level) {
        chapter += "</li></" + tagAt(level) + ">";
    }
    chapter += "</body></html>\n";
    return chapter;
}

// Writes the four entries of a minimal EPUB. Their names depend on each other: the container names
// OEBPS/content.opf, and the manifest's chapter.xhtml is relative to that folder, so renaming an
// entry means changing its reference too.
bool writeNestedBook(const QString& path, const QByteArray& chapter) {
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        return false;
    }
    // The chain stops at the first entry that fails, and the result is kept until the archive is
    // closed.
    const bool ok =
        generatedbook::detail::addEntry(zip, QStringLiteral("mimetype"), "application/epub+zip") &&
        generatedbook::detail::addEntry(
            zip, QStringLiteral("META-INF/container.xml"),
            "<?xml version=\"1.0\"?><container version=\"1.0\" "
            "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
            "<rootfile full-path=\"OEBPS/content.opf\" "
            "media-type=\"application/oebps-package+xml\"/></rootfiles></container>") &&
        generatedbook::detail::addEntry(
            zip, QStringLiteral("OEBPS/content.opf"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package "
            "xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" "
            "unique-identifier=\"id\"><metadata "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Nested</dc:title>"
            "<dc:language>en</dc:language><dc:identifier id=\"id\">nested"
            "</dc:identifier></metadata><manifest><item id=\"c\" href=\"chapter.xhtml\" "
            "media-type=\"application/xhtml+xml\"/></manifest><spine><itemref "
            "idref=\"c\"/></spine></package>") &&
        generatedbook::detail::addEntry(zip, QStringLiteral("OEBPS/chapter.xhtml"), chapter);
    // zipClose stands first so that it runs even after a failed entry; with the operands swapped,
    // a false ok would skip it and leave the archive open.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A value set
    // by the caller wins; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Declared before the application, so it is destroyed after it.
    const bookpagination::ScratchHome home;
    QApplication app(argc, argv);
    // Both are installed before the book is opened, because the base folders read them.
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Converts and paginates nested lists."));
    parser.addHelpOption();
    const QCommandLineOption depthOption(QStringLiteral("depth"),
                                         QStringLiteral("Levels of nested lists."),
                                         QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption tagOption(QStringLiteral("tag"),
                                       QStringLiteral("List element: ul, ol or both in turn."),
                                       QStringLiteral("tag"), QStringLiteral("both"));
    const QCommandLineOption deviceOption(QStringLiteral("device"),
                                          QStringLiteral("Device profile: phone or tablet."),
                                          QStringLiteral("profile"), QStringLiteral("phone"));
    const QCommandLineOption convertOption(QStringLiteral("convert-only"),
                                           QStringLiteral("Only build the styled text."));
    parser.addOptions({depthOption, tagOption, deviceOption, convertOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!platform::DeviceProfile::setCurrent(parser.value(deviceOption))) {
        err << "unknown device " << parser.value(deviceOption) << "\n";
        return 2;
    }
    // Text that is not a number converts to 0, so it gives one level, as do zero and negative
    // depths.
    const int depth = std::max(1, parser.value(depthOption).toInt());
    const QString tag = parser.value(tagOption);

    QTemporaryDir scratch;
    const QString bookPath = scratch.path() + QStringLiteral("/nested.epub");
    {
        // The inner block frees the chapter's bytes before the timed stage starts.
        const QByteArray chapter = nestedChapter(depth, tag);
        if (!writeNestedBook(bookPath, chapter)) {
            err << "cannot write the book\n";
            return 1;
        }
        // bytes is the XHTML before zipping; epub_bytes is the finished archive, measured after it
        // has been closed.
        out << "book=nested depth=" << depth << " tag=" << tag << " bytes=" << chapter.size()
            << " epub_bytes=" << QFileInfo(bookPath).size() << "\n";
    }
    // Pushes the line out before the long stage, so it is not lost in the buffer if the process
    // dies there.
    out.flush();

    QString error;
    const auto book = bookpagination::openBook(bookPath, &error);
    if (!book) {
        err << error << "\n";
        return 1;
    }
    const auto chapter = book->epub->chapterAry().front();
    const auto& clock = platform::Clock::current();
    // Started after unpacking and opening, so neither counts. The division by 1000000 drops
    // fractions: 1,999,999 ns prints as 1 ms.
    const qint64 started = clock.monotonicNanos();
    if (parser.isSet(convertOption)) {
        const auto text = chapter->pagesInfo()->attriStr();
        out << "convert ms=" << (clock.monotonicNanos() - started) / 1000000
            << " rss_kb=" << peakRssKb() << " chars=" << text->length() << "\n";
        return 0;
    }
    const bookpagination::Totals totals = bookpagination::paginate({chapter}, false);
    // Looked up with the current reading style before the clock is read again, so this lookup is
    // part of the printed time.
    const auto pages =
        chapter->chapterPagesInfoWithType(ReaderManager::sharedManager().readStyle());
    out << "paginate ms=" << (clock.monotonicNanos() - started) / 1000000
        << " rss_kb=" << peakRssKb() << " chars=" << pages->attriStr()->length()
        << " pages=" << totals.pages << "\n";
    return 0;
}
