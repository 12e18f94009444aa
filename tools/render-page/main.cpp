// render-page: draws one page of an EPUB book as the reader's page view would.
//   render-page BOOK.epub --chapter N --page M [--device phone|tablet] [--font-level L]
//               --out page.png
// N counts spine items and M pages of that chapter, both from 0. The book is unpacked into a
// temporary folder, chapter N is paginated in the device's default reading style (or at font
// size level L), and page M is drawn with the reader's page insets and spacing.

#include "tools/render-page/BookPagination.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/layout/KXAttributedTextContentView.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"

#include "platform/core/DeviceProfile.h"
#include "platform/text/AttributedString.h"
#include "platform/views/View.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QTextStream>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace {

const QColor kPaper = Qt::white;

// The page as a PNG-ready image; `shown` gets the characters the view's frame shows.
QImage drawPage(const platform::AttributedString& text, platform::TextRange* shown) {
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    const ReaderManager& hub = ReaderManager::sharedManager();
    const QRectF screen(QPointF(0, 0), device.screenSize());
    platform::View page(screen);
    page.setBackgroundColor(kPaper);
    auto* content = new KXAttributedTextContentView(screen);
    page.addSubview(content);
    content->setBackgroundColor(kPaper);
    content->setMScale(KXLineMarginScale{hub.lineHeightScale(), hub.paraMarginScale()});
    content->setEdgeInsets(hub.pageInsets());
    content->setAttributedString(text);
    content->layoutIfNeeded();
    if (const auto frame = content->layoutFrame()) {
        *shown = frame->visibleStringRange();
    }

    QImage image((screen.size() * device.scale()).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(kPaper);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(device.scale(), device.scale());
    page.render(painter);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const bookpagination::ScratchHome home;
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws one page of an EPUB book as the reader shows it."));
    parser.addHelpOption();
    const QCommandLineOption chapterOption(QStringLiteral("chapter"),
                                           QStringLiteral("Spine item, from 0."),
                                           QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption pageOption(QStringLiteral("page"),
                                        QStringLiteral("Page of the chapter, from 0."),
                                        QStringLiteral("M"), QStringLiteral("0"));
    const QCommandLineOption deviceOption(QStringLiteral("device"),
                                          QStringLiteral("Device profile: phone or tablet."),
                                          QStringLiteral("profile"), QStringLiteral("phone"));
    const QCommandLineOption fontOption(QStringLiteral("font-level"),
                                        QStringLiteral("Font size level, -2 to 7."),
                                        QStringLiteral("L"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                                       QStringLiteral("file"));
    parser.addOptions({chapterOption, pageOption, deviceOption, fontOption, outOption});
    parser.addPositionalArgument(QStringLiteral("book"), QStringLiteral("The EPUB file."));
    parser.process(app);

    QTextStream err(stderr);
    const QStringList books = parser.positionalArguments();
    if (books.size() != 1 || !parser.isSet(outOption)) {
        parser.showHelp(2);
    }
    bool chapterOk = false;
    bool pageOk = false;
    const qint64 chapterIndex = parser.value(chapterOption).toLongLong(&chapterOk);
    const qint64 pageIndex = parser.value(pageOption).toLongLong(&pageOk);
    if (!chapterOk || !pageOk || chapterIndex < 0 || pageIndex < 0) {
        err << "--chapter and --page take numbers from 0\n";
        return 2;
    }
    // The profile decides the device type and idiom the reading style is made of, so it is
    // set before the settings hub is first asked.
    if (!platform::DeviceProfile::setCurrent(parser.value(deviceOption))) {
        err << "unknown device " << parser.value(deviceOption) << "\n";
        return 2;
    }
    ReaderManager& hub = ReaderManager::sharedManager();
    if (parser.isSet(fontOption)) {
        bool ok = false;
        const qint64 level = parser.value(fontOption).toLongLong(&ok);
        if (!ok) {
            err << "--font-level takes a number\n";
            return 2;
        }
        hub.setFontSizeType(level);
    }

    QString error;
    const auto book = bookpagination::openBook(books.first(), &error);
    if (!book) {
        err << error << "\n";
        return 1;
    }
    const EPub::Chapters chapters = book->epub->chapterAry();
    if (chapterIndex >= qint64(chapters.size())) {
        err << "the book has " << chapters.size() << " spine items\n";
        return 1;
    }
    const std::shared_ptr<Chapter> chapter = chapters[size_t(chapterIndex)];
    bookpagination::paginate({chapter}, false);
    const auto pages = chapter->chapterPagesInfoWithType(hub.readStyle());
    const ChapterPagesInfo::PageRanges ranges = pages->pagesRanges();
    if (pageIndex >= qint64(ranges.size())) {
        err << "chapter " << chapterIndex << " has " << ranges.size() << " pages\n";
        return 1;
    }
    const platform::TextRange range = ranges[size_t(pageIndex)];
    platform::TextRange shown;
    const QImage image = drawPage(chapter->getRenderAttrStr(range), &shown);
    if (!image.save(parser.value(outOption), "PNG")) {
        err << "cannot write " << parser.value(outOption) << "\n";
        return 1;
    }
    QTextStream(stdout) << "chapter " << chapterIndex << " (" << chapter->spinePath() << ") page "
                        << pageIndex << " of " << ranges.size() << ": characters " << range.location
                        << " to " << range.end() << " of " << pages->attriStr()->length()
                        << " (the page view shows " << shown.length << "), reading style "
                        << hub.readStyle() << "\n";
    return 0;
}
