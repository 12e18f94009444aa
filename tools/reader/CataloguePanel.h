#pragma once
// Opens a book's catalogue panel over a reading screen through the screen's own catalogue
// button (segments "目录", the catalogue, and "书签", the reader's bookmarks of the book,
// entering from the left; built once and kept), on the segment asked for. A tap on an entry or
// a bookmark moves the screen there. Given entries or a book, the catalogue segment lists
// those instead of the book's own (a trial's entries past its file, for the screenshots).
// Used by `reader --panel catalogue|bookmarks` and the screenshots.

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "data/BookModel.h"
#include "epub/EPub.h"
#include "notes/EpubBookMarkVC.h"
#include "platform/views/NavigationItem.h"
#include "reader-tools/EpubCatalogVC.h"
#include "reader-tools/SSRNavigationController.h"
#include "ui/QVSegmentedViewController.h"

#include <memory>

namespace cataloguepanel {

// The segments of the panel, in order.
enum class Segment { Catalogue = 0, Bookmarks = 1 };

// The panel opened and its two lists; all null when it could not be opened.
struct Opened {
    SSRNavigationController* panel = nullptr;
    EpubCatalogVC* catalogue = nullptr;
    EpubBookMarkVC* bookmarks = nullptr;
    explicit operator bool() const { return panel != nullptr; }
};

// A catalogue of `points` for `book` in place of the screen's, answering to the screen as its
// own does.
inline EpubCatalogVC* replaceCatalogue(ReadBookViewController* reader,
                                       SSRNavigationController* panel, EPub::NaviPoints points,
                                       std::shared_ptr<BookModel> book) {
    const std::shared_ptr<EPub> epub = reader->epub();
    if (points.empty()) {
        points = epub->allNaviPoints();
    }
    if (!book) {
        book = reader->currentEbook();
    }
    auto* catalogue = new EpubCatalogVC(std::move(points), book);
    catalogue->setDelegate(reader);
    catalogue->navigationItem()->setTitle(QString::fromUtf8(EpubCatalogVC::kTitle));
    catalogue->setEpub(epub);
    catalogue->setCurrNaviPoint(
        epub->naviPointWithChapter(reader->curChapterID(), reader->curOffsetInChapter()));
    QVSegmentedViewController::Controllers roots = panel->segmentVC()->rootViewControllers();
    platform::ViewController* replaced = roots.front();
    roots.front() = catalogue;
    // The list in view goes and the new one comes, as a change of segment would do it.
    replaced->beginAppearanceTransition(false, false);
    panel->segmentVC()->setRootViewControllers(roots);
    replaced->endAppearanceTransition();
    catalogue->beginAppearanceTransition(true, false);
    catalogue->endAppearanceTransition();
    return catalogue;
}

// Taps the screen's catalogue button and answers the panel it opened, with a catalogue of
// `points` for `book` when either is given. The panel slides in as the screen slides it, so
// `animated` no longer changes anything; callers let the clock run before a picture.
inline Opened open(ReadBookViewController* reader, EPub::NaviPoints points = {},
                   std::shared_ptr<BookModel> book = nullptr, bool animated = true,
                   Segment segment = Segment::Catalogue) {
    (void)animated;
    if (!reader->epub()) {
        return {};
    }
    reader->onTapCatalogBtn();
    SSRNavigationController* panel = reader->cataloguePanel();
    const QVSegmentedViewController::Controllers roots =
        panel ? panel->segmentVC()->rootViewControllers()
              : QVSegmentedViewController::Controllers{};
    if (roots.size() < 2) {
        return {};
    }
    auto* catalogue = dynamic_cast<EpubCatalogVC*>(roots[0]);
    if (!points.empty() || book) {
        catalogue = replaceCatalogue(reader, panel, std::move(points), std::move(book));
    }
    if (segment != Segment::Catalogue) {
        panel->segmentVC()->setCurrentPage(qint64(segment), false);
    }
    return Opened{panel, catalogue, dynamic_cast<EpubBookMarkVC*>(roots[1])};
}

} // namespace cataloguepanel
