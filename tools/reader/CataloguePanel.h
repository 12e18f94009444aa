#pragma once
// Opens a book's catalogue in the side panel over a reading screen, as the reading screen
// itself will: the panel is built once (the catalogue as its segment, entering from the left)
// and kept in the screen's side-panel container on a phone; each opening marks the entry the
// reader is in and pushes the panel into the container (phone) or slides it in as a sheet
// (tablet). A tap on an entry moves the screen there. Used by `reader --panel catalogue` and
// the screenshots.

#include "app/ChildVCDirection.h"
#include "app/RXRightSlide.h"
#include "controller/bookshelf/read/BookPositionGotoProtocol.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "data/BookModel.h"
#include "epub/EPub.h"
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

// The jumps the catalogue asks for, done with what the reading screen already has.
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
    void gotoLockedPosition() override {
        QTextStream(stdout) << "reader: an entry past the trial: the full book would be offered\n";
    }
    bool answersGotoLockedPosition() const override { return true; }

private:
    QPointer<ReadBookViewController> reader_;
};

// Builds the panel over `reader` with a catalogue of `points` for `book` (the screen's book and
// its entries unless given), opens it, and answers the catalogue.
inline EpubCatalogVC* open(ReadBookViewController* reader, EPub::NaviPoints points = {},
                           std::shared_ptr<BookModel> book = nullptr, bool animated = true) {
    const std::shared_ptr<EPub> epub = reader->epub();
    if (!epub) {
        return nullptr;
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
        return nullptr;
    }
    std::unique_ptr<SSRNavigationController> made =
        SSRNavigationController::naviControllerForReader();
    SSRNavigationController* panel = made.get();
    ChildVCDirection::setSlideDirection(*panel, true);
    auto* catalogue = new EpubCatalogVC(std::move(points), book);
    catalogue->navigationItem()->setTitle(QString::fromUtf8(EpubCatalogVC::kTitle));
    catalogue->setDelegate(new ReaderJumps(reader, panel));
    catalogue->setUserPin(reader->userPin());
    catalogue->setEbookID(reader->ebookID());
    catalogue->setEpub(epub);
    if (pad) {
        panel->setParent(reader);
        made.release();
    } else {
        container->preloadViewController(made.release(), platform::SidePanelController::Side::Left);
    }
    panel->segmentVC()->setRootViewControllers({catalogue});

    catalogue->setCurrNaviPoint(
        epub->naviPointWithChapter(reader->curChapterID(), reader->curOffsetInChapter()));
    if (pad) {
        panel->view()->setHidden(false);
        RXRightSlide::revealSlideVC(*reader, panel, true);
    } else {
        container->pushViewController(panel, platform::SidePanelController::Side::Left,
                                      BaseReadSideVC::offsetForSlide(), animated);
    }
    return catalogue;
}

} // namespace cataloguepanel
