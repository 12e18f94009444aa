#pragma once
// Opens a book's catalogue panel over a reading screen, as the reading screen itself will: the
// panel is built once (segments "目录", the catalogue, and "书签", the reader's bookmarks of the
// book, entering from the left) and kept in the screen's side-panel container on a phone; each
// opening marks the entry the reader is in and pushes the panel into the container (phone) or
// slides it in as a sheet (tablet), on the segment asked for. A tap on an entry or a bookmark
// moves the screen there. Used by `reader --panel catalogue|bookmarks` and the screenshots.

#include "app/ChildVCDirection.h"
#include "app/RXRightSlide.h"
#include "controller/bookshelf/read/BookPositionGotoProtocol.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "data/BookModel.h"
#include "epub/Chapter.h"
#include "epub/EPub.h"
#include "notes/EpubBookMarkVC.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/NavigationItem.h"
#include "reader-tools/EpubCatalogVC.h"
#include "reader-tools/SSRNavigationController.h"
#include "ui/QVSegmentedViewController.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTextStream>

#include <memory>

namespace cataloguepanel {

// The jumps the catalogue and the bookmarks ask for, done with what the reading screen already
// has.
class ReaderJumps : public QObject, public BookPositionGotoProtocol {
public:
    explicit ReaderJumps(ReadBookViewController* reader, QObject* parent)
        : QObject(parent)
        , reader_(reader) {}
    void jumpToBookPositionWithChapterIdx(qint64 chapterIdx, qint64 offsetInChapter) override {
        if (reader_) {
            reader_->scrollToPosition(chapterIdx, offsetInChapter, false);
        }
    }
    void jumpToBookPositionWithChapterRef(const QString& chapterRef, qint64 paraIdx,
                                          qint64 offsetInPara) override {
        const std::shared_ptr<EPub> epub = reader_ ? reader_->epub() : nullptr;
        const std::shared_ptr<Chapter> chapter =
            epub ? epub->chapterWithItemRef(chapterRef) : nullptr;
        if (chapter) {
            reader_->scrollToPosition(chapter->chapterIndex(),
                                      chapter->offsetInChapterWithPara(paraIdx, offsetInPara, true),
                                      false);
        }
    }
    void gotoLockedPosition() override {
        QTextStream(stdout) << "reader: an entry past the trial: the full book would be offered\n";
    }
    bool answersGotoLockedPosition() const override { return true; }

private:
    QPointer<ReadBookViewController> reader_;
};

// The segments of the panel, in order.
enum class Segment { Catalogue = 0, Bookmarks = 1 };

// The panel opened and its two lists; all null when it could not be opened.
struct Opened {
    SSRNavigationController* panel = nullptr;
    EpubCatalogVC* catalogue = nullptr;
    EpubBookMarkVC* bookmarks = nullptr;
    explicit operator bool() const { return panel != nullptr; }
};

// Builds the panel over `reader` with a catalogue of `points` for `book` (the screen's book and
// its entries unless given), opens it on `segment`, and answers both lists.
inline Opened open(ReadBookViewController* reader, EPub::NaviPoints points = {},
                   std::shared_ptr<BookModel> book = nullptr, bool animated = true,
                   Segment segment = Segment::Catalogue) {
    const std::shared_ptr<EPub> epub = reader->epub();
    if (!epub) {
        return {};
    }
    if (points.empty()) {
        points = epub->allNaviPoints();
    }
    if (!book) {
        book = epub->bookModel();
    }
    const bool pad = platform::DeviceProfile::current().isPad();
    platform::SidePanelController* container =
        platform::SidePanelController::revealSideViewController(reader);
    if (!pad && !container) {
        return {};
    }
    std::unique_ptr<SSRNavigationController> made =
        SSRNavigationController::naviControllerForReader();
    SSRNavigationController* panel = made.get();
    ChildVCDirection::setSlideDirection(*panel, true);
    auto* jumps = new ReaderJumps(reader, panel);
    auto* catalogue = new EpubCatalogVC(std::move(points), book);
    catalogue->navigationItem()->setTitle(QString::fromUtf8(EpubCatalogVC::kTitle));
    catalogue->setDelegate(jumps);
    catalogue->setUserPin(reader->userPin());
    catalogue->setEbookID(reader->ebookID());
    catalogue->setEpub(epub);
    auto* bookmarks = new EpubBookMarkVC(reader->userPin(), reader->ebookID());
    bookmarks->navigationItem()->setTitle(QString::fromUtf8(EpubBookMarkVC::kTitle));
    bookmarks->setDelegate(jumps);
    if (pad) {
        panel->setParent(reader);
        made.release();
    } else {
        container->preloadViewController(made.release(), platform::SidePanelController::Side::Left);
    }
    panel->segmentVC()->setRootViewControllers({catalogue, bookmarks});
    if (segment != Segment::Catalogue) {
        panel->segmentVC()->setCurrentPage(qint64(segment), false);
    }

    catalogue->setCurrNaviPoint(
        epub->naviPointWithChapter(reader->curChapterID(), reader->curOffsetInChapter()));
    if (pad) {
        panel->view()->setHidden(false);
        RXRightSlide::revealSlideVC(*reader, panel, true);
    } else {
        container->pushViewController(panel, platform::SidePanelController::Side::Left,
                                      BaseReadSideVC::offsetForSlide(), animated);
    }
    return Opened{panel, catalogue, bookmarks};
}

} // namespace cataloguepanel
