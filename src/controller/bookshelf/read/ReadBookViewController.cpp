/*
 * Takes the screen from an unopened book to its first page and back to the shelf. startToLoad
 * parses on a background queue, the load callbacks post their result to the main thread, and
 * startToRender lets didLoadEpub build the views, place the reader and start counting the rest.
 * backToShelf saves and undoes what reading switched on; the destructor then drains the queues,
 * because their operations hold the screen by a plain pointer. lock_ guards the queues and the
 * page rectangle, which background runs read.
 */
#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/ShellManagers.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "data/EBookReadProgress.h"
#include "data/RXDBManager.h"
#include "data/UserPinProvider.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/KeyCommand.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "reader-tools/WordDictionaryManager.h"
#include "ui/RXExtention.h"
#include "util/NetworkUtil.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>

#include <algorithm>

namespace {

// How long the load failure stays on screen, in seconds.
constexpr double kLoadFailedSeconds = 2;

} // namespace

const QString& ReadBookViewController::loadFailedText() {
    static const QString text = QStringLiteral("加载阅读失败");
    return text;
}

// Delegates to the EPub constructor first, so the queues and the delegate reference exist before
// the book is set up. A book without a progress record gets a fresh one here.
ReadBookViewController::ReadBookViewController(std::shared_ptr<BookModel> ebook, QObject* parent)
    : ReadBookViewController(std::shared_ptr<EPub>(), parent) {
    if (ebook && !ebook->progress()) {
        ebook->setProgress(EBookReadProgress::initWithBookModel(*ebook));
    }
    // The move empties ebook; from here on the book is reached through currentEbook().
    setCurrentEbook(std::move(ebook));
    ReaderManager::sharedManager().setIsReadingEpub(true);
    RXDBManager::sharedInstance().initialDownloadableFonts();
    ReaderManager::sharedManager().loadFonts();
    if (const std::shared_ptr<Document> document = doc()) {
        epubUnzippedPath_ = QDir(RXDBManager::sharedInstance().documentUnzipDestPath())
                                .filePath(RXDBManager::docUnzippedDirName(document->documentID()));
    } else if (currentEbook()) {
        const QFileInfo file(currentEbook()->fileFullPath());
        // completeBaseName drops just the last suffix, so /books/a.b.epub unpacks to /books/a.b.
        // With neither document nor book the path stays empty.
        epubUnzippedPath_ = file.dir().filePath(file.completeBaseName());
    }
}

std::unique_ptr<ReadBookViewController>
ReadBookViewController::initWithEbook(std::shared_ptr<BookModel> ebook) {
    return std::make_unique<ReadBookViewController>(std::move(ebook));
}

// delegateRef_ gets a deleter that does nothing: runs can hold the screen weakly through it, yet
// releasing it never deletes the screen.
ReadBookViewController::ReadBookViewController(std::shared_ptr<EPub> epub, QObject* parent)
    : BaseReadBookVC(nullptr, parent)
    , epub_(std::move(epub))
    , batchQueue_(std::make_shared<platform::OperationQueue>(
          QStringLiteral("ReadBookViewController.batches")))
    , delegateRef_(static_cast<ChapterPagesInfoCalculationDelegate*>(this),
                   [](ChapterPagesInfoCalculationDelegate*) {}) {
    // One operation at a time, so batches are not built side by side.
    batchQueue_->setMaxConcurrentOperationCount(1);
    batchQueue_->setQualityOfService(platform::Operation::QualityOfService::Background);
}

// The raw pointer is handed out only while the QPointer beside it is still set, so a destroyed
// shelf reads as none.
OpenBookDelegate* ReadBookViewController::delegate() const {
    return delegateObject_ ? delegate_ : nullptr;
}

void ReadBookViewController::setDelegate(OpenBookDelegate* delegate) {
    delegate_ = delegate;
    // A delegate that is not a QObject gives null here, and delegate() then answers nullptr as if
    // none had been set.
    delegateObject_ = dynamic_cast<QObject*>(delegate);
}

void ReadBookViewController::startToLoad() {
    // The order matters: with the book loaded, exchange is not reached, so the flag is not raised
    // without a load to lower it. Otherwise the atomic exchange lets one of several simultaneous
    // callers through.
    if (bookLoaded() || isLoadingEpub_.exchange(true)) {
        return;
    }
    {
        const std::lock_guard lock(lock_);
        loadQueue_ = std::make_shared<platform::OperationQueue>(QStringLiteral("epub load"));
        loadQueue_->setQualityOfService(platform::Operation::QualityOfService::Background);
    }
    loadQueue_->addOperationWithBlock([this] {
        setBookLoaded(false);
        ++parseCount_;
        const std::shared_ptr<EPub> book =
            EPub::initWithEPubPath(epubUnzippedPath_, currentEbook(), this);
        // Stored before parsing, so epub() already answers when the parser reports back;
        // didLoadEpub gives up without it.
        setEpub(book);
        book->parse();
    });
}

// May arrive on the loading thread, so it just sets flags and posts the rest to the main queue.
void ReadBookViewController::onEpubDidLoaded(EPub& /*epub*/) {
    setBookLoaded(true);
    isLoadingEpub_ = false;
    QPointer<ReadBookViewController> self(this);
    onMainQueue([self] {
        const OpenBookDelegate* shelf = self ? self->delegate() : nullptr;
        // Without a shelf the step counts as reading, so the book renders straight away.
        const int step = shelf ? shelf->animationStep() : OpenBookDelegate::kStepReading;
        // Under the flying cover the first page is laid out and drawn while the cover flies,
        // so that it shows as the cover comes to rest.
        if (step >= OpenBookDelegate::kStepFlying && step <= OpenBookDelegate::kStepReading) {
            self->startToRender();
        }
    });
}

void ReadBookViewController::onEpubDidFailToLoad(EPub& /*epub*/, const QString& /*error*/) {
    setBookLoaded(false);
    isLoadingEpub_ = false;
    // Marks setup as done although nothing was built, which makes a later startToRender stop
    // early. The failure flag below keeps backToShelf from saving progress for a book that never
    // opened.
    setHasFinishedSetup(true);
    setFailedToLoadBook(true);
    QPointer<ReadBookViewController> self(this);
    onMainQueue([self] {
        if (!self) {
            return;
        }
        RXExtention::showErrorWithStatusDuration(loadFailedText(), kLoadFailedSeconds);
        self->showBars();
        const OpenBookDelegate* shelf = self->delegate();
        // At other steps of the shelf's animation the screen is not closed from here; the message
        // and the bars still show.
        if (!shelf || shelf->animationStep() == OpenBookDelegate::kStepPresented ||
            shelf->animationStep() == OpenBookDelegate::kStepReading) {
            self->backToShelf();
        }
    });
}

void ReadBookViewController::startToRender() {
    BaseReadBookVC::startToRender();
    // hasFinishedSetup turns true only at the end of didLoadEpub, so beginFirstRender must refuse
    // callers that come while that work is still queued.
    if (hasFinishedSetup() || !beginFirstRender()) {
        return;
    }
    const bool hud = showWithHUD();
    onMainQueue([this, hud] {
        if (hud) {
            RXExtention::showPagingAnimation();
        }
        didLoadEpub();
    });
}

void ReadBookViewController::didLoadEpub() {
    if (!bookLoaded() || !epub()) {
        return;
    }
    ++renderCount_;
    RXExtention::dismissPagingAnimation();
    setupTextContentViews();
    setupReadProgressView();
    setupPullToBookMarkViewAndGesture();
    // Logged out or offline, both server calls are skipped and the local progress alone decides
    // the place.
    if (UserPinProvider::loggedIn() && NetworkUtil::IsEnableNetwork()) {
        if (const std::shared_ptr<Document> document = doc();
            document && document->serverID() < 1) {
            generateServerID(document);
        } else {
            // Also reached when the book has no document, not only when the document has a server
            // ID of 1 or more.
            pullReadProgress();
        }
    }
    // Needs the page views made above, since it shows the saved page in them.
    naviToSavedProgress();
    registerNoteNotificationsAndLoadNotes();
    // Under the shelf's cover the first page is drawn first; the rest of the book is counted
    // once it shows (the counting threads would hold up its drawing).
    if (coverWaitsForShownPage() || coverIsFlying()) {
        remainWaitsForCover_ = true;
    } else {
        continueWithRemainChapter();
    }
    setHasFinishedSetup(true);
    loadBookCover();
    setupAudioTrack();
    setupReadAloudButton();
}

void ReadBookViewController::cancelPageCalculations() {
    cancelSerialBackgroundQueue();
    hidePageLbls();
}

void ReadBookViewController::backToShelf() {
    // Delayed calls and counting stop first, so neither acts on a screen that is being closed.
    platform::DelayedCalls::cancelAll(this);
    cancelSerialBackgroundQueue();
    pendingTurn_ = {};
    platform::Application::shared().setStatusBarHidden(false);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::KeyCommands::shared().removeCommands(this);
    ReaderManager::sharedManager().setIsReadingEpub(false);
    if (!failedToLoadBook()) {
        saveLocalProgressAndUpload();
        saveReadStatisticToDB();
        if (const std::shared_ptr<BookModel> book = currentEbook()) {
            ShellManagers::shared().syncEbookNotes(*book, false);
        }
    }
    if (auto* panels = platform::SidePanelController::revealSideViewController(this)) {
        panels->unloadViewControllerForSide(platform::SidePanelController::Side::Left);
        panels->unloadViewControllerForSide(platform::SidePanelController::Side::Right);
    }
    ShellManagers::shared().unloadAudioPlayer();
    BaseReadBookVC::backToShelf();
    // The shelf hears of the closing after progress and statistics are saved, so it can read
    // up-to-date values from the book.
    if (OpenBookDelegate* shelf = delegate()) {
        shelf->onWillCloseCurrentReading(currentEbook());
    }
    platform::Screen::mainScreen().setWantsSoftwareDimming(false);
    ShellManagers::shared().uploadSettingsStatistic();
}

ReadBookViewController::~ReadBookViewController() {
    // A dictionary popup waiting to be shown again belongs to this screen.
    WordDictionaryManager::sharedInstance().setIsShowPopoverViewAgian(false);
    std::vector<QueueRef> queues;
    {
        // The queues are copied under the lock but waited for outside it: a run that needs lock_
        // to finish would otherwise block the wait forever.
        const std::lock_guard lock(lock_);
        queues.push_back(batchQueue_);
        if (loadQueue_) {
            queues.push_back(loadQueue_);
        }
        if (onLoadCalcQueue_) {
            queues.push_back(onLoadCalcQueue_);
        }
        if (queueDict_) {
            for (const auto& [type, queue] : *queueDict_) {
                queues.push_back(queue);
            }
        }
        queues.insert(queues.end(), retiredQueues_.begin(), retiredQueues_.end());
    }
    // Everything is cancelled before the first wait, so the other queues do not start more work
    // while one is being drained.
    for (const QueueRef& queue : queues) {
        if (queue) {
            queue->cancelAllOperations();
        }
    }
    // Runs call back into the screen from their threads; none may be left running.
    for (const QueueRef& queue : queues) {
        if (queue) {
            queue->waitUntilAllOperationsAreFinished();
        }
    }
    // Released only after the drain, so runs still finishing could reach the screen until then.
    delegateRef_.reset();
    ShellManagers::shared().setReadAloudScrollView(nullptr);
    ShellManagers::shared().setReadAloudVoiceType(0);
}

void ReadBookViewController::setCurrentContentView(platform::View* view) {
    currentContentView_ = view;
    updatePageRect();
}

// Call on the main thread after the view's bounds change: runs read this copy, not the view.
// Without a view the rectangle is empty.
void ReadBookViewController::updatePageRect() {
    const QRectF bounds = currentContentView_ ? currentContentView_->bounds() : QRectF();
    const std::lock_guard lock(lock_);
    pageRect_ = bounds;
}

// Sets both the page views' own flag and the separate labels; entries whose view is gone are
// skipped. showPageLbls is the exact reverse.
void ReadBookViewController::hidePageLbls() {
    pageLblsHidden_ = true;
    for (const QPointer<RXAttribtedTextView>& page : pageViews_) {
        if (page) {
            page->setShouldShowPageLbl(false);
        }
    }
    for (const QPointer<platform::Label>& label : pageLbls_) {
        if (label) {
            label->setHidden(true);
        }
    }
}

void ReadBookViewController::showPageLbls() {
    pageLblsHidden_ = false;
    for (const QPointer<RXAttribtedTextView>& page : pageViews_) {
        if (page) {
            page->setShouldShowPageLbl(true);
        }
    }
    for (const QPointer<platform::Label>& label : pageLbls_) {
        if (label) {
            label->setHidden(false);
        }
    }
}

// An index past the end or a label already destroyed is ignored.
void ReadBookViewController::setPageLblText(size_t index, const QString& text) {
    if (index < pageLbls_.size() && pageLbls_[index]) {
        pageLbls_[index]->setText(text);
    }
}

// Queued even when called from the main thread, so fn runs after the current code returns. With
// the screen as context object, Qt drops the call if the screen is destroyed first.
void ReadBookViewController::onMainQueue(std::function<void()> fn) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

// Null is refused here because pruneRetiredQueues dereferences each entry.
void ReadBookViewController::retireQueue(QueueRef queue) {
    if (!queue) {
        return;
    }
    const std::lock_guard lock(lock_);
    retiredQueues_.push_back(std::move(queue));
}

void ReadBookViewController::pruneRetiredQueues() {
    std::vector<QueueRef> idle;
    {
        const std::lock_guard lock(lock_);
        // Busy queues move to the front in their old order and busy marks the first idle one. With
        // operation counts 2, 0, 1 the first and third stay, and the second goes to idle.
        const auto busy = std::stable_partition(
            retiredQueues_.begin(), retiredQueues_.end(),
            [](const QueueRef& queue) { return queue->operationCount() > 0; });
        idle.assign(busy, retiredQueues_.end());
        retiredQueues_.erase(busy, retiredQueues_.end());
    }
    // Idle queues are destroyed here, outside the lock.
}
