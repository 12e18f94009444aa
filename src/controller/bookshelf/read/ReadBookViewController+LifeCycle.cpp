// The EPUB screen's answers to its view appearing and disappearing, to rotation, to reading
// style and theme changes and to memory warnings, and its key commands.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/ShellManagers.h"
#include "controller/bookshelf/read/OpenBookDelegate.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "epub/Chapter.h"
#include "epub/ChapterPagesInfo.h"
#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Image.h"
#include "platform/views/KeyCommand.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "ui/RXExtention.h"

#include <utility>

namespace {

constexpr char kFirstPageCoverWaitKey[] = "cover-waits-for-first-page";
constexpr char kFirstPageCheckKey[] = "first-page-drawn-check";
// A frame, in milliseconds.
constexpr qint64 kFirstPageCheckMs = 16;

} // namespace

int ReadBookViewController::shelfAnimationStep() const {
    const OpenBookDelegate* shelf = delegate();
    return shelf ? shelf->animationStep() : OpenBookDelegate::kStepReading;
}

void ReadBookViewController::afterPageChange() {
    if (!platform::DeviceProfile::current().isPad()) {
        if (auto* panels = platform::SidePanelController::revealSideViewController(this);
            panels && panels->isViewLoaded() && panels->view()->frame().y() != 0) {
            const QRectF frame = panels->view()->frame();
            panels->view()->setFrame(QRectF(QPointF(0, 0), frame.size()));
        }
    }
    const int step = shelfAnimationStep();
    if (platform::ProgressHud::isVisible() &&
        (step == OpenBookDelegate::kStepCoverLeaving || step == OpenBookDelegate::kStepReading)) {
        RXExtention::dismissPagingAnimation();
    }
    const std::shared_ptr<EPub> book = epub();
    if (!book) {
        return;
    }
    std::vector<std::shared_ptr<ChapterPagesInfo>> ahead;
    const qint64 current = curChapterID();
    for (const std::shared_ptr<Chapter>& chapter : book->chapterAry()) {
        const qint64 distance = chapter->chapterIndex() - current;
        if (distance == 1 || distance == 2) {
            ahead.push_back(chapter->pagesInfo());
        }
    }
    if (ahead.empty()) {
        return;
    }
    platform::DispatchQueue::global(platform::DispatchQueue::Priority::High)->async([ahead] {
        for (const std::shared_ptr<ChapterPagesInfo>& pages : ahead) {
            // A text being built already is left to its builder.
            if (pages && !pages->isGeneratingStrings()) {
                pages->attriStr();
            }
        }
    });
}

QString ReadBookViewController::bookCoverKey() const {
    if (const std::shared_ptr<Document> document = doc()) {
        return document->coverURL().toString(QUrl::FullyEncoded);
    }
    return currentEbook() ? currentEbook()->coverURL() : QString();
}

void ReadBookViewController::loadBookCover() {
    ShellManagers& managers = ShellManagers::shared();
    managers.setEpubCoverImg(managers.cachedBookCover(bookCoverKey()));
}

void ReadBookViewController::viewDidLoad() {
    BaseReadBookVC::viewDidLoad();
    contentRect_ = QRectF();
    KXCoreTextFontDescriptor::clearFontCache();
    view()->setBackgroundColor(Qt::transparent);
    view()->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        QString::fromLatin1(ReaderManager::kReaderThemeChangedNotification), nullptr,
        [this](const platform::Notification&) { didChangeReadBackgroundColor(); }, this);
    center.addObserver(
        QString::fromLatin1(ReaderManager::kReadStyleChangedNotification), nullptr,
        [this](const platform::Notification&) { onReadStyleTypeChanged(); }, this);
    observeFontFallback();
    didChangeReadBackgroundColor();
}

void ReadBookViewController::viewDidAppear(bool animated) {
    BaseReadBookVC::viewDidAppear(animated);
    installKeyCommands();
    // Only a return: the screen had disappeared before.
    if (contentRect_.width() <= 0) {
        return;
    }
    resetBarsframe();
    if (view()->bounds() == contentRect_) {
        // Same size: the pages stand; what was left uncounted is counted on.
        if (hasFinishedSetup() && !failedToLoadBook()) {
            relayoutBookContentViews();
            continueWithRemainChapter();
        }
        return;
    }
    ShellManagers::shared().setReadAloudOrientation(
        int(platform::Application::shared().statusBarOrientation()));
    onReadStyleTypeChanged();
}

void ReadBookViewController::viewWillDisappear(bool animated) {
    contentRect_ = view()->bounds();
    cancelPageCalculations();
    platform::KeyCommands::shared().removeCommands(this);
    BaseReadBookVC::viewWillDisappear(animated);
}

void ReadBookViewController::installKeyCommands() {
    std::vector<platform::KeyCommand> commands;
    for (const int key : {int(Qt::Key_Left), int(Qt::Key_PageUp)}) {
        commands.emplace_back(key, Qt::NoModifier, [this] { tapPressedAtLeft(true); });
    }
    for (const int key : {int(Qt::Key_Right), int(Qt::Key_PageDown), int(Qt::Key_Space)}) {
        commands.emplace_back(key, Qt::NoModifier, [this] { tapPressedAtRight(true); });
    }
    platform::KeyCommands::shared().setCommands(this, std::move(commands));
}

void ReadBookViewController::onReadStyleTypeChanged() {
    if (!bookLoaded()) {
        return;
    }
    QPointer<ReadBookViewController> self(this);
    onMainQueue([self] {
        // Before the first render nothing is laid out: the render takes the style then.
        if (!self || !self->pageView(1)) {
            return;
        }
        self->cancelPageCalculations();
        self->setDontAutoHideBars(true);
        self->relayoutBookContentViews();
        if (self->curChapterID() >= 0 && self->curOffsetInChapter() != kNotFound) {
            self->scrollToPosition(self->curChapterID(), self->curOffsetInChapter(), false);
        }
        if (const std::shared_ptr<EPub> book = self->epub()) {
            for (const std::shared_ptr<Chapter>& chapter : book->chapterAry()) {
                chapter->unloadUnusePagesInfo();
            }
        }
        self->continueWithRemainChapter();
    });
}

platform::Application::StatusBarStyle ReadBookViewController::preferredStatusBarStyle() const {
    // The status bar lies over the reader's top bar, which takes the theme's colours on both
    // idioms: light content only on the night theme's dark bar.
    const bool night = ReaderManager::sharedManager().readerTheme() == ReaderManager::kNightTheme;
    return night ? platform::Application::StatusBarStyle::LightContent
                 : platform::Application::StatusBarStyle::Default;
}

void ReadBookViewController::didChangeReadBackgroundColor() {
    QPointer<ReadBookViewController> self(this);
    onMainQueue([self] {
        if (!self) {
            return;
        }
        ReaderManager& hub = ReaderManager::sharedManager();
        const bool night = hub.readerTheme() == ReaderManager::kNightTheme;
        platform::Application::shared().setStatusBarStyle(self->preferredStatusBarStyle());
        platform::Screen::mainScreen().setWantsSoftwareDimming(night);
        const bool update = hub.needUpdateUIWithOldTheme(self->curTheme());
        self->applyChangeableObjs();
        if (update) {
            // The catalogue and notes panels are built again in the new colours.
            if (auto* panels = platform::SidePanelController::revealSideViewController(self)) {
                panels->unloadViewControllerForSide(platform::SidePanelController::Side::Left);
                panels->unloadViewControllerForSide(platform::SidePanelController::Side::Right);
            }
        }
        self->updateTextViewsTheme();
    });
}

void ReadBookViewController::didReceiveMemoryWarning() {
    BaseReadBookVC::didReceiveMemoryWarning();
    QPointer<ReadBookViewController> self(this);
    onMainQueue([self] {
        if (!self) {
            return;
        }
        if (const std::shared_ptr<EPub> book = self->epub()) {
            book->unloadChapterPagesInfoExcept(self->curChapterID(), 1);
        }
    });
}

void ReadBookViewController::willRotateToInterfaceOrientation(
    platform::Application::Orientation orientation, double duration) {
    BaseReadBookVC::willRotateToInterfaceOrientation(orientation, duration);
    cancelPageCalculations();
    ShellManagers::shared().setReadAloudOrientation(int(orientation));
}

void ReadBookViewController::didRotateFromInterfaceOrientation(
    platform::Application::Orientation from) {
    BaseReadBookVC::didRotateFromInterfaceOrientation(from);
    resetBarsframe();
    // The orientation is part of the reading style.
    onReadStyleTypeChanged();
}

// ---- The shelf's cover at the first page ----

// The page picture of the opened cover stays until the shown page has its text drawn (its
// tiles are drawn on the tile queue once the page is painted), so that the screen appears with
// its page and never as an empty page under the bars. A page that never reports its drawing
// lets the cover go after kFirstPageDrawWaitMs. While the cover still flies open the screen is
// not shown: its first page is laid out then and its tiles drawn ahead, so that the page is
// drawn when the cover comes to rest and the cover goes at once.

void ReadBookViewController::slideCoverOnceShownPageDrawn() {
    if (coverIsFlying()) {
        watchPagesDrawn();
        drawShownPageAhead();
        return;
    }
    const OpenBookDelegate* shelf = delegate();
    if (!shelf || shelf->animationStep() != OpenBookDelegate::kStepPresented) {
        return;
    }
    RXAttribtedTextView* shown = pageViews_[1];
    // The cover page and the end page are no text to wait for.
    if (!shown || isDisplayingCoverPage_ || isDisplayingEndPage_ || shown->isContentDrawn()) {
        slideCoverNow();
        return;
    }
    watchPagesDrawn();
    if (!coverWaitsForShownPage_) {
        coverWaitsForShownPage_ = true;
        platform::DelayedCalls::cancel(this, QString::fromLatin1(kFirstPageCoverWaitKey));
        platform::DelayedCalls::perform(this, QString::fromLatin1(kFirstPageCoverWaitKey),
                                        kFirstPageDrawWaitMs, [this] { slideCoverNow(); });
        recheckShownPageDrawn();
    }
}

bool ReadBookViewController::takesCoverAwayAtFirstPage() {
    if (hasFinishedSetup()) {
        slideCoverOnceShownPageDrawn();
        return true;
    }
    // A render still under way shows its page and asks for the cover to go then; one that
    // brings no page lets it go after the same wait.
    const QString key = QString::fromLatin1(kFirstPageCoverWaitKey);
    platform::DelayedCalls::cancel(this, key);
    platform::DelayedCalls::perform(this, key, kFirstPageDrawWaitMs, [this] { slideCoverNow(); });
    return true;
}

bool ReadBookViewController::coverIsFlying() const {
    const OpenBookDelegate* shelf = delegate();
    return shelf && shelf->animationStep() == OpenBookDelegate::kStepFlying;
}

void ReadBookViewController::drawShownPageAhead() {
    RXAttribtedTextView* shown = pageViews_[1];
    if (shown && !isDisplayingCoverPage_ && !isDisplayingEndPage_) {
        shown->drawContentAhead();
    }
}

void ReadBookViewController::watchPagesDrawn() {
    for (QMetaObject::Connection& connection : pageDrawnConnections_) {
        disconnect(connection);
    }
    for (size_t n = 0; n < pageViews_.size(); ++n) {
        if (!pageViews_[n]) {
            continue;
        }
        pageDrawnConnections_[n] =
            connect(pageViews_[n], &RXAttribtedTextView::contentDrawn, this, [this] {
                if (coverIsFlying()) {
                    drawShownPageAhead();
                } else if (pageViews_[1] && pageViews_[1]->isContentDrawn()) {
                    slideCoverNow();
                }
            });
    }
}

void ReadBookViewController::recheckShownPageDrawn() {
    if (!coverWaitsForShownPage_) {
        return;
    }
    if (pageViews_[1] && pageViews_[1]->isContentDrawn()) {
        slideCoverNow();
        return;
    }
    // A drawing may land without a word to the screen (a tile stored after its report): the
    // page is looked at again each frame until the wait ends.
    platform::DelayedCalls::perform(this, QString::fromLatin1(kFirstPageCheckKey),
                                    kFirstPageCheckMs, [this] { recheckShownPageDrawn(); });
}

void ReadBookViewController::slideCoverNow() {
    coverWaitsForShownPage_ = false;
    for (QMetaObject::Connection& connection : pageDrawnConnections_) {
        disconnect(connection);
    }
    platform::DelayedCalls::cancel(this, QString::fromLatin1(kFirstPageCoverWaitKey));
    platform::DelayedCalls::cancel(this, QString::fromLatin1(kFirstPageCheckKey));
    if (OpenBookDelegate* shelf = delegate();
        shelf && shelf->animationStep() == OpenBookDelegate::kStepPresented) {
        shelf->slideCoverToHide();
    }
    if (std::exchange(remainWaitsForCover_, false)) {
        continueWithRemainChapter();
    }
}
