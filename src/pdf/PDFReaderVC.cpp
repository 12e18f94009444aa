/*
 * Opens a PDF book and shows its pages in a sideways or vertical container, keeping the reading
 * position in the book's progress object. The shelf calls startToLoad, which makes the document,
 * then startToRender, which checks fonts in the background. loadPDFEbook follows, directly or
 * after the font panel answers: it opens the document off the main thread, measures page sizes on
 * the render queue and ends in showDocument. From then on page changes pass through
 * setCurrentPage, which updates the bars, slider, progress and bookmark state together. Background
 * blocks hold the screen weakly and touch its state only after returning to the main thread.
 */
#include "pdf/PDFReaderVC.h"

#include "app/QVGuideViewManager.h"
#include "controller/bookshelf/read/PDFReaderFactory.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "controller/bookshelf/read/SidePanelReports.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "data/EBookReadProgress.h"
#include "download/FontDownloadPanelFactory.h"
#include "download/FontDownloadViewControllerDelegate.h"
#include "pdf/PDFAPI.h"
#include "pdf/PDFFontChecker.h"
#include "pdf/PDFHorizontalScrollView.h"
#include "pdf/PDFVerticalScrollView.h"
#include "platform/components/ImageCache.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/Clock.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/Button.h"
#include "platform/views/ScrollView.h"
#include "platform/views/Switch.h"
#include "platform/views/TapGestureRecognizer.h"
#include "reader-tools/ARAnnotatedSliderBubbleView.h"
#include "reader-tools/ARAnnotatedSliderView.h"
#include "reader-tools/ReadBookEndVC.h"
#include "ui/FlatUI.h"
#include "ui/RXExtention.h"
#include "util/UIDeviceAddition.h"

#include <QtGui/QColor>

#include <algorithm>
#include <atomic>

namespace {

constexpr char kVerticalScrollKey[] = "PDF_verticalScroll";
constexpr char kImagesCacheName[] = "pdf-pages";
constexpr char kLoadFailedKey[] = "load-failed";
// The reader's background behind the pages.
const QColor kBackgroundColor(Qt::darkGray);
constexpr double kScreenshotWidth = 2;

// The container kind of every screen, read from the defaults when first asked.
std::atomic<bool>& verticalFlag() {
    // The defaults are read once, on the first call. Later changes must go through setVertical,
    // which updates both this flag and the stored value; a write to the defaults alone would go
    // unnoticed until the next launch.
    static std::atomic<bool> flag(
        platform::UserDefaults::standard().boolForKey(QString::fromLatin1(kVerticalScrollKey)));
    return flag;
}

// Page-size measuring runs on the reader manager's shared queue, so cancelAllOperations on it
// reaches whatever is queued there, not just one kind of work.
platform::OperationQueue& renderQueue() {
    return ReaderManager::sharedManager().queue();
}

} // namespace

// The font panel's answers: either one opens the document (after a cancel with substitute
// fonts).
class PDFReaderVC::FontPanelAnswers : public FontDownloadViewControllerDelegate {
public:
    explicit FontPanelAnswers(PDFReaderVC& screen)
        : screen_(screen) {}
    void fontDownloadDidFinish(platform::ViewController* /*panel*/) override {
        screen_.loadPDFEbook();
    }
    void fontDownloadCancel(platform::ViewController* /*panel*/) override {
        screen_.loadPDFEbook();
    }

private:
    // A plain reference is enough because the screen owns this object through fontPanelAnswers_,
    // so it cannot outlive the screen in normal destruction.
    PDFReaderVC& screen_;
};

PDFReaderVC::PDFReaderVC(std::shared_ptr<BookModel> ebook, QObject* parent)
    : BaseReadBookVC(std::move(ebook), parent)
    , fontPanelAnswers_(std::make_unique<FontPanelAnswers>(*this)) {
    // Gives a book without a stored position a progress object, since showDocument,
    // showDocumentPage and changeVertical dereference progress() without a null check.
    if (currentEbook() && !currentEbook()->progress()) {
        currentEbook()->setProgress(EBookReadProgress::initWithBookModel(*currentEbook()));
    }
}

PDFReaderVC::~PDFReaderVC() {
    // didFailToOpen schedules a delayed call that captures this directly rather than weakly, so it
    // has to be cancelled before the screen goes.
    platform::DelayedCalls::cancelAll(this);
    // container_ is a raw pointer to the same object as containerView_. The weak pointer is tested
    // because it turns null if the view was destroyed first, which would leave container_
    // dangling.
    if (containerView_) {
        container_->setPsDelegate(nullptr);
    }
    renderQueue().cancelAllOperations();
}

double PDFReaderVC::absoluteTime() {
    return platform::Clock::current().timeIntervalSince1970();
}

platform::ViewController* PDFReaderVC::fontDownloadVC() const {
    return fontDownloadVC_;
}

const QString& PDFReaderVC::loadFailedText() {
    static const QString text = QStringLiteral("加载文档失败");
    return text;
}

OpenBookDelegate* PDFReaderVC::delegate() const {
    // The raw interface pointer cannot tell when the shelf is destroyed, but the QPointer kept
    // beside it can. Once that is null the delegate reads as null too, which also happens for a
    // delegate that is not a QObject, because the cast in setDelegate then fails.
    return delegateObject_ ? delegate_ : nullptr;
}

void PDFReaderVC::setDelegate(OpenBookDelegate* delegate) {
    delegate_ = delegate;
    delegateObject_ = dynamic_cast<QObject*>(delegate);
}

// ---- Set-up ----

int PDFReaderVC::imagesCacheCountLimit(const std::optional<QString>& physicalMemory) {
    constexpr int kMaxImages = 10;
    constexpr double kMiBPerImage = 100;
    if (!physicalMemory) {
        return kMaxImages;
    }
    QString text = *physicalMemory;
    text.remove(QStringLiteral("MB"));
    bool ok = false;
    // Missing, unparsable, zero or negative memory falls back to the full ten images.
    const qint64 mib = text.toLongLong(&ok);
    if (!ok || mib <= 0) {
        return kMaxImages;
    }
    // "512MB" gives 5.12 and so 5 images, "250MB" gives 2.5, which llround takes up to 3, and
    // "4096MB" gives 41, cut to 10. The minimum is taken in 64 bits before narrowing to int, so a
    // huge figure cannot overflow.
    return int(std::min<qint64>(std::llround(double(mib) / kMiBPerImage), kMaxImages));
}

void PDFReaderVC::viewDidLoad() {
    BaseReadBookVC::viewDidLoad();
    // imagesCache() dereferences this pointer, so it may be used only after viewDidLoad has
    // reached this point.
    imagesCache_ = std::make_unique<platform::ImageCache>(QString::fromLatin1(kImagesCacheName));
    imagesCache_->setMaxMemoryCount(imagesCacheCountLimit(UIDeviceAddition::physicalMemory()));
    pagesSizeInfo_.clear();
    // Index 0 puts the pages behind the other subviews, so bars and buttons stay on top.
    view()->insertSubview(containerView(), 0);
    // The reading container's panels reach the screen as slide-in panels do.
    if (auto* panels = platform::SidePanelController::revealSideViewController(this)) {
        panels->setDelegate(new SidePanelReports(this, this));
    }
    view()->setBackgroundColor(kBackgroundColor);
    setupReadProgressView();

    singleTap_ = new platform::TapGestureRecognizer(view());
    singleTap_->setDelegate(this);
    singleTap_->addTarget(this, &PDFReaderVC::handleSingleTap);
    view()->addGestureRecognizer(singleTap_);
    doubleTap_ = new platform::TapGestureRecognizer(view());
    doubleTap_->setNumberOfTapsRequired(2);
    doubleTap_->setDelegate(this);
    doubleTap_->addTarget(this, &PDFReaderVC::handleDoubleTapGesture);
    view()->addGestureRecognizer(doubleTap_);
    // A single tap is acted on only once a double tap has been ruled out. Without this the first
    // tap of a double tap would also count as a single tap.
    singleTap_->requireGestureRecognizerToFail(doubleTap_);

    setupLockBtn();
}

// The mode is read only when a container is made. A later mode change has no effect on an existing
// one until changeVertical clears both pointers and calls this again.
platform::ScrollView* PDFReaderVC::containerView() {
    if (!containerView_) {
        const QRectF bounds = view()->bounds();
        platform::ScrollView* made = nullptr;
        if (isVertical()) {
            made = new PDFVerticalScrollView(bounds);
        } else {
            // The sideways container starts one gap to the left and is one gap wider. In a view
            // 390 points wide it runs from -6 with width 396, so its right edge still meets the
            // view's at 390.
            made = new PDFHorizontalScrollView(
                QRectF(-kPageGap, 0, bounds.width() + kPageGap, bounds.height()));
        }
        containerView_ = made;
        container_ = dynamic_cast<PDFScrollView*>(made);
        container_->setPsDelegate(this);
    }
    return containerView_;
}

PDFScrollView* PDFReaderVC::pdfScrollView() {
    // Called for its side effect: it makes the container if needed, so container_ is set when it
    // is returned.
    containerView();
    return container_;
}

platform::Image PDFReaderVC::screenshotImg() {
    return FlatUI::imageWithColorWidth(view()->backgroundColor(), kScreenshotWidth);
}

platform::Application::StatusBarStyle PDFReaderVC::preferredStatusBarStyle() const {
    return platform::Application::StatusBarStyle::LightContent;
}

// ---- Opening ----

void PDFReaderVC::startToLoad() {
    document_ = std::make_shared<PDFAPI>(currentEbook());
    setBookLoaded(true);
}

void PDFReaderVC::startToRender() {
    BaseReadBookVC::startToRender();
    if (OpenBookDelegate* shelf = delegate()) {
        const int step = shelf->animationStep();
        // The cover slides away only while the shelf's animation is between the two steps, both
        // included; at other steps it is left alone.
        if (step >= OpenBookDelegate::kStepPresented && step <= OpenBookDelegate::kStepReading) {
            shelf->slideCoverToHide();
        }
    }
    platform::ProgressHud::dismiss();
    RXExtention::showPagingAnimation();
    const QPointer<PDFReaderVC> self(this);
    const std::shared_ptr<BookModel> book = currentEbook();
    // The font check runs off the main thread. It captures the book by shared pointer, so the book
    // stays alive even if the screen is closed meanwhile.
    platform::DispatchQueue::global(platform::DispatchQueue::Priority::High)->async([self, book] {
        PDFFontChecker checker(book);
        const QStringList fonts = checker.checkNeedFonts();
        platform::DispatchQueue::main()->async([self, fonts] {
            if (!self) {
                return;
            }
            FontDownloadPanelFactory* factory = FontDownloadPanelFactory::installed();
            // With no fonts missing, or no panel factory installed to offer them, the document is
            // opened straight away.
            if (fonts.isEmpty() || !factory) {
                self->loadPDFEbook();
                return;
            }
            RXExtention::dismissPagingAnimation();
            self->fontDownloadVC_ = factory->showDownloadView(fonts, self->fontPanelAnswers_.get());
            // No panel came up, so no answer will arrive through FontPanelAnswers and loading has
            // to be started here.
            if (!self->fontDownloadVC_) {
                self->loadPDFEbook();
            }
        });
    });
}

void PDFReaderVC::loadPDFEbook() {
    fontDownloadVC_ = nullptr;
    loadingAnimationBegin_ = absoluteTime();
    RXExtention::showPagingAnimation();
    const QPointer<PDFReaderVC> self(this);
    // The block shares ownership of the document, so opening can finish even if the screen drops
    // its own pointer.
    const std::shared_ptr<PDFAPI> document = document_;
    platform::DispatchQueue::global(platform::DispatchQueue::Priority::High)
        ->async([self, document] {
            // The order matters: pages are counted only after a successful open. A document with
            // no pages counts as a failure, so showDocument can rely on a total of at least 1.
            const bool opened = document && document->open() && document->pageTotal() >= 1;
            platform::DispatchQueue::main()->async([self, opened] {
                // The screen may have gone back to the shelf (dropping its document) while
                // the document opened.
                if (!self || !self->document_) {
                    return;
                }
                if (!opened) {
                    self->didFailToOpen();
                    return;
                }
                if (ARAnnotatedSliderView* bar = self->progressView()) {
                    bar->reloadData();
                }
                // The sizes are measured on the render queue, behind the renders queued before,
                // and handed to the main thread whole.
                const std::shared_ptr<PDFAPI> api = self->document_;
                // The map is filled by the queued operation and read only after its completion
                // block, so the two threads never use it at once and need no lock. Keys are
                // 0-based pages.
                auto sizes = std::make_shared<PageSizes>();
                const std::shared_ptr<platform::Operation> measure =
                    platform::Operation::fromBlock([api, sizes] {
                        for (int i = 0; i < api->pageTotal(); ++i) {
                            (*sizes)[i] = api->pageSizeWithPage(i);
                        }
                    });
                measure->setCompletionBlock([self, sizes] {
                    platform::DispatchQueue::main()->async([self, sizes] {
                        if (self) {
                            self->didMeasurePages(std::move(*sizes));
                        }
                    });
                });
                renderQueue().addOperation(measure);
                const QString guide = QString::fromLatin1(QVGuideViewManager::kRotateGuide);
                if (!platform::UserDefaults::standard().boolForKey(guide)) {
                    QVGuideViewManager::sharedInstance().showGuideView(guide);
                }
            });
        });
}

void PDFReaderVC::didFailToOpen() {
    // Undoes the early setBookLoaded(true) of startToLoad, so showDocumentPage returns without
    // touching a container.
    setBookLoaded(false);
    setFailedToLoadBook(true);
    didCalculation_ = true;
    RXExtention::dismissPagingAnimation();
    platform::DelayedCalls::perform(
        this, QString::fromLatin1(kLoadFailedKey), qint64(kLoadFailedDelay * 1000), [this] {
            showBars();
            backToShelf();
            // After the shelf has begun its closing, which clears the HUD as the cover flies
            // back: the message then stays for the HUD's own reading time.
            platform::ProgressHud::showErrorWithStatus(loadFailedText());
        });
}

void PDFReaderVC::didMeasurePages(PageSizes sizes) {
    pagesSizeInfo_ = std::move(sizes);
    didCalculation_ = true;
    showDocument();
}

void PDFReaderVC::showDocument() {
    if (!document_) {
        return; // closed meanwhile
    }
    // Set before the first page is shown, so the setCurrentPage call below hides the bars.
    autoHideBars_ = true;
    setupScrollView();
    const std::shared_ptr<EBookReadProgress>& progress = currentEbook()->progress();
    progress->setUserPin(userPin());
    const qint64 total = document_ ? document_->pageTotal() : 0;
    // Keeps the saved page within the real pages. In a document of 120 pages a stored 0 becomes 1,
    // and a stored 121, which setCurrentPage writes when the end placeholder is reached, becomes
    // 120.
    progress->setPdfPage(std::min(std::max<qint64>(progress->pdfPage(), 1), total));
    showDocumentPage(progress->pdfPage());
    // A document with a server id below 1 gets one generated first; in the other cases, a store
    // book without a document included, the cloud position is fetched at once.
    if (const std::shared_ptr<Document> document = doc(); document && document->serverID() < 1) {
        generateServerID(document);
    } else {
        pullReadProgress();
    }
    startToLogStatis();
}

void PDFReaderVC::setupScrollView() {
    platform::ScrollView* scroll = containerView();
    const QRectF bounds = view()->bounds();
    if (isVertical()) {
        pageFrames();
        scroll->setFrame(QRectF(0, 0, bounds.width(), bounds.height()));
    } else {
        scroll->setFrame(QRectF(-kPageGap, 0, bounds.width() + kPageGap, bounds.height()));
    }
    // The extra page is the end placeholder: 120 document pages make 121 in the container, and
    // reaching the last one brings up the end page.
    container_->setPageCount((document_ ? document_->pageTotal() : 0) + 1);
}

void PDFReaderVC::showDocumentPage(qint64 page) {
    if (!bookLoaded()) {
        return;
    }
    // Pages are 1-based here and 0-based in the container, hence page - 1 below. The jump happens
    // even when setCurrentPage returns early because the page is unchanged, which changeVertical
    // needs for its new container.
    setCurrentPage(page);
    PDFScrollView* container = pdfScrollView();
    container->jumpToPage(page - 1);
    // The stored zoom and offset are applied once per container, after the jump; later page
    // changes leave the reader's scale alone.
    if (!loadedProgress_) {
        const std::shared_ptr<EBookReadProgress>& progress = currentEbook()->progress();
        container->updateScale(progress->pdfZoom(), progress->pdfOffset());
        loadedProgress_ = true;
    }
}

// ---- Page changes ----

void PDFReaderVC::setCurrentPage(qint64 page) {
    if (page == currentPage_) {
        return;
    }
    // The flag works for one change only: when it is false this page change leaves the bars up and
    // arms hiding for the next. Bars also stay while another screen is presented.
    if (autoHideBars_) {
        if (!presentedViewController()) {
            hideBars();
        }
    } else {
        autoHideBars_ = true;
    }
    currentPage_ = page;
    if (ARAnnotatedSliderView* bar = progressView()) {
        bar->setPageIndex(page - 1);
    }
    // Only the end placeholder lies past the total. With 120 pages, page 121 opens the end page,
    // whose completion calls showDocumentPage(120), and that puts the stored progress back on a
    // real page.
    if (document_ && page > document_->pageTotal()) {
        showReadBookEndVC();
    }
    if (const std::shared_ptr<EBookReadProgress>& progress = currentEbook()->progress()) {
        progress->setPdfPage(page);
    }
    refreshBookmarkViewWithPage(page);
}

ReadBookEndVC* PDFReaderVC::readEndVC() {
    if (!readEndVC_ && currentEbook()) {
        // Held by the screen until a presentation takes it; it goes with that presentation.
        readEndVC_ = new ReadBookEndVC(currentEbook(), this);
    }
    return readEndVC_;
}

void PDFReaderVC::setReadEndVC(ReadBookEndVC* page) {
    readEndVC_ = page;
}

void PDFReaderVC::showReadBookEndVC() {
    ReadBookEndVC* page = readEndVC();
    if (!page || !ReadBookEndVC::canPresentOver(*this, page)) {
        return;
    }
    // The session so far is stored before logging starts again, so reading time up to the end page
    // is recorded.
    saveReadStatisticToDB();
    startToLogStatis();
    RXExtention::dismissPagingAnimation();

    // A running deceleration stops: the container is nudged and its scrolling switched off and
    // on while it is paused.
    PDFScrollView* container = pdfScrollView();
    platform::ScrollView* scroll = containerView();
    container->setPause(true);
    const QPointF offset = scroll->contentOffset();
    scroll->setContentOffset(offset - QPointF(1, 1), false);
    scroll->setContentOffset(offset, false);
    scroll->setScrollEnabled(false);
    scroll->setScrollEnabled(true);
    container->setPause(false);

    // Once the end page shows, the reader goes back to the last real page behind it.
    const QPointer<PDFReaderVC> self(this);
    ReadBookEndVC::presentOver(*this, page, [self] {
        // The screen may be gone, or its document dropped, by the time the presentation completes.
        if (!self || !self->document_) {
            return;
        }
        self->showDocumentPage(self->document_->pageTotal());
        if (ARAnnotatedSliderView* bar = self->progressView()) {
            bar->bubbleView()->hide(false);
        }
    });
}

// ---- Mode switch ----

bool PDFReaderVC::isVertical() {
    return verticalFlag();
}

void PDFReaderVC::setVertical(bool vertical) {
    if (vertical == verticalFlag()) {
        return;
    }
    verticalFlag() = vertical;
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setBool(vertical, QString::fromLatin1(kVerticalScrollKey));
    defaults.synchronize();
}

void PDFReaderVC::changeVertical(platform::Switch* sender) {
    // Changes only the flag and the defaults. The old container is still in place, so
    // saveLocalProgress can record its zoom and offset before it is dropped.
    setVertical(sender->isOn());
    saveLocalProgress();
    // Lets showDocumentPage apply the saved zoom and offset to the new container.
    loadedProgress_ = false;
    if (containerView_) {
        // Detached first, so the outgoing container cannot report page changes or ask for images
        // while it is being removed.
        container_->setPsDelegate(nullptr);
        containerView_->removeFromSuperview();
    }
    // Both pointers must be cleared together: containerView() makes a new container only when
    // containerView_ is null, and container_ would otherwise point at the old one.
    containerView_ = nullptr;
    container_ = nullptr;
    view()->insertSubview(containerView(), 0);
    setupScrollView();
    showDocumentPage(currentEbook()->progress()->pdfPage());
}

void PDFReaderVC::installIntoShelf() {
    class Factory : public PDFReaderFactory {
    public:
        BaseReadBookVC* makeReader(const std::shared_ptr<BookModel>& book) override {
            // The reader is made without a Qt parent, so its lifetime is up to the caller.
            return new PDFReaderVC(book);
        }
    };
    PDFReaderFactory::install(std::make_unique<Factory>());
}
