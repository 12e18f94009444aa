// render-page: draws one page of an EPUB book as the reader's page view would.
//   render-page BOOK.epub --chapter N --page M [--device phone|tablet] [--font-level L]
//               [--theme T] --out page.png
// N counts spine items and M pages of that chapter, both from 0. The book is unpacked into a
// temporary folder, chapter N is paginated in the device's default reading style (or at font
// size level L), and page M is drawn with the reader's page insets and spacing.

#include "tools/render-page/BookPagination.h"

#include "app/AppManager.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXTextAttachment.h"

#include "platform/core/DeviceProfile.h"
#include "platform/text/AttributedString.h"
#include "platform/views/View.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTextStream>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace {

// The attachment views the reading screen gives a page: pictures as image views, so a
// full-page picture covers the page from its origin.
class PictureViews : public RXAttribtedTextViewDelegate {
public:
    unsigned answeredCalls() const override { return AnswersViewForAttachment; }
    void onNoteTipBtnPressed(platform::Button*) override {}
    platform::View*
    attributedTextContentViewViewForAttachment(KXAttributedTextContentView*,
                                               const std::shared_ptr<KXTextAttachment>& attachment,
                                               const QRectF& frame) override {
        const QImage picture = attachment ? attachment->contents() : QImage();
        if (picture.isNull()) {
            return nullptr;
        }
        auto* view = new platform::ImageView(frame);
        view->setContentMode(platform::ContentMode::ScaleAspectFit);
        view->setImage(platform::Image(picture));
        return view;
    }
};

// How long a page background picture may take to load before the page is drawn without it.
constexpr int kBackgroundWaitMs = 5000;

// The page as a PNG-ready image, drawn by the reader's page view (theme, block backgrounds,
// page background, full-page pictures at the page origin, page number); `shown` gets the
// characters the view's frame shows.
QImage drawPage(const platform::AttributedString& text, const QString& bookFolder,
                qint64 chapterIndex, platform::TextRange range, qint64 pageNumber,
                quint64 pageCount, platform::TextRange* shown) {
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    ReaderManager& hub = ReaderManager::sharedManager();
    const QRectF screen(QPointF(0, 0), device.screenSize());
    RXAttribtedTextView page(screen, hub.pageInsets());
    PictureViews pictures;
    page.setDelegate(&pictures);
    page.setBookFolder(bookFolder);
    page.setTotalPageCount(pageCount);
    page.setBackgroundOption(hub.readerTheme());
    page.resetContent(chapterIndex, quint64(range.location),
                      std::make_shared<const platform::AttributedString>(text), pageNumber);
    // The theme bindings (page colour, label colours), as on screen.
    page.changeSubviews();
    QElapsedTimer waited;
    waited.start();
    while (page.isLoadingBackground() && waited.elapsed() < kBackgroundWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    page.setNeedsLayout();
    page.layoutIfNeeded();
    page.contentView()->setNeedsLayout();
    page.contentView()->layoutIfNeeded();
    page.updateLabelVisibility();
    if (const auto frame = page.contentView()->layoutFrame()) {
        *shown = frame->visibleStringRange();
    }

    QImage image((screen.size() * device.scale()).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(page.backgroundColor().isValid() ? page.backgroundColor() : QColor(Qt::white));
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
    // The base folders read the app manager and the reader settings hub, as in the app.
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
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
    const QCommandLineOption themeOption(QStringLiteral("theme"),
                                         QStringLiteral("Reader theme number (4: night)."),
                                         QStringLiteral("T"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                                       QStringLiteral("file"));
    const QCommandLineOption ceilingOption(
        QStringLiteral("ceiling"),
        QStringLiteral("Conversion ceiling in bytes (the largest chapter file shown)."),
        QStringLiteral("bytes"));
    parser.addOptions({chapterOption, pageOption, deviceOption, fontOption, themeOption, outOption,
                       ceilingOption});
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
    hub.setIsReadingEpub(true);
    if (parser.isSet(themeOption)) {
        bool ok = false;
        const qint64 theme = parser.value(themeOption).toLongLong(&ok);
        if (!ok || theme < 0) {
            err << "--theme takes a theme number\n";
            return 2;
        }
        hub.setReaderTheme(theme);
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
    if (parser.isSet(ceilingOption)) {
        bookpagination::setConversionCeiling({chapter}, parser.value(ceilingOption).toLongLong());
    }
    bookpagination::paginate({chapter}, false);
    // A refused chapter has only its error page to show: the tool says so and fails.
    QTextStream out(stdout);
    if (const int refused = bookpagination::exitCodeForRefused({chapter}, out, err); refused != 0) {
        return refused;
    }
    const auto pages = chapter->chapterPagesInfoWithType(hub.readStyle());
    const ChapterPagesInfo::PageRanges ranges = pages->pagesRanges();
    if (pageIndex >= qint64(ranges.size())) {
        err << "chapter " << chapterIndex << " has " << ranges.size() << " pages\n";
        return 1;
    }
    const platform::TextRange range = ranges[size_t(pageIndex)];
    platform::TextRange shown;
    const QImage image =
        drawPage(chapter->getRenderAttrStr(range), book->folder.path() + QStringLiteral("/book"),
                 chapterIndex, range, pageIndex + 1, quint64(ranges.size()), &shown);
    if (!image.save(parser.value(outOption), "PNG")) {
        err << "cannot write " << parser.value(outOption) << "\n";
        return 1;
    }
    out << "chapter " << chapterIndex << " (" << chapter->spinePath() << ") page " << pageIndex
        << " of " << ranges.size() << ": characters " << range.location << " to " << range.end()
        << " of " << pages->attriStr()->length() << " (the page view shows " << shown.length
        << "), reading style " << hub.readStyle() << "\n";
    return 0;
}
