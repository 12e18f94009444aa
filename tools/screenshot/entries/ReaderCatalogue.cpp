// The catalogue in the reading screen's side panel over a generated Chinese book, opened as the
// reading screen opens it (`reader --panel catalogue`): once the whole book is counted, with
// page numbers and the entry being read marked; as a trial whose catalogue goes on past the
// chapters its file holds (grey entries); and in the night theme. Phone: the panel covers the
// page with the close button in its bottom bar; tablet: a sheet from the left.

#include "tools/reader/CataloguePanel.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/NaviPoint.h"

#include <memory>

namespace readercatalogueentry {

namespace {

// Chapters of the generated book, and the one the reader is in (a trial's reader near the end
// of what the file holds, so that its grey entries come into view).
constexpr int kChapterCount = 14;
constexpr qsizetype kChapterBytes = 6000;
constexpr qint64 kChapterRead = 3;
constexpr qint64 kTrialChapterRead = 12;
// Entries a trial's catalogue lists past the chapters in its file.
constexpr int kLockedEntries = 4;
constexpr char kLockedTitle[] = "第%1章　试读之后的章节";

struct Look {
    qint64 theme = 1;
    bool trial = false;
};

QImage catalogue(const Look& look) {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReaderManager::sharedManager().setReaderTheme(look.theme);
    generatedbook::Options options;
    options.chinese = true;
    options.chapterBytes.assign(kChapterCount, kChapterBytes);
    ReadBookViewController* screen = stage.open(options);
    if (!screen) {
        return {};
    }
    screen->scrollToPosition(look.trial ? kTrialChapterRead : kChapterRead, 0, true);
    stage.settlePages();
    const std::shared_ptr<EPub> epub = screen->epub();
    EPub::NaviPoints points = epub->allNaviPoints();
    std::shared_ptr<BookModel> book;
    if (look.trial) {
        book = std::make_shared<BookModel>();
        book->setTitle(epub->bookModel()->title());
        book->setAuthor(epub->bookModel()->author());
        book->setBookSource(BookModel::SourceTrial);
        for (int i = 0; i < kLockedEntries; ++i) {
            const int order = kChapterCount + i + 1;
            auto locked = std::make_shared<NaviPoint>(
                order, 0, QStringLiteral("chapter%1.xhtml").arg(order, 3, 10, QChar(u'0')));
            locked->setTitle(QString::fromUtf8(kLockedTitle).arg(order));
            locked->setPointID(order);
            points.push_back(locked);
        }
    }
    if (!cataloguepanel::open(screen, points, book, false)) {
        return {};
    }
    stage.settlePages();
    return stage.snapshot();
}

const screenshot::Entry kCatalogue("reader-catalogue",
                                   "The catalogue over the page once the book is counted: page "
                                   "numbers, the fourth chapter (being read) marked",
                                   [] { return catalogue(Look{}); });
const screenshot::Entry kTrial("reader-catalogue-trial",
                               "A trial's catalogue, its thirteenth chapter being read: the "
                               "entries past its chapters grey, without page numbers",
                               [] {
                                   return catalogue(Look{1, true});
                               });
const screenshot::Entry kNight("reader-catalogue-night", "The catalogue in the night theme", [] {
    return catalogue(Look{ReaderManager::kNightTheme, false});
});

} // namespace

} // namespace readercatalogueentry
