// The notes panel of the reading screen ("社区笔记" and "我的笔记", entering from the right), the
// chapters it makes the screen read again, and the jumps its lists ask for.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/ChildVCDirection.h"
#include "app/RXRightSlide.h"
#include "data/RXDBManager.h"
#include "data/UserPinProvider.h"
#include "notes/ImportNotesManagerVC.h"
#include "notes/MyEpubNoteListVC.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationItem.h"
#include "reader-tools/BaseReadSideVC.h"
#include "reader-tools/SSRNavigationController.h"
#include "src/net/ServerReply.h"
#include "ui/QVSegmentedViewController.h"
#include "ui/RXExtention.h"

namespace {

constexpr char kLoginToOpenNotesText[] = "写笔记需要登录Quiva阅读账号";
constexpr char kNotesTapLabel[] = "图书阅读_笔记_PV";
// The HUD's durations have no effect; the messages are timed by their text.
constexpr double kHudDuration = 1.5;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace

// The pad keeps its own pointer to the panel; elsewhere the side container is asked what it holds
// on the right. Null means no panel yet, no container, or a controller of another kind on that
// side.
SSRNavigationController* ReadBookViewController::notesPanel() const {
    if (isPad()) {
        return padNotesPanel_;
    }
    const auto* container = platform::SidePanelController::revealSideViewController(this);
    return container ? dynamic_cast<SSRNavigationController*>(
                           container->controllerForSide(platform::SidePanelController::Side::Right))
                     : nullptr;
}

// A logged-out tap shows the message, asks for a login and returns before the analytics event. A
// tap while the book is still loading opens nothing but is counted.
void ReadBookViewController::onTapNotesButton() {
    if (!UserPinProvider::loggedIn()) {
        RXExtention::showErrorWithStatusDuration(QString::fromUtf8(kLoginToOpenNotesText),
                                                 kHudDuration);
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
        return;
    }
    if (bookLoaded()) {
        hideNoteCard();
        SSRNavigationController* panel = notesPanel();
        if (!panel) {
            panel = buildNotesPanel();
        }
        if (panel) {
            // Set only once a panel exists, and before it slides in.
            sideVCOpened_ = true;
            if (isPad()) {
                // The pad's panel is kept between openings, so its view may still be hidden from
                // the last time.
                panel->view()->setHidden(false);
                RXRightSlide::revealSlideVC(*this, panel, false);
            } else if (auto* container =
                           platform::SidePanelController::revealSideViewController(this)) {
                container->pushViewController(panel, platform::SidePanelController::Side::Right,
                                              BaseReadSideVC::offsetForSlide(), true);
            }
        }
    }
    platform::AnalyticsClient::eventsAndPages().event(QString::fromUtf8(kReadBookEvent),
                                                      QString::fromUtf8(kNotesTapLabel));
}

// Builds the panel once per container or pad screen; onTapNotesButton calls it only when
// notesPanel() finds none. Away from the pad it returns null if there is no side container, before
// anything is created.
SSRNavigationController* ReadBookViewController::buildNotesPanel() {
    platform::SidePanelController* container =
        isPad() ? nullptr : platform::SidePanelController::revealSideViewController(this);
    if (!isPad() && !container) {
        return nullptr;
    }
    std::unique_ptr<SSRNavigationController> made =
        SSRNavigationController::naviControllerForReader();
    // The plain pointer stays usable after made gives up ownership further down.
    SSRNavigationController* panel = made.get();
    ChildVCDirection::setSlideDirection(*panel, false);

    auto* community = new ImportNotesManagerVC(userPin(), ebookID());
    community->navigationItem()->setTitle(QString::fromUtf8(ImportNotesManagerVC::kTitle));
    community->setDelegate(this);
    auto* mine = new MyEpubNoteListVC(userPin(), ebookID());
    mine->navigationItem()->setTitle(QString::fromUtf8(MyEpubNoteListVC::kTitle));
    mine->setDelegate(this);
    QPointer<ReadBookViewController> self(this);
    // The action holds only a guarded pointer, so a list that outlives the reading screen does
    // nothing when a note is deleted.
    mine->setDeleteAction([self](const QSet<QString>& chapterItemRefs) {
        if (self) {
            self->reloadNotesOfChapters(chapterItemRefs);
        }
    });

    // Ownership passes to the side container, or on the pad to this screen as parent. Both routes
    // leave the panel where notesPanel() looks, so the next tap reuses it.
    if (container) {
        container->preloadViewController(made.release(),
                                         platform::SidePanelController::Side::Right);
    } else {
        panel->setParent(this);
        padNotesPanel_ = made.release();
    }
    panel->segmentVC()->setRootViewControllers({community, mine});
    return panel;
}

// Reads the reader's own notes again for the named chapters only, after the list has deleted some.
// Imported notes stay as they are. Item refs unknown to this book are skipped.
void ReadBookViewController::reloadNotesOfChapters(const QSet<QString>& chapterItemRefs) {
    const std::shared_ptr<EPub> book = epub();
    if (!book) {
        return;
    }
    for (const QString& itemRef : chapterItemRefs) {
        const std::shared_ptr<Chapter> chapter = book->chapterWithItemRef(itemRef);
        if (!chapter) {
            continue;
        }
        chapter->notes() =
            RXDBManager::sharedInstance().notesWithEbookID(ebookID(), itemRef, userPin());
        // Only the current chapter is redrawn, but every pass also drops the selection and closes
        // the note card, so neither can go on pointing at a deleted note.
        setNeedsDisplayNotes(chapter->chapterIndex());
    }
}
