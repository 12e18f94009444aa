#pragma once
// The screen a PDF book or an imported PDF document is read on. Its page engine opens the
// document (after the font check), renders page images on the shared render queue, caches
// them and hands them to one of two page containers (paged sideways or one continuous column),
// and handles taps, zooming, rotation and the end-of-book page. Its tools (bottom bar, sheets,
// rotation lock, side panels), the reading position, page bookmarks and reading statistics
// complete it (PDFReaderVC+Tools and its neighbours). Main thread unless a member says
// otherwise.

#include "controller/bookshelf/read/BaseReadBookVC.h"
#include "controller/bookshelf/read/BookPositionGotoProtocol.h"
#include "controller/bookshelf/read/OpenBookDelegate.h"
#include "pdf/PDFScrollView.h"
#include "platform/views/GestureRecognizer.h"
#include "reader-tools/ARAnnotatedSliderViewDataSource.h"
#include "reader-tools/ARAnnotatedSliderViewDelegate.h"

#include <QtCore/QPointer>

#include <map>
#include <memory>
#include <optional>

class PDFAPI;
class PDFPageRenderOp;
class ReadBookEndVC;
class ReadBookmark;
class ReadStyleSection;
class SSRNavigationController;

namespace platform {
class Button;
class Control;
class ImageCache;
class ScrollView;
class Switch;
class TapGestureRecognizer;
} // namespace platform

class PDFReaderVC : public BaseReadBookVC,
                    public PDFScrollViewDelegate,
                    public BookPositionGotoProtocol,
                    public ARAnnotatedSliderViewDataSource,
                    public ARAnnotatedSliderViewDelegate,
                    public platform::GestureRecognizerDelegate {
    Q_OBJECT

public:
    explicit PDFReaderVC(std::shared_ptr<BookModel> ebook = nullptr, QObject* parent = nullptr);
    ~PDFReaderVC() override;

    // Makes this the screen the shelf opens PDF books in.
    static void installIntoShelf();

    // ---- Shared by the page engine and the tools ----

    // The document.
    const std::shared_ptr<PDFAPI>& document() const { return document_; }
    // The current page, 1-based; 0 until a page has been shown; pageTotal + 1 is the end
    // placeholder.
    qint64 currentPage() const { return currentPage_; }
    // The page container.
    PDFScrollView* pdfScrollView();

    // Shows the 1-based page (once the book is loaded); the first page shown in a container
    // takes the stored zoom and offset.
    void showDocumentPage(qint64 page);
    void setCurrentPage(qint64 page);
    // The container kind: one continuous column, else paged sideways. Shared by every screen
    // and kept in the user defaults.
    static bool isVertical();
    static void setVertical(bool vertical);

    // ---- The page container's questions (page engine) ----
    platform::View* viewForPage(qint64 page) override;
    platform::Image renderImageForPage(qint64 page) override;
    QSizeF sizeToFit(const QSizeF& size, qint64 page) override;
    void preLoadPages(qint64 location, qint64 length) override;
    void pageDidChange(qint64 page) override;
    std::shared_ptr<PDFAPI> api() const override { return document_; }
    const std::vector<PDFPageRect>& pageFrames() override;

    // ---- The shelf's side ----
    // The shelf (held weakly); it must be a QObject as well.
    OpenBookDelegate* delegate() const override;
    void setDelegate(OpenBookDelegate* delegate) override;
    // Makes the document (not opened yet) and counts the book as loaded at once, so that the
    // shelf goes on to startToRender.
    void startToLoad() override;
    // The font check, the font panel when fonts are missing, then loadPDFEbook.
    void startToRender() override;
    // A 2-point square of the view's background colour, for the shelf's closing picture.
    platform::Image screenshotImg() override;
    void backToShelf() override;

    // ---- Opening ----
    // Opens the document off the main thread; on success measures the page sizes on the
    // render queue and then shows the document; on failure reports it and goes back.
    void loadPDFEbook();
    // Lays the container out for the mode and gives it the page count (the document's pages
    // and the end placeholder).
    void setupScrollView();
    // Shows the saved page (limited to the document), fetches the cloud position and starts a
    // reading session.
    void showDocument();
    // The end page over the reader, then back to the last real page.
    void showReadBookEndVC();
    // The end page, made on first use; dropped by setReadEndVC(nullptr) so that the next one
    // is made afresh.
    ReadBookEndVC* readEndVC();
    void setReadEndVC(ReadBookEndVC* page);
    // The text shown when the document cannot be opened.
    static const QString& loadFailedText();
    // Seconds between a failed open and its report.
    static constexpr double kLoadFailedDelay = 0.25;
    // The loading animation stays at least this long, in seconds.
    static constexpr double kMinLoadingAnimation = 0.2;
    // Seconds of the clock, always positive.
    static double absoluteTime();
    // loadingAnimationBegin once the first image has come.
    static constexpr double kLoadingAnimationEnded = -1000;

    // ---- Page images ----
    // The image cache's count limit for a memory of "%lldMB": the nearest integer to MiB / 100,
    // at most 10; 10 when the memory cannot be read.
    static int imagesCacheCountLimit(const std::optional<QString>& physicalMemory);
    platform::ImageCache& imagesCache() const { return *imagesCache_; }
    // The gap between paged pages, in points.
    static constexpr qreal kPageGap = 6;
    // A rendered image reaches the main thread: cached, handed to the container unless the
    // render was cancelled, and the loading animation ends with the current page's first one.
    void didGetRenderedImage(const std::shared_ptr<PDFPageRenderOp>& operation);

    // ---- Modes and taps ----
    // The more sheet's direction switch.
    void changeVertical(platform::Switch* sender);
    // What a single tap outside the middle does.
    enum class TapAction { None, Middle, Previous, Next };
    // The action of a single tap at `point` in a view of `size`.
    static TapAction singleTapAction(const QPointF& point, const QSizeF& size, bool vertical);
    void handleSingleTap(platform::TapGestureRecognizer* recognizer);
    // The arrow, Page and Space keys turn a page back (-1) or on (+1) as taps at the sides
    // do; in the column, where taps at the sides do nothing, they go to the page before or
    // after. Ignored before the document shows and while a sheet or a side panel is up.
    void turnPageByKey(int step);
    void handleDoubleTapGesture(platform::TapGestureRecognizer* recognizer);
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer* recognizer,
                                             platform::Touch* touch) override;
    platform::TapGestureRecognizer* singleTap() const;
    platform::TapGestureRecognizer* doubleTap() const;

    // ---- Rotation ----
    // Stops the container and every queued render; the column's frames go.
    void cleanUpScrollView();
    // The container runs again and, once the sizes are known, is laid out for the new size at
    // the position's page.
    void reAdjustScrollView();
    // Refits the rotation guide over the turned window.
    void changeGuideCoverOfPdf(platform::Application::Orientation from);
    void willRotateToInterfaceOrientation(platform::Application::Orientation orientation,
                                          double duration) override;
    void didRotateFromInterfaceOrientation(platform::Application::Orientation from) override;
    platform::Application::StatusBarStyle preferredStatusBarStyle() const override;

    // ---- State ----
    bool didCalculation() const { return didCalculation_; }
    bool loadedProgress() const { return loadedProgress_; }
    double loadingAnimationBegin() const { return loadingAnimationBegin_; }
    platform::ViewController* fontDownloadVC() const;

    // ---- The bottom bar (tools) ----
    quint64 numberOfPages(ARAnnotatedSliderView* view) override;
    bool hasCoverPage(ARAnnotatedSliderView* view) override;
    void pageScrubberViewDidSelectPageAtIndex(ARAnnotatedSliderView* view,
                                              qint64 position) override;
    // Builds the bottom bar (set-up).
    void setupReadProgressView();
    // Builds the rotation-lock button (set-up) and places it after a rotation.
    void setupLockBtn();
    void placeLockBtn(platform::Application::Orientation orientation);
    // The bookmark button shows whether the 1-based page, when current, has a bookmark.
    void refreshBookmarkViewWithPage(qint64 page);

    // The bubble's line for a page index: the outline title over the page, or (past the last
    // page of a store book) the related books of the end page.
    std::optional<QString> annotationForPageIdxInPageScrubblerView(ARAnnotatedSliderView* view,
                                                                   qint64 pageIndex) override;
    // The settings button's title.
    static constexpr char kSettingsBtnTitle[] = "文字";

    // ---- Bars and the rotation lock (tools) ----
    // The lock button: a square this wide with round corners, on a dark veil, centred down
    // the left edge; put away off the left edge, shown at kLockBtnShownX.
    static constexpr qreal kLockBtnSide = 48;
    static constexpr qreal kLockBtnCornerRadius = 6;
    static constexpr qreal kLockBtnVeilAlpha = 0.3;
    static constexpr qreal kLockBtnHiddenX = -24;
    static constexpr qreal kLockBtnShownX = 40;
    static constexpr char kLockBtnUnlockedImage[] = "Reader_DirectionUnlocked";
    static constexpr char kLockBtnLockedImage[] = "Reader_DirectionLocked";
    // How long the lock button takes to follow bars that change without animation, in seconds.
    static constexpr double kLockBtnInstantDuration = 0.01;
    platform::Button* lockBtn() const;
    // The base's bars, then the lock button, which comes with them only in landscape.
    void setBarsHidden(bool hidden, bool animated) override;
    // The lock button's tap: locks the screen to the landscape side it is held in, or unlocks.
    void setDirectionalLockEnabled(platform::Button* button);

    // ---- The sheets (tools) ----
    // The direction row of the more sheet and its height on a phone and a tablet.
    static constexpr char kVerticalSwitchName[] = "纵向翻页";
    static constexpr qreal kSwitchRowPhoneHeight = 44;
    static constexpr qreal kSwitchRowPadHeight = 48;
    // The zoom sheet (the settings button).
    void onTapReadSettingsBtn(platform::Control* sender);
    // The brightness and direction sheet (the more button).
    void onTapMoreSettings(platform::Control* sender);
    // One zoom step out or in; the zoom section shows the scale reached.
    void zoomIn();
    void zoomOut();
    ReadStyleSection* zoomOption() const;

    // ---- Side panels (tools) ----
    // How much of the page a phone held sideways leaves beside a panel.
    static constexpr qreal kLandscapePanelVisibleWidth = 320;
    // Opens the catalogue and bookmarks panel from the left, built once and kept, its
    // catalogue on the current page's row.
    void onTapCatalogBtn() override;
    // The panel once built.
    SSRNavigationController* cataloguePanel() const;
    bool sideVCOpened() const { return sideVCOpened_; }
    bool autoHideBars() const { return autoHideBars_; }
    // A panel is about to show: the page and both bars ignore touches.
    void onWillRevealSlideVC(platform::ViewController* page) override;
    // A panel has gone: the page and bars take touches again and the next end page is new.
    void onDidHideSlideVC(platform::ViewController* page) override;
    // The bars stay as they are while a panel closes: a jump from a panel keeps them up.
    void onWillHideSlideVC(platform::ViewController* page) override;
    // A gift book starts on the giver's words only near its beginning.
    bool shouldShowGiftMessageView() override;

    // ---- Position (tools) ----
    // The book's entity id: a store book's id, or minus an imported document's.
    qint64 ebookID() const;
    // The panels' jumps: the bars stay, and the jump button leads back.
    void gotoBookPage(qint64 page) override;
    bool answersGotoBookPage() const override { return true; }
    // Writes the current page, zoom and offset into the book's position and stores it; false
    // (nothing stored) before a page has been shown.
    bool saveLocalProgress() override;
    void jumpToReadProgress(const std::shared_ptr<EBookReadProgress>& progress) override;
    // Offers the cloud position unless the stored one is more than a second newer or either
    // position is at its page already.
    void compareLocalAndRemoteProgress(const std::shared_ptr<EBookReadProgress>& remote,
                                       const std::shared_ptr<EBookReadProgress>& local) override;
    // Goes to the waiting cloud position with its zoom and offset (its page kept within 1 and
    // the end placeholder) and lets it go.
    void jumpToRemoteProgress();
    // The cloud offer's message for a position.
    static QString cloudProgressMessage(const EBookReadProgress& remote);
    static constexpr char kCloudProgressFormat[] = "是否同步到云端阅读进度:%@ 第%ld页";

    // ---- Page bookmarks and reading sessions (tools) ----
    const std::shared_ptr<ReadBookmark>& currentBookmark() const { return currentBookmark_; }
    // Whether the current page has a bookmark (read from the database when not known).
    bool currentPageHasBookmark();
    void addBookmarkToCurrentPage() override;
    void removeBookmarkFromCurrentPage() override;
    void onBookmarksDeleted() override;
    void onDidPullBookmarks(const platform::Notification& notification) override;
    void startToLogStatis() override;
    // Stores the running session when it lasted; the session goes on.
    void saveReadStatisticToDB() override;

protected:
    std::shared_ptr<PDFAPI> document_;
    qint64 currentPage_ = 0;
    // The next page change hides the bars.
    bool autoHideBars_ = false;
    // A side panel (catalogue or bookmarks) is open.
    bool sideVCOpened_ = false;
    // The stored zoom and offset have been applied to the current container.
    bool loadedProgress_ = false;
    // The bookmark of the current page, when known.
    std::shared_ptr<ReadBookmark> currentBookmark_;
    // The zoom section of the text sheet while it exists.
    QPointer<ReadStyleSection> zoomOption_;
    // The rotation-lock button.
    QPointer<platform::Button> lockBtn_;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    class FontPanelAnswers;
    // Page sizes in points by 0-based page, complete once didCalculation_ is set.
    using PageSizes = std::map<qint64, QSizeF>;
    // Hands the measured sizes over on the main thread, then shows the document.
    void didMeasurePages(PageSizes sizes);
    void didFailToOpen();
    // The container of the mode, made on first use.
    platform::ScrollView* containerView();

    QPointer<QObject> delegateObject_;
    OpenBookDelegate* delegate_ = nullptr;
    std::unique_ptr<FontPanelAnswers> fontPanelAnswers_;
    QPointer<platform::ViewController> fontDownloadVC_;
    bool didCalculation_ = false;
    std::unique_ptr<platform::ImageCache> imagesCache_;
    PageSizes pagesSizeInfo_;
    QPointer<platform::TapGestureRecognizer> singleTap_;
    QPointer<platform::TapGestureRecognizer> doubleTap_;
    std::optional<std::vector<PDFPageRect>> pageFrames_;
    QPointer<platform::ScrollView> containerView_;
    PDFScrollView* container_ = nullptr;
    double loadingAnimationBegin_ = 0;
    QPointer<ReadBookEndVC> readEndVC_;

    // The panel on a tablet, where the slide panel shows it (a phone keeps it in the
    // container's left slot).
    QPointer<SSRNavigationController> padCataloguePanel_;
};
