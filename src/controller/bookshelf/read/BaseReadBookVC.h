#pragma once
// The base both reading screens share: the book being read, its load and render state, the
// running reading session, the server id of an imported document and the cloud progress, and
// (category LifeCycle) the answers to appearing and to the application's life cycle, the
// reader brightness and its two-finger drag, and the reading time that earns points.
// Subclasses fill the hooks (load, render, progress); the base holds what their closing and
// cloud steps need. Main thread unless a member says otherwise.

#include "app/RightSlideObserver.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "notes/BookmarkBtn.h"
#include "platform/components/PopoverPresenter.h"
#include "reader-tools/ReaderNavigationBar.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestViewController.h"
#include "ui/ReaderThemeChangeableProtocol.h"
#include "ui/ZMActionSheetDelegate.h"

#include <QtCore/QPointer>

#include <QtCore/QString>

#include <atomic>
#include <memory>

class ARAnnotatedSliderView;
class BookModel;
class Document;
class EBookReadProgress;
class ZMActionSheet;
class OpenBookDelegate;
class PersonBuyedSearchDAO;
class QVBookGiftMessageView;
struct ReadStatistics;

namespace platform {
class Image;
class PanGestureRecognizer;
class Slider;
class View;
struct Notification;
} // namespace platform

class BaseReadBookVC : public WithRXRequestViewController,
                       public ReaderThemeChangeableProtocol,
                       public DAODelegate,
                       public ZMActionSheetDelegate,
                       public platform::PopoverPresenterDelegate,
                       public RightSlideObserver {
    Q_OBJECT

public:
    // The open error a book records when its reading screen failed to load it.
    static constexpr qint8 kOpenErrorFailedToLoad = 2;
    // The usage event of the reading screens' buttons (their labels tell them apart).
    static constexpr char kReadBookEvent[] = "阅读图书";

    explicit BaseReadBookVC(std::shared_ptr<BookModel> ebook = nullptr, QObject* parent = nullptr);
    ~BaseReadBookVC() override;

    const std::shared_ptr<BookModel>& currentEbook() const { return currentEbook_; }
    // The book's imported document; none for a store book.
    std::shared_ptr<Document> doc() const;
    // The pin of the reader (the current user's).
    QString userPin() const;

    // ---- Load and render state: written by the loading thread, read anywhere ----
    bool bookLoaded() const { return bookLoaded_; }
    void setBookLoaded(bool loaded) { bookLoaded_ = loaded; }
    bool failedToLoadBook() const { return failedToLoadBook_; }
    void setFailedToLoadBook(bool failed) { failedToLoadBook_ = failed; }
    bool isSettingUpForFirstRender() const { return isSettingUpForFirstRender_; }
    void setIsSettingUpForFirstRender(bool settingUp) { isSettingUpForFirstRender_ = settingUp; }
    // Sets the flag; true only for the caller that set it first.
    bool beginFirstRender() { return !isSettingUpForFirstRender_.exchange(true); }
    bool hasFinishedSetup() const { return hasFinishedSetup_; }
    void setHasFinishedSetup(bool finished) { hasFinishedSetup_ = finished; }
    bool showWithHUD() const { return showWithHUD_; }
    void setShowWithHUD(bool show) { showWithHUD_ = show; }
    bool isBarsHidden() const { return isBarsHidden_; }
    void setIsBarsHidden(bool hidden) {
        isBarsHidden_ = hidden;
        barsTargetHidden_ = hidden;
    }

    // ---- The shelf's interface ----
    // The shelf (held weakly); none here.
    virtual OpenBookDelegate* delegate() const { return nullptr; }
    // Not owned; the screens keep it weakly.
    virtual void setDelegate(OpenBookDelegate* /*delegate*/) {}
    // The picture of the current page, which the shelf keeps for the cover of the next
    // opening: the screen's view as drawn; null before the view has loaded.
    virtual platform::Image screenshotImg();
    virtual void startToLoad() {}
    // The base's part of every render call: a trial book's search for its full version
    // (startFullVersionSearch). From any thread.
    virtual void startToRender();
    // The shelf's cover has come to rest over the presented screen after its first render
    // began: true when the screen takes the cover away itself once its first page shows, false
    // when the shelf is to take it away now.
    virtual bool takesCoverAwayAtFirstPage() { return false; }
    // Closes the screen: a failed load is recorded on the book; the screen is dismissed.
    virtual void backToShelf();

    // ---- The running reading session ----
    const std::shared_ptr<ReadStatistics>& statis() const { return statis_; }
    void setStatis(std::shared_ptr<ReadStatistics> statis) { statis_ = std::move(statis); }

    // ---- Cloud progress ----
    // Brings the cloud progress in (a logged-in reader, an imported document only once it has
    // a server id).
    virtual void pullReadProgress();
    // Asks the server for the id of an imported document that has none (logged-in reader,
    // content digest known) and stores it. A reply without a positive "document_id" counts
    // as failed: nothing is stored.
    void generateServerID(const std::shared_ptr<Document>& document);
    // The positive "document_id" of a reply text; 0 for anything else.
    static qint64 documentIDFromReply(const QString& reply);

    // ---- Bars ----
    // How long the bars take to come and go, in seconds.
    static constexpr double kBarsAnimationDuration = 0.25;
    // The top bar's height: 44 on a tablet; on a phone 64 in portrait and 52 in landscape,
    // the status bar's strip included.
    static qreal topBarHeight();
    ReaderNavigationBar* topNaviBar() const { return topNaviBar_; }
    // The top bar's bookmark button, once the bar is set up.
    BookmarkBtn* bookmarkBtn() const { return bookmarkBtn_; }
    // Makes the top bar (once): back, bookmark and, for a book read without being owned, buy;
    // their theme bindings. The bar is hidden unless the first render shows the paging HUD.
    virtual void setupTopNaviBarItems();
    // Animated.
    void showBars();
    void hideBars();
    // The flag changes when the bars have arrived, so a second call during the animation runs
    // the transition again; a call that would not change the state does nothing. Screens with
    // more chrome than the two bars extend it.
    virtual void setBarsHidden(bool hidden, bool animated);
    // Shows hidden bars and hides shown ones (a tap in the middle of the page).
    virtual void didPressedMiddle();
    // Set before a page change that must leave the bars as they are (a reading-style change,
    // a jump from the slider); the change clears it.
    bool dontAutoHideBars() const { return dontAutoHideBars_; }
    void setDontAutoHideBars(bool dont) { dontAutoHideBars_ = dont; }
    // A page change hides the bars unless told not to or a screen is presented over this one.
    void hideBarsOnPageChange();
    // Frames the bars for their state again (status bar, rotation); only what differs.
    void resetBarsframe();
    // The top bar's frame in the view, shown or hidden above it.
    QRectF topBarFrame(bool hidden);
    // A marked button removes the page's bookmark, an unmarked one adds one.
    void onTapBookMarkBtn(BookmarkBtn* button);
    // Asks the shelf to put the book into the cart.
    void onTapBuyBookBtn();
    // The base only marks or unmarks the bookmark button.
    virtual void addBookmarkToCurrentPage();
    virtual void removeBookmarkFromCurrentPage();
    // A bookmark change whose object is a negative number comes from the bookmark list, which
    // deleted bookmarks: onBookmarksDeleted.
    void onBookmarkDeletion(const platform::Notification& notification);
    virtual void onBookmarksDeleted() {}

    // ---- Theme bindings (the screen's own, applied by the screen) ----
    qint64 curTheme() const override { return curTheme_; }
    void setCurTheme(qint64 theme) override { curTheme_ = theme; }
    VNThemeObjList* changeableObjs() override { return &changeableObjs_; }
    void setChangeableObjs(VNThemeObjList objs) override { changeableObjs_ = std::move(objs); }
    // Applies every binding when the theme change crosses between day and night (or on the
    // first application) and records the current theme. Main thread.
    void applyChangeableObjs();

    // Pushes the book's progress to the cloud (a logged-in reader, an imported document only
    // once it has a server id).
    virtual void pushProgress();
    // Stores the position locally; true when something was stored. Nothing here.
    virtual bool saveLocalProgress() { return false; }
    // saveLocalProgress, and pushProgress when it stored something.
    void saveLocalProgressAndUpload();

    // ---- Reading sessions (filled by the EPUB screen) ----
    virtual void startToLogStatis() {}
    virtual void saveReadStatisticToDB() {}

    // ---- Appearing, disappearing and the application's life cycle ----
    // The shelf's animation step; reading when there is no shelf.
    virtual int shelfAnimationStep() const;
    // The status bar goes with the bars on a phone once the cover has begun to leave (steps 6
    // and 7); before that, and always on a tablet, it stays.
    bool statusBarHidesWithBars() const;
    bool prefersStatusBarHidden() const override;
    void willResignActive();
    void onDidAppEnterForeground();
    void onDidAppEnterBackground();
    void onWillAppTerminated();
    // Saved already: the session ends here.
    void endReadingSession();
    void onDidChangeStatusBarFrame();

    // ---- Brightness ----
    // The screen's brightness now is the outside one to come back to; then the reader's.
    void saveOutSideBrightnessThenChangeToReaders();
    // Adds `delta` to the screen's brightness (a drag's step) or, from a slider, sets `value`;
    // the reader stops following the system and the result is stored in the settings.
    void updateBrightness(double delta);
    void updateBrightnessTo(double value);
    // The brightness slider's ValueChanged (the settings sheets' brightness section): the
    // screen takes the slider's value.
    void updateBrightness(platform::Slider* sender);
    // Two fingers: a vertical drag changes the brightness (up brightens) by the drag's share
    // of the view's height; a horizontal drag longer than 80 points in all opens the
    // catalogue (to the right) or the notes (to the left).
    void handleTwoFingerPanGesture(platform::PanGestureRecognizer* gesture);
    // What the two-finger drag ends in, by its translation: +1 the catalogue, -1 the notes, 0
    // nothing.
    static int twoFingerDragPanel(const QPointF& translation);
    virtual void onTapCatalogBtn() {}
    virtual void onTapNotesButton() {}

    // ---- Reading time that earns points ----
    // Starts the count while the view is in a window (asking the points manager for the
    // minutes needed when it does not know them yet).
    void startReadTimeScoreTimer();
    // Adds the running stretch to the total and stops the count.
    void endReadTimeScoreTimer();
    // On closing: stops the count and, when the total exceeds the points manager's
    // needReadTime minutes, claims the points 3 s later if the reader is still logged in.
    void getReadTimeScore();
    // Seconds counted so far, and the start of the running stretch (-1 stopped, 0 never run).
    double readTimeTotal() const { return readTimeTotal_; }
    double readTimeStart() const { return readTimeStart_; }
    // The id the points are claimed for: an imported document's server id (else its local
    // id), a store book's id.
    qint64 readTimeBookID() const;

    // ---- Settings sheets, popovers and the bottom bar (category Presentation) ----

    // The popover shown over the screen, while there is one.
    platform::PopoverPresenter* currPopover() const;
    // A different popover replaces the current one (the old one is dismissed without animation
    // when it shows); the screen owns the popover it is given. nullptr closes the current one.
    void setCurrPopover(platform::PopoverPresenter* popover);

    // The popover presenter's delegate: every dismissal is allowed; after one the popover is
    // forgotten.
    void popoverControllerDidDismissPopover(platform::PopoverPresenter* popover) override;

    // A sheet's width on a tablet and on a phone held sideways.
    static constexpr qreal kNarrowSheetWidth = 320;
    // How far above its anchor's centre a sheet points.
    static constexpr qreal kSheetAnchorRise = 20;
    // Sheets come up from the bottom on a phone whose status bar stands upright or upside down.
    static bool showsSheetsFromBottom();
    // The width of a settings sheet and of its sections: the view's where sheets come up from
    // the bottom, else kNarrowSheetWidth.
    qreal actionSheetWidth();
    // The sheet shown now (held weakly).
    ZMActionSheet* currentActionSheet() const;
    // Shows `sheet` as the current one, each section's content view actionSheetWidth() wide:
    // from the bottom of the view on a phone held upright, hiding the bars; elsewhere above
    // `fromBtn`, its arrow pointing down at a point kSheetAnchorRise above the button's centre,
    // the bars staying. Without a button to point at it comes up from the bottom there too.
    void showActionSheet(ZMActionSheet* sheet, platform::View* fromBtn);
    // Around a rotation: a slide-in panel closes and a sheet still shown goes, both without
    // animation, and the bars are framed for the new size.
    void willRotateToInterfaceOrientation(platform::Application::Orientation orientation,
                                          double duration) override;
    void didRotateFromInterfaceOrientation(platform::Application::Orientation from) override;
    // A sheet shown over a view whose size changed follows it.
    void viewDidLayoutSubviews() override;

    // ---- Gift message page and full-version prompt (category GiftMessage) ----

    // The search of the reader's bought books that finds a trial book's full version.
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;

    // Asked for when the full version of a trial book was found among the reader's books.
    static constexpr char kFullVersionBoughtTitle[] = "您已购买本书完整版";
    static constexpr char kFullVersionBoughtMessage[] = "是否前往已购图书阅读完整版？";
    static constexpr char kFullVersionCancelTitle[] = "取消";
    static constexpr char kFullVersionConfirmTitle[] = "确认";
    // The search looks at one page of this many of the reader's books.
    static constexpr qint64 kFullVersionSearchPageSize = 100;
    // Posted by the shelf once it fetched a gift's message: "book_id" (number), "message",
    // "sender".
    static constexpr char kUserHasBookGiftMessageNotification[] =
        "QVUserHasBookGiftMessageNotification";
    static constexpr char kGiftBookIDKey[] = "book_id";
    static constexpr char kGiftMessageKey[] = "message";
    static constexpr char kGiftSenderKey[] = "sender";

    // The gift page, once made.
    QVBookGiftMessageView* giftView() const;
    // The page has been shown by this screen.
    bool hasShowGiftMessage() const { return hasShowGiftMessage_; }
    // The first render found the page not due: it is not shown later (but for a fetched
    // message).
    bool missedGiftMessage() const { return missedGiftMessage_; }
    void setMissedGiftMessage(bool missed) { missedGiftMessage_ = missed; }
    // A gifted book whose page has been neither shown nor missed.
    virtual bool shouldShowGiftMessageView();
    // Shows the stored message of the book for the reader, when there is a whole one.
    void showGiftMessageView();
    // Fills the page (made once, as large as the view and following it) and lays it on top.
    void _loadAndShowGiftMessageViewWithMessage(const QString& message, const QString& sender);
    // Closes the page while it shows.
    void hideGiftMessageView();
    // The shelf's opening picture: the page (shown first when due) drawn into the rectangle,
    // moved below the status bar on a tablet; a null image without a page.
    platform::Image giftMessageViewScreenshotInRect(const QRectF& rect);
    // A freshly fetched message of this book shows at once, whatever was shown or missed.
    void onUserHasGiftMessage(const platform::Notification& notification);
    // Starts observing the shelf's fetched gift messages; once, when the view loads.
    void observeGiftMessages();

    // The search of the current render call; none for a book that is not a trial.
    PersonBuyedSearchDAO* searchDAO() const { return searchDAO_.get(); }
    // A trial book, a logged-in reader and a network: a new search of the reader's books by
    // the title replaces the one before. Main thread.
    void startFullVersionSearch();
    // Closes the reader and opens the bought-book list.
    void gotoBoughtEbooksVC();
    // Shows a dialog of a title, a message and two buttons; the second runs `confirm` while
    // the screen lives.
    void showQuestion(const char* title, const char* message, const char* cancelTitle,
                      const char* confirmTitle, void (BaseReadBookVC::*confirm)());

    // ---- Cloud progress hooks (filled by the EPUB screen) ----

    // The cloud progress fetched for the book, while its offer is pending.
    const std::shared_ptr<EBookReadProgress>& remoteReadProgress() const {
        return remoteReadProgress_;
    }
    void setRemoteReadProgress(std::shared_ptr<EBookReadProgress> progress) {
        remoteReadProgress_ = std::move(progress);
    }
    // Offers to move to the cloud position when it is worth it (remote first).
    virtual void compareLocalAndRemoteProgress(const std::shared_ptr<EBookReadProgress>& remote,
                                               const std::shared_ptr<EBookReadProgress>& local) {}
    // Moves to a stored position.
    virtual void jumpToReadProgress(const std::shared_ptr<EBookReadProgress>& progress) {}

    // The bottom bar, once the screen has set it up.
    ARAnnotatedSliderView* progressView() const;
    // The bottom bar's frame in the view: along the bottom, or just below it when hidden.
    QRectF bottomBarFrame(bool hidden);
    // The place the jump button takes the reader back to: the position before the last jump.
    // Keeps a copy of the record it is given.
    const std::shared_ptr<EBookReadProgress>& savedProgress() const { return savedProgress_; }
    void setSavedProgress(const std::shared_ptr<EBookReadProgress>& progress);
    // The jump button points back when the book's position lies after the saved one, forward
    // when before, and is off when they are equal or nothing is saved; the screen becomes its
    // target once.
    void updateJumpBtnState();
    // The jump button's tap: back (or forward) to the saved position.
    void jumpToPreviousProgress(QObject* sender);
    // A side panel is about to close: the bars go, animated.
    void onWillHideSlideVC(platform::ViewController* page) override;

    // ---- Bookmark and progress synchronisation (category Bookmarks) ----

    // A bookmark or progress synchronisation finished: after a pull of this book's progress
    // (sync type 3) the pulled and the stored positions go to compareLocalAndRemoteProgress,
    // the pulled one taken out of the synchroniser.
    virtual void onDidPullBookmarks(const platform::Notification& notification);

    static constexpr double kTwoFingerPanelDistance = 80;
    static constexpr qint64 kReadTimeClaimDelayMs = 3000;

protected:
    void setCurrentEbook(std::shared_ptr<BookModel> ebook) { currentEbook_ = std::move(ebook); }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // The settings, the book as the one read now, the position (uploaded when asked) and the
    // reading session.
    void saveReading(bool upload);
    void onServerIDReply(const std::shared_ptr<Document>& document, const QString& reply);

    std::shared_ptr<BookModel> currentEbook_;
    std::shared_ptr<ReadStatistics> statis_;
    std::atomic<bool> bookLoaded_{false};
    std::atomic<bool> failedToLoadBook_{false};
    std::atomic<bool> isSettingUpForFirstRender_{false};
    std::atomic<bool> hasFinishedSetup_{false};
    std::atomic<bool> showWithHUD_{false};
    std::atomic<bool> isBarsHidden_{false};
    // The state the bars are going to: isBarsHidden() changes only once they arrive, and a
    // change asked for while they move turns them around from there.
    bool barsTargetHidden_ = false;
    // Counts the changes of the bars, so that only the latest one's arrival settles the state.
    unsigned barsChange_ = 0;
    bool dontAutoHideBars_ = false;
    QPointer<ReaderNavigationBar> topNaviBar_;
    QPointer<BookmarkBtn> bookmarkBtn_;
    VNThemeObjList changeableObjs_;
    std::atomic<qint64> curTheme_{0};
    double readTimeTotal_ = 0;
    double readTimeStart_ = 0;
    double tmpPanPositionY_ = 0;
    std::shared_ptr<EBookReadProgress> remoteReadProgress_;

    QPointer<ZMActionSheet> currentActionSheet_;
    QPointer<platform::PopoverPresenter> currPopover_;

    // Asks whether to read the full version (the prompt of the current search).
    void showFullVersionPrompt();

    QPointer<QVBookGiftMessageView> giftView_;
    bool hasShowGiftMessage_ = false;
    bool missedGiftMessage_ = false;
    // Shared so that the screen's destructor needs no complete search type.
    std::shared_ptr<PersonBuyedSearchDAO> searchDAO_;
    // The current search has prompted already.
    bool fullVersionPrompted_ = false;

protected:
    // The screen's bottom bar, set up once by the screen.
    void setProgressView(ARAnnotatedSliderView* view);

private:
    QPointer<ARAnnotatedSliderView> progressView_;
    std::shared_ptr<EBookReadProgress> savedProgress_;
    bool jumpBtnTargetAdded_ = false;
    // The page changes of this turn of the run loop keep the bars; the request ends after it.
    bool dontAutoHideBarsEnding_ = false;

    // Observes the synchroniser's finished synchronisations (from viewDidLoad).
    void observeBookmarkSync();
};
