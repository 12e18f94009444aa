// The bottom bar of the reading screen: its buttons, the page slider's data source and delegate,
// the slider following the page shown, the catalogue and bookmarks panel, the screen while a
// side panel shows, and the gesture answers that keep the page's gestures off the panels.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/ChildVCDirection.h"
#include "app/QVGuideViewManager.h"
#include "app/RXRightSlide.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/SidePanelReports.h"
#include "data/BookModel.h"
#include "epub/layout/KXAttributedTextContentView.h"
#include "notes/EpubBookMarkVC.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/Touch.h"
#include "reader-tools/ARAnnotatedSliderView.h"
#include "reader-tools/BaseReadSideVC.h"
#include "reader-tools/EpubCatalogVC.h"
#include "reader-tools/ReadOptionBtn.h"
#include "reader-tools/SSRNavigationController.h"
#include "reader-tools/WordDictionaryManager.h"
#include "ui/QVSegmentedViewController.h"

#include <cmath>

namespace {

// The label is UTF-8 in the source, so it goes through fromUtf8 where the tap is counted;
// fromLatin1, used for the guide names below, would garble it.
constexpr char kCatalogueTapLabel[] = "图书阅读_目录_PV";

// Decides how the catalogue is kept and shown. The pad holds the panel in padCataloguePanel_ and
// slides it in with RXRightSlide; the phone hands it to a SidePanelController. The branches on
// this must agree, or a panel built one way would be looked up the other way.
bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// Lays a first-run guide over the app once: not after it has been seen.
void showGuideOnce(const char* name) {
    // The guide's name doubles as the settings key that says whether it has been seen. This
    // function reads the flag and does not set it, so the guide counts as new until the flag is
    // set elsewhere.
    const QString key = QString::fromLatin1(name);
    if (!platform::UserDefaults::standard().boolForKey(key)) {
        QVGuideViewManager::sharedInstance().showGuideView(key);
    }
}

} // namespace

// ---- The bar ----

void ReadBookViewController::setupReadProgressView() {
    // Works once per screen: with a bar already in place it returns before anything is made, so a
    // repeated call adds no second bar and does not ask about the gift message again.
    if (progressView()) {
        return;
    }
    std::unique_ptr<ReadOptionBtn> catalogue = ReadOptionBtnTOC();
    std::unique_ptr<ReadOptionBtn> settings =
        ReadOptionBtnSetting(QString::fromUtf8(kSettingsBtnTitle));
    std::unique_ptr<ReadOptionBtn> notes = ReadOptionBtnNote();
    catalogue->addTarget(this, &ReadBookViewController::onTapCatalogBtn,
                         platform::Control::TouchUpInside);
    notes->addTarget(this, &ReadBookViewController::onTapNotesButton,
                     platform::Control::TouchUpInside);
    settings->addTarget(this, &ReadBookViewController::onTapReadSettingsBtn,
                        platform::Control::TouchUpInside);
    // The plain pointer has to be taken here. A few lines down the button is moved into the list,
    // and after that settings is empty and get() would give null.
    setSettingsBtn(settings.get());
    std::vector<std::unique_ptr<ReadOptionBtn>> buttons;
    buttons.push_back(std::move(catalogue));
    buttons.push_back(std::move(settings));
    buttons.push_back(std::move(notes));

    const QRectF bounds = view()->bounds();
    // The top edge is placed at the view's full height, so the bar starts just below the visible
    // area: in a view 800 high it begins at y = 800.
    auto* bar = new ARAnnotatedSliderView(
        QRectF(0, bounds.height(), bounds.width(), ARAnnotatedSliderView::height()),
        std::move(buttons));
    // The flexible top margin keeps the bar's distance to the bottom edge when the view's height
    // changes, and the flexible width makes it follow a wider or narrower screen.
    bar->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleTopMargin);
    bar->setupNightModeBtn();
    bar->setDataSource(this);
    bar->setDelegate(this);
    // Must come before the next call, which asks progressView() for the bar and returns without
    // doing anything when there is none.
    setProgressView(bar);
    updateCurrentDisplayPageIdxInProgressView();
    // With a top bar on screen the new bar goes directly above it in the stacking order, otherwise
    // on top of all views present.
    if (topNaviBar()) {
        view()->insertSubviewAbove(bar, topNaviBar());
    } else {
        view()->addSubview(bar);
    }
    bar->reloadData();

    // The phone's side panels report their openings and closings as slide-in panels do.
    if (auto* container = platform::SidePanelController::revealSideViewController(this)) {
        sidePanelReports_ = new SidePanelReports(this, this);
        container->setDelegate(sidePanelReports_);
    }

    // A gift book opened at its beginning starts on the giver's words; later they wait for a
    // fresh message.
    if (shouldShowGiftMessageView()) {
        showGiftMessageView();
    } else {
        setMissedGiftMessage(true);
    }
}

quint64 ReadBookViewController::numberOfPages(ARAnnotatedSliderView* /*view*/) {
    // A negative count becomes 0 before the cast, because -1 turned into an unsigned 64-bit number
    // would read as 18446744073709551615 pages. The cover and the end page are not part of this
    // count.
    return quint64(std::max<qint64>(numberOfPages(ReaderManager::sharedManager().readStyle()), 0));
}

bool ReadBookViewController::hasCoverPage(ARAnnotatedSliderView* /*view*/) {
    // Goes by the address of the cover alone; whether the picture can be read is not checked. A
    // true answer shifts the slider by one: the cover takes position 0 and the first text page
    // position 1.
    const std::shared_ptr<EPub> book = epub();
    return book && !book->coverImgURL().isEmpty();
}

QString ReadBookViewController::bookTitle() const {
    const std::shared_ptr<BookModel>& book = currentEbook();
    return book ? book->title() : QString();
}

std::optional<QString>
ReadBookViewController::annotationForPageIdxInPageScrubblerView(ARAnnotatedSliderView* view,
                                                                qint64 pageIndex) {
    // The index here counts text pages from 0, so the cover arrives as a negative number. The
    // chapter is found by comparing with the page offsets in the book: if one chapter has pages 0
    // to 9 and the next starts at 10 with 5 pages, index 12 belongs to the second and is its page
    // 2, counted from 0.
    const std::shared_ptr<EPub> book = epub();
    if (!book || (pageIndex < 0 && hasCoverPage(view))) {
        return bookTitle();
    }
    for (const std::shared_ptr<Chapter>& chapter : book->chapterAry()) {
        const qint64 first = chapter->currentPageOffsetInBook();
        if (pageIndex < first || pageIndex >= first + chapter->pageCount()) {
            continue;
        }
        const platform::TextRange range = chapter->getRangeWithPageIdx(pageIndex - first);
        // A page without a known range gives no text offset to look a heading up by, so the book's
        // title stands in.
        if (range.location == platform::TextRange::kNotFound) {
            return bookTitle();
        }
        return book->naviTitleOfChapter(chapter, qint64(range.location));
    }
    // Reached when no chapter claims the index. An index at or past the page count is the end
    // page, which gets its own label for a book with a positive id; otherwise the book's title is
    // used.
    if (pageIndex >= qint64(numberOfPages(view)) && ebookID() > 0) {
        return QString::fromUtf8(kRelatedBooksText);
    }
    return bookTitle();
}

void ReadBookViewController::pageScrubberViewDidSelectPageAtIndex(ARAnnotatedSliderView* view,
                                                                  qint64 position) {
    // Unlike the index of the annotation method, position counts the cover: in a book with one,
    // position 0 is the cover and position 1 is text page 0.
    const std::shared_ptr<EPub> book = epub();
    if (!book) {
        return;
    }
    // Set before any of the jumps below, since a jump can run didChangedPage, which calls
    // hideBarsOnPageChange while the reader is still using the slider.
    setDontAutoHideBars(true);
    const qint64 cover = hasCoverPage(view) ? 1 : 0;
    if (position == 0 && cover == 1) {
        scrollToCoverPage();
        return;
    }
    // The end page has the position right after the last text page. With a cover and a last
    // chapter that starts at page 90 and has 10 pages, the last page is at position 100 and the
    // end page at 90 + 1 + 10 = 101. The loop below finds no chapter for that position, so it has
    // to be caught here.
    if (const std::shared_ptr<Chapter> last =
            book->chapterWithChapterID(book->lastValidateChapterIDInBook());
        last && last->currentPageOffsetInBook() + cover + last->pageCount() == position) {
        scrollToReadEndPage();
        return;
    }
    // Takes the cover off again, because the chapters' offsets do not count it. If no chapter
    // holds the resulting page, as when its pages are not counted, the loop ends and the page
    // shown stays.
    const qint64 page = position - cover;
    for (const std::shared_ptr<Chapter>& chapter : book->chapterAry()) {
        const qint64 first = chapter->currentPageOffsetInBook();
        if (page >= first && page < first + chapter->pageCount()) {
            scrollToPosition(chapter->chapterIndex(),
                             qint64(chapter->getRangeWithPageIdx(page - first).location), true);
            return;
        }
    }
}

void ReadBookViewController::updateCurrentDisplayPageIdxInProgressView() {
    ARAnnotatedSliderView* bar = progressView();
    if (!bar) {
        return;
    }
    // The end page stands after the last page: the slider's last position, where a jump to
    // it came from (the last page's number would put the thumb one short of it).
    if (isDisplayingEndPage()) {
        // For 100 text pages this gives 101 with a cover and 100 without, the same position that
        // pageScrubberViewDidSelectPageAtIndex takes for the end page.
        bar->setPageIndex(numberOfPages(bar) + (hasCoverPage(bar) ? 1 : 0));
        return;
    }
    qint64 index = displayedPageInBook();
    // Page numbers leave the cover out, so next to a cover text page 0 belongs at position 1.
    // While the cover itself shows, the step is left out and the thumb can stand at its start.
    if (hasCoverPage(bar) && !isDisplayingCoverPage()) {
        ++index;
    }
    // A negative page number would turn into a huge one in the cast, so it is raised to 0 first.
    bar->setPageIndex(quint64(std::max<qint64>(index, 0)));
}

// ---- The catalogue panel ----

SSRNavigationController* ReadBookViewController::cataloguePanel() const {
    // Gives null when there is no panel, which onTapCatalogBtn takes as the sign to build one.
    // onDidHideSlideVC compares the closed page with this same answer, so it has to name the panel
    // that was really shown.
    if (isPad()) {
        return padCataloguePanel_;
    }
    return SSRNavigationController::leftPanelOf(this);
}

// Puts the catalogue and the bookmarks into one new panel, hands the panel to its keeper and
// returns a pointer the caller must not delete. Without a book, or on the phone without a side
// container, it returns null before anything is made.
SSRNavigationController* ReadBookViewController::buildCataloguePanel() {
    platform::SidePanelController* container =
        isPad() ? nullptr : platform::SidePanelController::revealSideViewController(this);
    const std::shared_ptr<EPub> book = epub();
    if (!book || (!isPad() && !container)) {
        return nullptr;
    }
    std::unique_ptr<SSRNavigationController> made =
        SSRNavigationController::naviControllerForReader();
    // Kept because made gives the panel up further down, while its segments still have to be
    // filled and the panel returned.
    SSRNavigationController* panel = made.get();
    ChildVCDirection::setSlideDirection(*panel, true);

    auto* catalogue = new EpubCatalogVC(book->allNaviPoints(), currentEbook());
    catalogue->setDelegate(this);
    catalogue->navigationItem()->setTitle(QString::fromUtf8(EpubCatalogVC::kTitle));
    catalogue->setEpub(book);
    auto* bookmarks = new EpubBookMarkVC(userPin(), ebookID());
    bookmarks->navigationItem()->setTitle(QString::fromUtf8(EpubBookMarkVC::kTitle));
    bookmarks->setDelegate(this);

    // The phone's container is handed the panel for its left side. On the pad this screen becomes
    // the parent, and padCataloguePanel_ remembers the panel for the next tap.
    if (container) {
        container->preloadViewController(made.release(), platform::SidePanelController::Side::Left);
    } else {
        panel->setParent(this);
        padCataloguePanel_ = made.release();
    }
    // The catalogue has to stay first: onTapCatalogBtn casts the front controller to
    // EpubCatalogVC, and with another order the cast gives null and the reader's place is no
    // longer marked.
    panel->segmentVC()->setRootViewControllers({catalogue, bookmarks});
    return panel;
}

void ReadBookViewController::onTapCatalogBtn() {
    const std::shared_ptr<EPub> book = epub();
    // A tap before the book has loaded opens nothing, but it still reaches the event at the end
    // and is counted.
    if (bookLoaded() && book) {
        if (platform::PopoverPresenter* popover = currPopover()) {
            popover->dismissPopoverAnimated(true);
        }
        SSRNavigationController* panel = cataloguePanel();
        if (!panel) {
            panel = buildCataloguePanel();
        }
        // The empty list stands in for a missing panel, so that front() below is asked for only
        // when there is a controller to return.
        const auto roots = panel ? panel->segmentVC()->rootViewControllers()
                                 : QVSegmentedViewController::Controllers{};
        if (auto* catalogue =
                roots.empty() ? nullptr : dynamic_cast<EpubCatalogVC*>(roots.front())) {
            // Done at each opening and not while building, because the panel is kept between
            // openings and the reader may have moved to another chapter since.
            catalogue->setCurrNaviPoint(
                book->naviPointWithChapter(curChapterID(), curOffsetInChapter()));
        }
        if (panel) {
            sideVCOpened_ = true;
            if (isPad()) {
                panel->view()->setHidden(false);
                RXRightSlide::revealSlideVC(*this, panel, true);
            } else if (auto* container =
                           platform::SidePanelController::revealSideViewController(this)) {
                container->pushViewController(panel, platform::SidePanelController::Side::Left,
                                              BaseReadSideVC::offsetForSlide(), true);
            }
        }
    }
    platform::AnalyticsClient::eventsAndPages().event(QString::fromUtf8(kReadBookEvent),
                                                      QString::fromUtf8(kCatalogueTapLabel));
}

// ---- While a side panel shows ----

void ReadBookViewController::setBarsAndPageTakeTouches(bool take) {
    // The page container and both bars are switched together, so that none of them reacts while a
    // panel is out. Parts that do not exist yet are null and are skipped; the casts give the list
    // one common pointer type.
    for (platform::View* part : {containerView(), static_cast<platform::View*>(topNaviBar()),
                                 static_cast<platform::View*>(progressView())}) {
        if (part) {
            part->setUserInteractionEnabled(take);
        }
    }
}

// Half of a pair: onDidHideSlideVC gives the touches back. Without that second call the page and
// the bars would stay deaf after the panel has gone.
void ReadBookViewController::onWillRevealSlideVC(platform::ViewController* /*page*/) {
    setCurrPopover(nullptr);
    setBarsAndPageTakeTouches(false);
}

void ReadBookViewController::onDidHideSlideVC(platform::ViewController* page) {
    // The test for null comes first because cataloguePanel() can be null too, and two nulls would
    // compare as equal and bring up the guide for a panel that was never there.
    if (page && page == cataloguePanel()) {
        showGuideOnce(QVGuideViewManager::kTOCGuide);
    } else if (page && page == notesPanel()) {
        showGuideOnce(QVGuideViewManager::kNotesGuide);
    }
    // Runs whichever panel has closed, including one that matches neither of the two above.
    setBarsAndPageTakeTouches(true);
    sideVCOpened_ = false;
}

void ReadBookViewController::onWillHideSlideVC(platform::ViewController* page) {
    BaseReadBookVC::onWillHideSlideVC(page);
    WordDictionaryManager& dictionary = WordDictionaryManager::sharedInstance();
    // A dictionary popover marked to come back is shown at the frame and for the word the manager
    // kept. The mark is then cleared, or the next closing panel would bring the same popover up
    // again.
    if (dictionary.isShowPopoverViewAgian()) {
        showCurrPopoverWithFrameToShow(dictionary.frameToShow(), dictionary.queryWord());
        dictionary.setIsShowPopoverViewAgian(false);
    }
}

// ---- Gestures ----

bool ReadBookViewController::pullDownMayBegin(const QPointF& velocity) {
    // Downward is positive y here. A speed of (30, 200) begins the pull-down; (200, 30) does not,
    // nor does an even diagonal such as (100, 100), nor any upward movement.
    return velocity.y() > 0 && std::abs(velocity.x()) < std::abs(velocity.y());
}

bool ReadBookViewController::gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer) {
    platform::PanGestureRecognizer* pullDown = panGesture();
    // The direction test is for the pull-down alone. Other recognizers begin freely, and so do all
    // of them while no pull-down has been set up.
    if (!pullDown || recognizer != pullDown) {
        return true;
    }
    return pullDownMayBegin(pullDown->velocityInView(view()));
}

bool ReadBookViewController::gestureRecognizerShouldReceiveTouch(
    platform::GestureRecognizer* recognizer, platform::Touch* touch) {
    // Comes before all other rules: while a slid-in panel is out, no recognizer that asks here
    // gets the touch, taps included.
    if (RXRightSlide::currentRevealVC(*this)) {
        return false;
    }
    if (!qobject_cast<platform::PanGestureRecognizer*>(recognizer)) {
        return true;
    }
    platform::View* touched = touch ? touch->view() : nullptr;
    // A pan may start on the laid-out text or on the bare screen view. On the page container it
    // depends on whether the container takes touches, and of the remaining views only a page view
    // accepts it.
    if (qobject_cast<KXAttributedTextContentView*>(touched) || touched == view()) {
        return true;
    }
    platform::View* page = containerView();
    bool receive = false;
    if (touched && touched == page) {
        receive = page->isUserInteractionEnabled();
    } else {
        receive = qobject_cast<RXAttribtedTextView*>(touched) != nullptr;
    }
    // Refusing has a side effect: the page container is set to take touches again, whichever view
    // was touched. The present touch stays refused, as receive is not changed.
    if (!receive && page) {
        page->setUserInteractionEnabled(true);
    }
    return receive;
}
