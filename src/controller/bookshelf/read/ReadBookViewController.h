#pragma once
// The EPUB reading screen: loading the book off the main thread and its first render (life
// cycle), the pagination scheduling (category CalcPages: the on-load queue and one background
// queue per reading style, the page labels and the pagination progress bar; the screen is the
// delegate of every pagination run), the page container's tap zones and page frame (category
// ScrewU), turns that wait for their page to be counted (category Turns), the answers to
// appearing, rotation, style, theme and memory and the key commands (category LifeCycle), and
// the reading sessions (category readstatis). The notes on the pages, their writing and
// sharing, the note card's actions and the notes panel make the category Note.

#include "controller/bookshelf/read/BaseReadBookVC.h"
#include "controller/bookshelf/read/BookPositionGotoProtocol.h"
#include "controller/bookshelf/read/EpubContentViewManager.h"
#include "controller/bookshelf/read/OpenBookDelegate.h"
#include "controller/bookshelf/read/RXAttribtedTextViewDelegate.h"
#include "epub/Chapter.h"
#include "epub/ChapterConversionBudget.h"
#include "epub/ChapterPagesInfoCalculation.h"
#include "epub/EPub.h"
#include "notes/ModifyNoteDelegate.h"
#include "notes/NoteStickPopoverDelegate.h"
#include "platform/components/ImageZoomView.h"
#include "platform/core/OperationQueue.h"
#include "platform/views/Application.h"
#include "platform/views/GestureRecognizer.h"
#include "platform/views/MenuController.h"
#include "reader-tools/ARAnnotatedSliderViewDataSource.h"
#include "reader-tools/ARAnnotatedSliderViewDelegate.h"
#include "reader-tools/MagnifyGlassDelegate.h"
#include "reader-tools/WordDictViewControllerDelegete.h"
#include "share/ShareNoteKitDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <array>
#include <atomic>
#include <functional>

#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

class BookNoteItem;
class BookStickNoteViewController;
class NoteContentModifyViewController;
class NotePageLocationInfo;
class EpubContentViewContainer;
class RXAttribtedTextView;
class RXUser;
class ReadOptionBtn;
class SSRNavigationController;
class ShareNoteKit;
class SidePanelReports;

namespace platform {
class GestureRecognizer;
class ImageView;
class Label;
class PanGestureRecognizer;
class SwipeGestureRecognizer;
class TapGestureRecognizer;
class Touch;
class View;
struct Notification;
} // namespace platform

class ReadBookViewController : public BaseReadBookVC,
                               public ChapterPagesInfoCalculationDelegate,
                               public EpubLoadDelegate,
                               public EpubContentViewManager,
                               public BookPositionGotoProtocol,
                               public ModifyNoteDelegate,
                               public ShareNoteKitDelegate,
                               public NoteStickPopoverDelegate,
                               public ARAnnotatedSliderViewDataSource,
                               public ARAnnotatedSliderViewDelegate,
                               public platform::GestureRecognizerDelegate,
                               public MagnifyGlassDelegate,
                               public WordDictViewControllerDelegete,
                               public platform::MenuResponder,
                               public RXAttribtedTextViewDelegate,
                               public platform::ImageZoomViewDelegate {
    Q_OBJECT

public:
    // What a tap on the page does, by where it lands.
    enum class TapZone { Previous, Next, Middle };
    // The tap zones: the upper band of the left two thirds and the left column turn back, the
    // right column and the lower band turn forward; the centre and every boundary line toggle
    // the bars. Strict comparisons, tried in this order.
    static TapZone tapZoneAtPoint(const QPointF& point, const QSizeF& containerSize);
    // A page view's frame in a view of these bounds: a status bar taller than 20 points (its
    // smaller side) makes the page that much taller.
    static QRectF contentViewFrameIn(const QRectF& bounds, const QRectF& statusBarFrame,
                                     bool statusBarVisible);
    // The text shown while a book fails to load.
    static const QString& loadFailedText();

    static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();
    // Character budgets of the on-load work around the reading position.
    static constexpr qint64 kOnLoadCharacterBudgetPad = 3000;
    static constexpr qint64 kOnLoadCharacterBudgetPhone = 2000;
    // At most this many operations walking back, and in all.
    static constexpr qsizetype kOnLoadMaxBackwardOperations = 4;
    static constexpr qsizetype kOnLoadMaxOperations = 7;
    // Operations at a time per background queue: one per core, at least 2; a background batch
    // holds two for each, at least 5, and starts its largest chapters first.
    static constexpr qsizetype kBackgroundBatchSize = 5;
    static constexpr int kBackgroundConcurrentOperations = 2;
    static int backgroundConcurrentOperations();
    static qsizetype backgroundBatchSize();

    using Operations = std::vector<std::shared_ptr<ChapterPagesInfoCalculation>>;
    using QueueRef = std::shared_ptr<platform::OperationQueue>;
    using QueueDict = std::map<qint64, QueueRef>;

    explicit ReadBookViewController(std::shared_ptr<EPub> epub = nullptr,
                                    QObject* parent = nullptr);
    // A screen for a book to load: reading starts, the font table is seeded and the saved
    // reader font registered; the unpacked folder is the document's or the book file's.
    explicit ReadBookViewController(std::shared_ptr<BookModel> ebook, QObject* parent = nullptr);
    static std::unique_ptr<ReadBookViewController> initWithEbook(std::shared_ptr<BookModel> ebook);
    // Cancels and drains every pagination queue, so no run calls back into a screen that is
    // gone.
    ~ReadBookViewController() override;

    // The screen as the runs hold it (weakly).
    std::weak_ptr<ChapterPagesInfoCalculationDelegate> calculationDelegate() const {
        return delegateRef_;
    }

    // ---- Life cycle ----

    const QPointer<QObject>& delegateObject() const { return delegateObject_; }
    OpenBookDelegate* delegate() const override;
    // The shelf (held weakly); it must be a QObject as well.
    void setDelegate(OpenBookDelegate* delegate) override;
    const QString& epubUnzippedPath() const { return epubUnzippedPath_; }
    bool isLoadingEpub() const { return isLoadingEpub_; }
    void setIsLoadingEpub(bool loading) { isLoadingEpub_ = loading; }
    // Parses the book once on a background queue; calls while loading or loaded do nothing.
    void startToLoad() override;
    // The first render, once; from any thread.
    void startToRender() override;
    bool takesCoverAwayAtFirstPage() override;
    void onEpubDidLoaded(EPub& epub) override;
    void onEpubDidFailToLoad(EPub& epub, const QString& error) override;
    // The first render proper: main thread, only with a loaded book.
    void didLoadEpub();
    // Opens at the saved place (the first chapter without one) and starts a session there.
    void naviToSavedProgress();
    // Stores the book's progress record for the reader; nothing before the book has loaded.
    bool saveLocalProgress() override;
    // The progress record follows the shown position.
    void updateProgressFromPosition();
    // Stops pending pagination and hides the page numbers.
    void cancelPageCalculations();
    void backToShelf() override;
    int shelfAnimationStep() const override;

    // ---- Answers to appearing, rotation, style, theme and memory (category LifeCycle) ----

    // The view's bounds when it last disappeared; empty until then.
    const QRectF& contentRect() const { return contentRect_; }
    // Lays the pages out again for the reading style now and shows the same place; from any
    // thread (the work is done on the main thread). Nothing before the book has loaded.
    void onReadStyleTypeChanged();
    // Applies the reader theme: status bar, dimming, the theme bindings on a change between
    // day and night, the page views always. From any thread.
    void didChangeReadBackgroundColor();
    // The style that theme gives the status bar: light content on a tablet (over the black
    // container) and in the night theme, else the default. Asked again whenever the status
    // bar's appearance is updated, so an update keeps the theme's style.
    platform::Application::StatusBarStyle preferredStatusBarStyle() const override;
    // Left and Right, Page Up and Page Down, and Space turn pages while the screen shows.
    void installKeyCommands();
    // Hands the book's cover from the shelf's cover cache (none when it has none) to the
    // audio-track player's now-playing display.
    void loadBookCover();
    // The key of the book's cover in the shelf's cover cache: its cover address as text.
    QString bookCoverKey() const;
    void willRotateToInterfaceOrientation(platform::Application::Orientation orientation,
                                          double duration) override;
    void didRotateFromInterfaceOrientation(platform::Application::Orientation from) override;

    // How many times the book was parsed and rendered (one each per screen).
    int parseCount() const { return parseCount_; }
    int renderCount() const { return renderCount_; }

    // ---- Reading sessions (category readstatis) ----

    std::shared_ptr<Chapter> curChapter() const;
    void startToLogStatis() override;
    void startToLogStatisOffsetInChapter(const std::shared_ptr<Chapter>& chapter,
                                         qint64 offsetInChapter);
    void saveReadStatisticToDB() override;

    // ---- Page container (category ScrewU) ----

    // Page views 0 (before), 1 (shown) and 2 (after); empty before setupTextContentViews.
    RXAttribtedTextView* pageView(int index) const;
    EpubContentViewContainer* contentContainer() const { return contentContainer_; }
    platform::View* containerView() const { return containerView_; }
    qint64 curPageIdxInChapter() const { return curPageIdxInChapter_; }
    bool isDisplayingCoverPage() const { return isDisplayingCoverPage_; }
    bool isDisplayingEndPage() const { return isDisplayingEndPage_; }
    platform::ImageView* bookCoverImgView() const { return bookCoverImgView_; }
    platform::View* endView() const { return endView_; }

    // Page views, container and observers; once, by the first render.
    void setupTextContentViews();
    // Builds the container of the hub's turn mode; with `modeChanged`, shows the same place.
    void setupContentContainer(bool modeChanged);
    QRectF cvm_contentViewFrame();
    void scrollToCoverPage();
    void scrollToReadEndPage();
    void didGoToNextPage() override;
    void didGoToPreviousPage() override;
    platform::View* currentContentView() override;
    // Fills the neighbour on side +1 or -1.
    void renderPage(int side);
    platform::View* preLoadPageView(int side);
    // The neighbour on that side does not hold the page that comes next that way.
    bool neighbourIsStale(int side) const;
    // Fills both neighbours again (after pagination has made more pages known).
    void refillNeighbours();
    void loadContentsAndMarksOfTextView(RXAttribtedTextView* view,
                                        const std::shared_ptr<Chapter>& chapter, qint64 pageIdx,
                                        int pageOffset);
    void removeReadEndView();
    void removeBookCoverPageView();
    void renderErrPage(RXAttribtedTextView* view);
    void tapPressedAtLeft(bool animated);
    // Returns whether the last page was shown before the move.
    bool tapPressedAtRight(bool animated);
    // A turn whose page is still being counted waits for the count (one turn at most; a
    // later one replaces it, a jump drops it). 0 when none waits, else its side.
    int pendingTurn() const { return pendingTurn_.side; }
    void handleContentTapGesture(platform::TapGestureRecognizer* recognizer);
    void handleContentSwipeGesture(platform::SwipeGestureRecognizer* recognizer);
    // Called each time a new page has become the displayed page.
    virtual void didChangedPage();
    // What a page change does beside the position: the container back in place on a phone,
    // the paging animation gone once the cover has left, and the styled text of the next two
    // chapters built ahead on a background queue.
    void afterPageChange();
    bool isAtBeginOfContent() const;
    bool isAtBeginOfAllKindPageViews() const;
    bool isLastPageOfBook() const;
    // ---- Read-aloud's view of the page ----
    // The plain text of the page shown, and of the page after it ("" when none is there).
    QString getCurrentPageText() const;
    QString getNextPageText() const;
    // Lights characters `location` .. `location + length` (clipped to the page) of the page
    // shown in read-aloud's style, in place of an earlier light on that page.
    void addReadingTextBackgroundColor(qint64 location, qint64 length);
    // Clears the selection and read-aloud's light on the three page views.
    void clearAllTextBackgroundColor();
    void updateTextViewsTheme();
    void relayoutBookContentViews();
    void resetBookName(const QString& name);
    void setHighlightWord(const QString& word);

    // ---- The EPUB screen's part of the top bar ----

    // The base's bar plus the search and audio buttons.
    void setupTopNaviBarItems() override;
    // Without audio tracks of its own, the audio button reads the book aloud (first render).
    void setupReadAloudButton();
    // Opens the search panel (category Content).
    virtual void onTapSearchBtn();

    // ---- Page bookmarks (category Bookmarks) ----

    // Reads the chapter's bookmarks of this book and reader from the database, once.
    void loadChapterBookmarks(const std::shared_ptr<Chapter>& chapter);
    // Whether a bookmark of the current chapter lies on the page shown.
    bool currentPageHasBookmark();
    // Stores a bookmark at the start of the page shown and hangs the ribbon on the page.
    void addBookmarkToCurrentPage() override;
    // Drops the page's bookmarks and its ribbon; the button is unmarked in every case.
    void removeBookmarkFromCurrentPage() override;
    // Gives each loaded page view the ribbon exactly when its range holds a bookmark.
    void refreshPageViewsBookmark();
    // The bookmark list deleted bookmarks: every list is read again, and the ribbons and the
    // button follow.
    void onBookmarksDeleted() override;

    // ---- Jumps the lists over the screen ask for ----

    void jumpToBookPositionWithChapterIdx(qint64 chapterIdx, qint64 offsetInChapter) override;
    void jumpToBookPositionWithChapterRef(const QString& chapterRef, qint64 paraIdx,
                                          qint64 offsetInPara) override;

    // ---- Gift page and the end of a trial (category Gift) ----

    static constexpr char kTrialEndedTitle[] = "试读已结束";
    static constexpr char kTrialEndedMessage[] = "试读已结束,请购买完整版以继续阅读";
    static constexpr char kTrialEndedCancelTitle[] = "取消";
    static constexpr char kTrialEndedBuyTitle[] = "购买完整版";
    // The base's rule, and only while the book is at its beginning: no progress, or chapter 0
    // at offset 0.
    bool shouldShowGiftMessageView() override;
    // A catalogue entry past a trial's chapters: offers to buy the full book.
    void gotoLockedPosition() override;
    bool answersGotoLockedPosition() const override { return true; }

    // ---- Notes on the pages (category Note) ----

    using RXUsers = std::vector<std::shared_ptr<RXUser>>;
    // The skin of other readers' notes on the pages.
    static constexpr qint32 kOtherReadersSkin = 1;

    // Once the book has loaded and its first page shows: observes the note events, loads the
    // reader's notes and, as the reader chose for this book, the imported authors' notes or
    // the list of everyone's authors; starts the book's note sync (fetching first).
    void registerNoteNotificationsAndLoadNotes();
    // One author's notes of the book from the database into the chapters, replacing that
    // author's; nothing while nobody is logged in.
    void readerNote_loadLocalNotes(const QString& authorUID);
    // Another author's notes out of every chapter; the reader's own are never unloaded.
    void readerNote_unloadLocalNotes(const QString& authorUID);
    // Asks who wrote public notes in the book (once, with network and a logged-in reader).
    void readerNote_fetchOnlineNoteAuthors();
    void readerNote_didGetOnlineNoteAuthors(const RXUsers& authors);
    // Asks for the public notes of one chapter; an answer without notes leaves it unmarked.
    void fetchChapterOnlineNotes(const QString& chapterItemRef);
    // Files received public notes by author into the chapter, each author replaced whole.
    void readerNote_loadOnlineNotesWithChapterItemRef(const QString& chapterItemRef,
                                                      const Chapter::Notes& notes);
    void readerNote_onDidViewOnlineNotesTypeChanged(const platform::Notification& notification);
    void readerNote_onDidSyncEbookNotes(const platform::Notification& notification);
    void readerNote_didAddImportNotes(const platform::Notification& notification);
    void readerNote_didRemoveImportNotes(const platform::Notification& notification);
    // The page change's part: the current chapter's public notes when everyone's notes are
    // shown, the authors are known and the chapter has not brought notes yet.
    void fetchCurrentChapterOnlineNotesIfNeeded();

    bool viewOnlineNotes() const { return viewOnlineNotes_; }
    bool hasFetchedNoteAuthors() const { return hasFetchedNoteAuthors_; }
    const RXUsers& allNoteAuthors() const { return allNoteAuthors_; }
    // Chapter idref -> the number of public notes received; none after everyone's notes were
    // switched off.
    const std::optional<std::map<QString, qint64>>& loadedOnlineNoteChapterItemRefs() const {
        return loadedOnlineNoteChapterItemRefs_;
    }

    // Hides the note card and, for the current chapter (an index not below 0), draws the notes
    // of the pages again.
    void setNeedsDisplayNotes(qint64 chapterID);
    void setNeedsDisplayNotesAll();

    // ---- Writing and sharing notes (category Note) ----

    // Whether the reader may write notes (logged in); otherwise says so and asks for a login.
    bool allowAddNote();
    // A new private note of the open book and reader, not saved.
    std::shared_ptr<BookNoteItem> generateNote(QObject* sender = nullptr);
    // Adds a highlight: merged and saved, drawn, and pushed when it ended up public.
    void willAddQuote(QObject* sender, const std::shared_ptr<BookNoteItem>& bookNote);
    // Merges the note into its chapter's own notes and stores the result, the replaced notes
    // deleted with it in one change. The note as stored, or the given one when nothing was
    // stored (the chapter cannot place it, or the database refused the change).
    std::shared_ptr<BookNoteItem>
    readerNote_mergeNoteItem(const std::shared_ptr<BookNoteItem>& note);
    // The editor's save: the replaced notes deleted and the note stored, in one change.
    void readerNote_saveMergedNote(const std::shared_ptr<BookNoteItem>& note,
                                   const Chapter::Notes& notesToDel);
    // Stores the note with its chapter title and the time now; true when stored.
    bool readerNote_saveNoteToDatabase(const std::shared_ptr<BookNoteItem>& note);
    // Appends the note to its chapter's own notes and stores it.
    bool readerNote_saveNoteToLocalListAndDatabase(const std::shared_ptr<BookNoteItem>& note);
    // Opens the note editor for the note (and the notes it would replace when saved).
    void showAddNewNoteModifyPopup(const std::shared_ptr<BookNoteItem>& note,
                                   const Chapter::Notes& mergeNotesToDel);
    // A note was deleted, shared or made public or private elsewhere on the screen.
    void didChangeNote(const std::shared_ptr<BookNoteItem>& note, bool deleted);
    // Shares the note on a channel (ShareNoteKit's channel values).
    void shareNoteToThirdParty(qint64 channel, const std::shared_ptr<BookNoteItem>& note);
    // The sharing job in progress; none when none runs.
    const std::shared_ptr<ShareNoteKit>& shareNoteKit() const { return shareNoteKit_; }
    // The editor that the screen opened last, while it lives.
    NoteContentModifyViewController* noteEditor() const;

    // The note editor's delegate.
    void didCancelAddNewNote(const std::shared_ptr<BookNoteItem>& note) override;
    void willSaveModificationNote(const std::shared_ptr<BookNoteItem>& note,
                                  const BookNoteItems& notesToDel) override;
    qint64 bookIDWithNoteToMention(const std::shared_ptr<BookNoteItem>& note) override;

    // The sharing job's delegate. The quoted passage runs from the note's start to its end
    // (the end is one past its last character).
    std::optional<platform::AttributedString>
    digestAttriStr(const std::shared_ptr<BookNoteItem>& note) override;
    void didShareNote(ShareNoteKit* kit) override;
    void cancelShareNote(ShareNoteKit* kit, qint64 thirdPartyType) override;

    // ---- The note card's actions (category Note) ----

    // The card shown over the page, while it shows.
    BookStickNoteViewController* noteCard() const;
    void setNoteCard(BookStickNoteViewController* card);
    void hideNoteCard();
    std::shared_ptr<RXUser> userForPoppedNote(const std::shared_ptr<BookNoteItem>& note) override;
    bool deletePoppedNote(const std::shared_ptr<BookNoteItem>& note) override;
    bool changePoppedNotePublicProperty(const std::shared_ptr<BookNoteItem>& note) override;
    bool editPoppedNote(const std::shared_ptr<BookNoteItem>& note) override;
    bool viewPoppedNoteAsTweet(const std::shared_ptr<BookNoteItem>& note) override;
    // Deletes one of the reader's notes from its chapter and the database and reports it.
    void deleteNote(const std::shared_ptr<BookNoteItem>& note);

    // ---- The notes panel (category Note) ----

    // Opens the notes panel on the right ("社区笔记" and "我的笔记"), built once and kept.
    void onTapNotesButton() override;
    // The own-note list deleted notes of these chapters: their notes are read again.
    void reloadNotesOfChapters(const QSet<QString>& chapterItemRefs);
    // The notes panel once built.
    SSRNavigationController* notesPanel() const;
    bool sideVCOpened() const { return sideVCOpened_; }

    // ---- Settings sheets and the font banner (category Settings) ----

    // The texts of the sheets' buttons and the usage label of the settings button.
    static constexpr char kAdvancedSettingsTitle[] = "高级阅读设置";
    static constexpr char kCustomColorsTitle[] = "自定义颜色";
    static constexpr char kSettingsTapLabel[] = "图书阅读_设置_PV";
    // The font banner's height across the bottom of the view: phone, tablet.
    static constexpr qreal kFontBannerPhoneHeight = 44;
    static constexpr qreal kFontBannerPadHeight = 48;

    // The bottom bar's settings button: the follow-up sheets point at it on a tablet and on a
    // phone held sideways. Held weakly; the bar sets it when it makes the button.
    platform::View* settingsBtn() const;
    void setSettingsBtn(platform::View* btn);
    // The settings sheet: brightness, font size and themes, and the advanced settings button.
    // It opens from `sender` (the settings button when none is given).
    void onTapReadSettingsBtn(platform::Control* sender = nullptr);
    // The style section's layout and more-colours buttons and the more-colours sheet's
    // custom-colours button: each dismisses the sheet it comes from and opens its own.
    void onTapAdjustLayout(platform::Control* sender = nullptr);
    void onTapMoreColors(platform::Control* sender = nullptr);
    void ontapCustomColors(QObject* sender = nullptr);
    // The advanced settings, presented as a form sheet in the app's navigation controller.
    void showMoreSettings();
    // The settings sheet has closed: the brightness guide, once, when the reader changed the
    // brightness while it was open.
    void actionSheetDidDismiss(ZMActionSheet* sheet) override;
    // The reader brightness when the settings sheet last opened.
    double preBrightness() const { return preBrightness_; }
    // Listens for the fonts a book asks for and the device lacks (once; nothing when the
    // reader chose never to be reminded).
    void observeFontFallback();
    // A font the book asked for is missing: when a download may be proposed, the banner across
    // the bottom of the view offers the font (hidden while the book is read aloud).
    void onFontFallback(const platform::Notification& notification);
    // The banner: after the network checks, closes it, opens the advanced settings and starts
    // the downloads of the fonts it offers.
    void onTapDownloadFonts(platform::Control* sender = nullptr);

    // ---- Bottom bar, page slider and side panels (category ProgressBar) ----

    // The slider's data source and delegate.
    quint64 numberOfPages(ARAnnotatedSliderView* view) override;
    bool hasCoverPage(ARAnnotatedSliderView* view) override;
    std::optional<QString> annotationForPageIdxInPageScrubblerView(ARAnnotatedSliderView* view,
                                                                   qint64 pageIndex) override;
    void pageScrubberViewDidSelectPageAtIndex(ARAnnotatedSliderView* view,
                                              qint64 position) override;

    // The bubble's line at the end page of a store book (the end page shows related books).
    static constexpr char kRelatedBooksText[] = "相关图书推荐";
    // The settings button's title.
    static constexpr char kSettingsBtnTitle[] = "设置";
    // Builds the bottom bar once (first render): the catalogue, settings and notes buttons, the
    // night-mode button and the page slider answering to the screen, just below the view and
    // above the top bar. The side panel container reports its panels to the screen from then.
    void setupReadProgressView();
    // Opens the catalogue and bookmarks panel from the left, built once and kept; before the
    // book has loaded only the usage event is sent.
    void onTapCatalogBtn() override;
    // The catalogue panel once built.
    SSRNavigationController* cataloguePanel() const;
    // A panel is about to show: popovers go and the page and both bars ignore touches.
    void onWillRevealSlideVC(platform::ViewController* page) override;
    // A panel has closed: the first close of the catalogue or the notes shows its guide once,
    // and the page and both bars take touches again.
    void onDidHideSlideVC(platform::ViewController* page) override;
    // A panel is about to close: the bars go, and a dictionary popup that a panel covered comes
    // back.
    void onWillHideSlideVC(platform::ViewController* page) override;
    // The pull-down begins only downward and more down than across; anything else begins.
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer) override;
    // Nothing while a slide-in panel shows; a pan only over page content, the screen's view or
    // the page area while it takes touches (the page area takes touches again whenever a pan
    // is refused).
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer* recognizer,
                                             platform::Touch* touch) override;
    // Whether a pull-down moving at this velocity may begin.
    static bool pullDownMayBegin(const QPointF& velocity);

    // ---- Reading position and jumps (category Progress) ----

    // A tapped link's target: a store search, a place in the book or a web page.
    void jumpToNormalURL(const QUrl& url);

    // Shown when a jump names no place of the book.
    static constexpr char kCannotJumpText[] = "无法跳转到该位置";
    // The offer to move to the cloud position: its title key, its message keys (with and
    // without a page number) and its buttons' keys.
    static constexpr char kCloudProgressTitleKey[] = "Continue Reading";
    static constexpr char kCloudProgressWithPageKey[] = "是否同步到云端阅读进度:%@ 第%d页 %@";
    static constexpr char kCloudProgressFormat[] = "是否同步到云端阅读进度:%@ %@";
    static constexpr char kCloudProgressConfirmKey[] = "确定";
    static constexpr char kCloudProgressCancelKey[] = "取消";
    // The cloud offer's date: month and day in Chinese, after a blank.
    static constexpr char kCloudDatePattern[] = " MM月 d日 HH:mm";
    static constexpr char kCloudDateLocale[] = "zh_CN";
    // The link text that opens the store's search for the book name after its last "=".
    static constexpr char kStoreSearchLinkPrefix[] = "rx:search/books.json";
    // How long a move to a stored position waits for the panels to go, in milliseconds.
    static constexpr qint64 kJumpToReadProgressDelayMs = 250;

    // Offers to move to the cloud position unless the local one is more than a second newer,
    // either record or the page shown is already there, or the reader has read past it since
    // the last local save. A record of the old whole-book form is converted off the main
    // thread first, then compared again.
    void compareLocalAndRemoteProgress(const std::shared_ptr<EBookReadProgress>& remote,
                                       const std::shared_ptr<EBookReadProgress>& local) override;
    // Moves to the record's place a moment after the panels and presented screens are gone;
    // the pending cloud record is cleared once used.
    void jumpToReadProgress(const std::shared_ptr<EBookReadProgress>& progress) override;
    // Converts a bookmark of the old whole-book form in place, then jumps to it.
    void jumpToBookPositionWithOldBookMark(const std::shared_ptr<ReadBookmark>& bookmark) override;
    // A chapter file of the book with an anchor (an audio track's place); on the next turn.
    void jumpToBookPositionWithInnerURL(const QUrl& url);
    // The chapter a URL into the book names, by its path below the package folder; none for
    // a URL without a path or outside the book's folder.
    std::shared_ptr<Chapter> chapterWithBookURL(const QUrl& url) const;
    // Whether the URL leads into the book: an anchor alone, or a path that lies inside the
    // book's folder once resolved ("..", links), the folder taken as a whole directory.
    bool isBookLocalURL(const QUrl& url) const;

    // ---- Text selection and the selection menu (category Selection) ----

    // A selection with handles is active.
    bool isSelecting() const { return isSelecting_; }
    // Ends any selection: the page views' selections, the handles, the menu and the loupe.
    void deselectAll();
    // Places the handles and shows the selection menu a moment later.
    void showTextSelectionBtns();
    // The selected text of the three page views, trimmed.
    QString selectedText() const;
    void hidePopupMemuAndClearCurrentNote();
    // The edit menu's items: the selection menu's and the note menus'.
    bool canPerformAction(const QString& action, QObject* sender) override;
    void performAction(const QString& action, QObject* sender) override;

    // The selection menu's titles, in the menu's order, and the message for a selection that
    // runs over two chapters.
    static constexpr char kMarkAsNoteTitle[] = " 笔记 ";
    static constexpr char kMarkAsQuoteTitle[] = " 划线 ";
    static constexpr char kMarkAsQuoteAndShareTitle[] = " 分享 ";
    static constexpr char kCopySelectionTitle[] = " 复制 ";
    static constexpr char kLookupTitle[] = " 词典百科 ";
    static constexpr char kOverspanChaptersError[] = "Err - cannot mark note overspan chapters!!!!";
    // The edit menu's actions the screen performs: the selection menu's and the note menus'.
    static constexpr char kCopySelectionAction[] = "copySelection:";
    static constexpr char kMarkAsNoteAction[] = "markAsNote:";
    static constexpr char kModifyNoteContentAction[] = "modifyNoteContent:";
    static constexpr char kDeleteNoteAction[] = "deleteNote:";
    static constexpr char kMarkAsQuoteAction[] = "markAsQuote:";
    static constexpr char kMarkAsQuoteAndShareAction[] = "markAsQuoteAndShare:";
    static constexpr char kMarkNotePublicAction[] = "markNotePublic:";
    static constexpr char kCopyNoteQuoteAction[] = "copyNoteQuote:";
    static constexpr char kChooseShareChannelAction[] = "chooseShareChannel:";
    static constexpr char kShareNoteToSinaAction[] = "shareNoteToSina:";
    static constexpr char kShareNoteToWXCircleAction[] = "shareNoteToWXCircle:";
    static constexpr char kShareNoteToWXAction[] = "shareNoteToWX:";
    static constexpr char kLookupAction[] = "lookup:";
    // A press that moves farther than this (in either axis) draws a highlight instead of
    // selecting.
    static constexpr qreal kHighlightDistance = 16;
    // The menu follows new handles after 0.2 s and a released handle after 0.5 s; a shared
    // highlight offers its channels after 0.3 s.
    static constexpr qint64 kMenuAfterHandlesMs = 200;
    static constexpr qint64 kMenuAfterHandleDragMs = 500;
    static constexpr qint64 kShareOfferDelayMs = 300;

    // What the current long press does: nothing decided yet, a highlight drawn by the finger,
    // or a selection with handles.
    enum SelectType : qint64 { SelectNone = 0, SelectHighlight = 1, SelectWithHandles = 2 };
    qint64 selectType() const { return selectType_; }
    // Where the long press began, in page view 1; (0, 0) once it has ended.
    QPointF lastLongPressedPos() const { return lastLongPressedPos_; }
    bool isMovingSelectStartBtn() const { return isMovingSelectStartBtn_; }
    bool isMovingSelectEndBtn() const { return isMovingSelectEndBtn_; }
    // The selection starts on the shown page and ends on the next one (page view 2).
    bool isSelectingOverPrev() const { return isSelectingOverPrev_; }
    // The selection starts on the page before (page view 0) and ends on the shown one.
    bool isSelectingOverNext() const { return isSelectingOverNext_; }
    // A turn made for the selection is running: handle drags wait for it.
    bool isScrollingInTextSelect() const { return isScrollingInTextSelect_; }
    // Shows the same place again once page counts have come in (the page views are filled
    // anew): a selection shown there, over one page or two, stays as it was.
    void showPlaceWithNewPageCounts();
    // The start (0) and the end (1) handle; made once with the page views.
    class TextSelectionEndBtn* selectionBtn(int index) const;

    // The container's long press: a selection where the finger rests, a highlight where it
    // moves.
    void handleContentLongPressGesture(platform::GestureRecognizer* recognizer);
    bool isLongPressedInSelectionBtns(platform::GestureRecognizer* recognizer);
    void longPressedWhenIsSelecting(platform::GestureRecognizer* recognizer);
    // Every touch event of either handle.
    void onSelectionBtnDrag(TextSelectionEndBtn* handle, platform::Event* event);
    // Moves the handle's end of the selection to a point of page view 1; in the side margins
    // the selection grows onto the neighbour page or follows it there.
    void onSelectionBtnDrag(TextSelectionEndBtn* handle, const QPointF& location);
    void onLongPressedWithHighlight(const QPointF& point);
    // Whether the selection may grow onto page view 0 / page view 2: one neighbour at most, of
    // the same chapter, without a full-screen picture.
    bool canSelectOverPrev() const;
    bool canSelectOverNext() const;
    // Shows the edit menu at a rectangle of page view 1.
    void showPopupMemu(const QRectF& rect);
    // The selection menu's actions.
    void markAsNote(QObject* sender);
    void markAsQuote(QObject* sender);
    void markAsQuoteAndShare(QObject* sender);
    void copySelection(QObject* sender);
    // Makes the note of the selection: opens the editor for it, or stores it as a highlight
    // and, when asked, offers its share channels a moment later.
    void addAllSelectionToNote(bool openEditor, bool andShowShareMenus);
    bool shouldAutoHideMagnifyGlass(MagnifyGlassManager* manager) override;
    void onSharedMenuControllerDidShow(const platform::Notification& notification);
    void onSharedMenuControllerDidHide(const platform::Notification& notification);
    // The screen takes the edit menu: its view gets an invisible first responder whose chain
    // leads to the screen.
    bool canBecomeFirstResponder() const { return true; }
    bool becomeFirstResponder();
    // The handles, the loupe's delegate and the menu observers (once), and the long press of
    // the container now.
    void setupTextSelection();

    // ---- Dictionary look-up from a selection (category Lookup) ----

    // Opens the dictionary popup for the word over the rectangle.
    void showCurrPopoverWithFrameToShow(const QRectF& frame, const QString& queryWord);

    // The selection menu's dictionary item: the popup for the selected text over it.
    void lookup(QObject* sender);
    // The popup's requests: a web dictionary page, and the dictionary download screen.
    void jumpToWebPageWithBaseUrl(const QString& url) override;
    void needStartDownload(bool start) override;
    // The popup shows again this long after the screen reappears.
    static constexpr qint64 kLookupReopenDelayMs = 100;

    // ---- Note menu, note card and sharing (category NoteMenu) ----

    // The note the note menu and the share channel menu act on.
    const std::shared_ptr<BookNoteItem>& currentOpNote() const { return currentOpNote_; }
    void setCurrentOpNote(std::shared_ptr<BookNoteItem> note) { currentOpNote_ = std::move(note); }
    // The note menu for a note of the reader's at a rectangle of page view 1.
    void showNoteActionsMenu(const std::shared_ptr<BookNoteItem>& note, const QRectF& rect);
    // The note card for a place.
    void showNoteStickPopover(const std::shared_ptr<NotePageLocationInfo>& info);
    // Closes the note card when it shows.
    void hideNoteStickPopover();
    // The menus' actions on currentOpNote.
    void modifyNoteContent(QObject* sender);
    void chooseShareChannel(QObject* sender);
    void copyNoteQuote(QObject* sender);
    void deleteNote(QObject* sender);
    void markNotePublic(QObject* sender);
    void shareNoteToSina(QObject* sender);
    void shareNoteToWX(QObject* sender);
    void shareNoteToWXCircle(QObject* sender);
    // A page's note tip button: the card for its place.
    void onNoteTipBtnPressed(platform::Button* button) override;

    // The wait before the community share of a note made public is announced.
    static constexpr qint64 kSharedToCommunityDelayMs = 800;
    // The popover of the note card; it stays held after a dismissal until the next card.
    platform::PopoverPresenter* noteStickPopover() const { return noteStickPopover_; }

    // ---- Links, footnotes, attachments, audio, end page and search (category Content) ----

    // Smallest touch areas: a link, a footnote, and the button around a linked picture.
    static constexpr qreal kLinkMinimumHitSide = 25;
    static constexpr qreal kFootnoteMinimumHitSide = 44;
    static constexpr qreal kLinkedImageMinimumSide = 44;
    // The picture of a footnote icon without a source of its own.
    static constexpr char kFootnoteIconImageName[] = "icon_note.png";
    // The picture share sheet.
    static constexpr char kShareImageTitle[] = "分享图片";
    static constexpr char kShareImageCancelTitle[] = "取消";
    static constexpr char kShareToSinaTitle[] = "新浪微博";
    static constexpr char kShareToWXTimelineTitle[] = "微信朋友圈";
    static constexpr char kShareToWXSessionTitle[] = "微信好友";
    static constexpr char kSinaImageTextFormat[] = "分享来自《%1》的图片 @Quiva阅读";
    static constexpr char kWXImageTitleFormat[] = "Quiva阅读《%1》";
    // A shared picture earns no points.
    static constexpr int kImageShareType = 3;
    static constexpr qint64 kWXTimelineChannel = 4;
    static constexpr qint64 kWXSessionChannel = 5;
    static constexpr int kWXTimelineScene = 1;
    static constexpr int kWXSessionScene = 0;
    static constexpr double kWXThumbQuality = 0.9;
    // How long the searched word stays highlighted after the result navigator leaves.
    static constexpr qint64 kSearchHighlightClearDelayMs = 250;

    // A picture message to the messaging client.
    struct WXImageMessage {
        QString title;
        QByteArray imageData;
        QByteArray thumbData;
        int scene = kWXSessionScene;
    };

    // The page views' link, footnote and attachment views.
    unsigned answeredCalls() const override;
    platform::View* attributedTextContentViewViewForLink(KXAttributedTextContentView* view,
                                                         const QUrl& url, const QString& identifier,
                                                         const QRectF& frame) override;
    platform::View* attributedTextContentViewViewForFootnote(KXAttributedTextContentView* view,
                                                             const QUrl& url,
                                                             const QString& identifier,
                                                             const QRectF& frame) override;
    platform::View*
    attributedTextContentViewViewForAttachment(KXAttributedTextContentView* view,
                                               const std::shared_ptr<KXTextAttachment>& attachment,
                                               const QRectF& frame) override;

    // A link lights up (all its pieces) while it runs, until the next turn of the main queue.
    void onLinkBtnTapped(platform::TapGestureRecognizer* recognizer);
    // An audio control plays or stops its track; an ordinary link goes to jumpToNormalURL.
    void linkPushed(class KXLinkButton* button);
    void onFootnoteLinkBtnTapped(platform::TapGestureRecognizer* recognizer);
    // Shows the footnote the link's fragment names in the chapter shown, in a popover.
    void onFootnoteLinkBtnTouchUpInside(class KXLinkButton* button);

    // The zoom view of the pictures in the pages, made on first use.
    platform::ImageZoomView* imageZoomView();
    // The picture's delegate calls of the zoom view.
    platform::Image imageZoomViewImageForView(platform::ImageZoomView* zoomView,
                                              platform::ImageView* view) override;
    std::optional<QRectF> imageZoomViewFinalFrameForView(platform::ImageZoomView* zoomView,
                                                         platform::ImageView* view) override;
    platform::ViewController*
    imageZoomViewParentViewController(platform::ImageZoomView* zoomView) override;
    QUrl imageZoomViewMediaURLForView(platform::ImageZoomView* zoomView,
                                      platform::ImageView* view) override;
    void imageZoomViewWillShow(platform::ImageZoomView* zoomView,
                               platform::ImageView* view) override;
    void imageZoomViewSaveImage(platform::ImageZoomView* zoomView,
                                const platform::Image& image) override;
    // The share sheet: the microblog, and the messaging client's two when it is installed.
    void imageZoomViewShareImage(platform::ImageZoomView* zoomView,
                                 const platform::Image& image) override;
    // The share sheet (a platform::BlockActionSheet) last shown, while it shows.
    platform::View* imageShareSheet() const;
    void shareImageToSina(const platform::Image& image);
    // Sends the picture to the messaging client: channel 4 its moments, 5 a chat.
    void shareToWx(const platform::Image& image, qint64 channel);
    // The message shareToWx sends; none for another channel.
    std::optional<WXImageMessage> wxImageMessage(const platform::Image& image,
                                                 qint64 channel) const;

    // The end screen (the base's), made on first access; it goes with its presentation.
    class ReadBookEndVC* readEndVC();
    // The page standing for the end of the book: blank in the theme's background.
    platform::View* bookEndView(platform::View* pageView, qint64 ebookEntityID);
    // The end page came into view: position and reading session saved, the end screen shown.
    void onEndViewDidShow(EpubContentViewContainer* container, platform::View* endView);
    // Shows the end screen over the last page, unless one shows or another screen covers
    // the reader.
    void showReadBookEndVC();

    // Binds the audio-track player to the book; with tracks, the audio button lists them.
    void setupAudioTrack();
    // The audio-track list as a form sheet, once the book has loaded.
    void onTapAudioControlBtn();

    // The search panel, made on first use and kept with its results.
    class SearchInEpubVC* searchVC() const;
    // What the search panel asks of the screen.
    void revealSearchVC(class SearchInEpubVC* searchVC);
    void currentDisplayingRange(platform::TextRange& range, qint64& chapter);
    void gotoChapterIdx(qint64 chapterIdx, qint64 offset, const QString& wordToHighlight);
    void searchResultNavigatorWillBeRemoved();

    // ---- Page bookmarks by pulling the page down (category Bookmarks) ----

    // The pull-down recogniser, once made.
    platform::PanGestureRecognizer* panGesture() const;

    // Makes the prompt strip behind the page and the pull-down recogniser, once each.
    void setupPullToBookMarkViewAndGesture();
    // The pull-down: the page follows the finger, the strip and the ribbon come in, and a
    // release far enough adds the page's bookmark, or removes the one it has.
    void readerProgress_handlePanGesture(platform::PanGestureRecognizer* gesture);
    // The strip uncovered above the page while it is pulled down.
    class BookmarkView* pullBookmarkView() const;
    // The ribbon at the top right while a pull is under way.
    platform::ImageView* tmpBookmarkView() const;
    // Whether the page had a bookmark when the current pull began.
    bool hasBookmarkAtCurrentPage() const { return hasBookmarkAtCurrentPage_; }
    // After the base's part: the bookmark lists are read again, and the ribbons and the button
    // follow the database.
    void onDidPullBookmarks(const platform::Notification& notification) override;

    // ---- Screen state the scheduling reads ----

    std::shared_ptr<EPub> epub() const;
    void setEpub(std::shared_ptr<EPub> epub);
    qint64 curChapterID() const { return curChapterID_; }
    void setCurChapterID(qint64 chapterID) { curChapterID_ = chapterID; }
    qint64 curOffsetInChapter() const { return curOffsetInChapter_; }
    void setCurOffsetInChapter(qint64 offset) { curOffsetInChapter_ = offset; }
    bool isDisplayingErr() const { return isDisplayingErr_; }
    void setIsDisplayingErr(bool displayingErr) { isDisplayingErr_ = displayingErr; }
    qint64 ebookID() const;

    // The page view whose bounds are the page rectangle. Its bounds are taken on the main
    // thread (setCurrentContentView, updatePageRect) for the runs to read from theirs.
    platform::View* currentContentView() const { return currentContentView_; }
    void setCurrentContentView(platform::View* view);
    void updatePageRect();

    // The labels of the three page views.
    const std::vector<QPointer<platform::Label>>& pageLbls() const { return pageLbls_; }
    void setPageLbls(std::vector<QPointer<platform::Label>> labels) {
        pageLbls_ = std::move(labels);
    }
    // The sum of the stored page counts of the book in the style.
    qint64 numberOfPages(qint64 readStyle) const;
    // The current chapter's first page number plus the page index in the chapter.
    qint64 displayedPageInBook();
    qint64 totalPageCount() const { return totalPageCount_; }
    void setTotalPageCount(qint64 total);
    // Sets the text of the label at the index, when it is there.
    void setPageLblText(size_t index, const QString& text);
    bool arePageLblsHidden() const { return pageLblsHidden_; }
    void hidePageLbls();
    void showPageLbls();
    void updateCurrentDisplayPageIdxInProgressView();
    // Jumps to a chapter position: cancels the on-load queue and, when the pages around it
    // are not known, paginates them there (waiting when asked).
    void scrollToPosition(qint64 chapterID, qint64 offsetInChapter, bool waitAllViewsReady);

    // ---- Pagination scheduling (category CalcPages) ----

    std::shared_ptr<platform::OperationQueue> onLoadCalcQueue();
    QueueDict queueDict() const;
    void setQueueDict(QueueDict queues);

    QRectF pageRect() override;
    bool isChapterReady(qint64 chapterID, qint64 offsetInChapter, qint32 prePageCount,
                        qint32 postPageCount);
    Operations getPagebreakCalOperations(qint64 chapterID, qint64 offsetInChapter,
                                         qint64 withPrePage, qint64 andAfterPage);
    void addOnLoadCaculationsIfNeeded();
    void continueWithRemainChapter();
    bool continueWithRemainChapterWithReadType(qint64 readStyle);
    Operations unCalculatedChaptersWithType(qint64 readStyle);
    void cancelSerialBackgroundQueue();
    void
    onLoadOperationFinished(const std::shared_ptr<ChapterPagesInfoCalculation>& operation) override;
    void onSerialCalculationFinished(
        const std::shared_ptr<ChapterPagesInfoCalculation>& operation) override;
    ChapterConversionBudget* conversionBudget() override { return &conversionBudget_; }
    // A long chapter's first page laid out from the first part of its text (pagination
    // thread): shown on the main thread while the screen still waits for that very page.
    void onFirstPageReady(const std::shared_ptr<ChapterPagesInfoCalculation>& operation,
                          const std::shared_ptr<const platform::AttributedString>& part,
                          platform::TextRange page) override;
    // Whether the screen waits for the count of a long chapter's first page, which it opened
    // or jumped to without waiting (the page may show already, from the first part).
    bool awaitsFirstPage() const { return awaitedFirstPage_.has_value(); }
    void didAllChaptersHavePageCount(QObject* sender);
    void setCalcProgressViewShow(bool show);
    qint64 calculateEntireBookPageOffset(qint64 readStyle);
    void calculatePageOffsetFromChapterIdx(qint64 chapterID, qint64 readStyle);
    void cp_relayoutScrollView();
    void onTapClearCacheButton(QObject* sender);

    // ---- The shelf's cover at the first page (ReadBookViewController+FirstPage) ----
    // How long the shelf's cover waits for the first page's text at most, in milliseconds.
    static constexpr qint64 kFirstPageDrawWaitMs = 500;
    // The first page has become the shown page under the shelf's opened cover: the cover goes
    // once the page's text is drawn, so the screen never shows an empty page under its bars.
    void slideCoverOnceShownPageDrawn();
    // Whether the shelf's cover waits for the shown page to be drawn.
    bool coverWaitsForShownPage() const { return coverWaitsForShownPage_; }

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

private:
    // Tells the read-aloud manager that the theme changed (a theme binding).
    void onReadAloudThemeChanged();
    // A page to fill a neighbour with: a chapter and a page index in it.
    struct NeighbourPage {
        std::shared_ptr<Chapter> chapter;
        qint64 pageIdx = 0;
    };
    // The page that comes next on that side of the shown one, when its chapter's count knows
    // it. Past the last page counted of a chapter whose count is not complete there is none
    // yet: the next chapter's first page would skip the pages between.
    std::optional<NeighbourPage> neighbourPage(int side) const;
    // The index of the shown page, from its offset in the chapter's count now.
    qint64 shownPageIdx(const std::shared_ptr<Chapter>& chapter) const;
    // Whether a turn to that side has its page: known, or an end, cover or error page.
    bool turnHasItsPage(int side) const;
    // Whether a count that may bring that page is queued or running (it queues the pages
    // around the position when nothing is).
    bool pageCountIsComing();
    // Turns to that side now, or waits for the count when the page is not known yet.
    void turnPage(int side, bool animated, int waits = 0);
    // Runs the turn that waited for a count that has come in.
    void performPendingTurn();
    struct PendingTurn {
        int side = 0;
        bool animated = false;
        int waits = 0;
    };
    PendingTurn takePendingTurn();

    // The paragraph index of an offset, as sessions and progress record it.
    static qint64 paraIdxOf(const std::shared_ptr<Chapter>& chapter, qint64 offset);

    // The page of a chapter whose first character is at the offset (else the one holding it).
    static qint64 pageIdxStartingAt(const std::shared_ptr<Chapter>& chapter, qint64 offset);
    // Hangs the ribbon on the view exactly when a bookmark of the chapter lies in the range.
    void markBookmarks(RXAttribtedTextView* view, const std::shared_ptr<Chapter>& chapter,
                       platform::TextRange range);
    // Puts the middle view in the container's shown slot.
    void placeShownPage();
    // Shows the chapter's page at the index in the middle view and fills the neighbours.
    void showPage(const std::shared_ptr<Chapter>& chapter, qint64 pageIdx, bool waitAllViewsReady);
    // Whether a jump to this place waits for nothing: the start of a long chapter whose text is
    // not converted yet, whose first page then comes from the first part of the text.
    bool opensWithEarlyFirstPage(const std::shared_ptr<Chapter>& chapter, qint64 offset) const;
    // Whether the run is the awaited chapter's, for the place shown and the reading style now.
    bool awaitsFirstPageOf(const std::shared_ptr<ChapterPagesInfoCalculation>& operation) const;
    // Draws the early first page in the middle view, unless the screen has moved on since or
    // the reading style changed.
    void showEarlyFirstPage(const std::shared_ptr<ChapterPagesInfoCalculation>& operation,
                            const std::shared_ptr<const platform::AttributedString>& part,
                            platform::TextRange page);
    // The awaited chapter's count has come in: its first page shows from the whole text.
    void showAwaitedFirstPage(const std::shared_ptr<ChapterPagesInfoCalculation>& operation);
    // Places a view with every slot lowered by one while nothing can precede the shown page.
    void loadIntoSlot(platform::View* view, int side);
    void updatePositionFromShownView();

    std::array<QPointer<RXAttribtedTextView>, 3> pageViews_;
    EpubContentViewContainer* contentContainer_ = nullptr;
    // The container as the QObject that owns it (a view, or a view controller).
    QPointer<QObject> containerObject_;
    QPointer<platform::View> containerView_;
    QPointer<platform::TapGestureRecognizer> tapGesture_;
    QPointer<platform::SwipeGestureRecognizer> leftSwipeGesture_;
    QPointer<platform::SwipeGestureRecognizer> rightSwipeGesture_;
    QPointer<platform::ImageView> bookCoverImgView_;
    QPointer<platform::View> endView_;
    std::atomic<qint64> curPageIdxInChapter_{0};
    bool isDisplayingCoverPage_ = false;
    bool isDisplayingEndPage_ = false;
    PendingTurn pendingTurn_;
    // The long chapter whose first page the screen waits for, in the reading style of the wait.
    struct AwaitedFirstPage {
        qint64 chapterID = 0;
        qint64 readStyle = 0;
    };
    std::optional<AwaitedFirstPage> awaitedFirstPage_;
    QRectF contentRect_;
    bool coverWaitsForShownPage_ = false;
    // The rest of the book is counted once the cover has gone.
    bool remainWaitsForCover_ = false;
    std::array<QMetaObject::Connection, 3> pageDrawnConnections_;
    // Takes the shelf's cover away now (when it still waits at the presented step).
    void slideCoverNow();
    // While the cover waits: takes it away once the shown page is drawn, else looks again.
    void recheckShownPageDrawn();
    // Whether the shelf's cover is still flying open over the screen.
    bool coverIsFlying() const;
    // Under the flying cover: has the shown page's tiles drawn before the screen shows.
    void drawShownPageAhead();
    // Follows the drawing of the three page views (they change places as the shown page is
    // filled): draws ahead under the flying cover, takes the cover away once presented.
    void watchPagesDrawn();

    QPointer<QObject> delegateObject_;
    OpenBookDelegate* delegate_ = nullptr;
    QString epubUnzippedPath_;
    std::atomic<bool> isLoadingEpub_{false};
    std::atomic<int> parseCount_{0};
    std::atomic<int> renderCount_{0};
    // Parses the book; drained with the pagination queues.
    QueueRef loadQueue_;

    // Runs fn on the main thread later, unless the screen is gone by then.
    void onMainQueue(std::function<void()> fn);
    // Runs the waiting turn once the page count's queue has emptied.
    void resumeTurnAfterCount();
    // Keeps a replaced background queue until it has emptied, so that no queue is ever
    // destroyed on one of its own threads or while the main thread would wait for it.
    void retireQueue(QueueRef queue);
    void pruneRetiredQueues();
    // After a batch of background paginations on `queue`: numbers the book when every chapter
    // is stored, else starts the next batch; nothing when a newer run has replaced the queue.
    void onPaginationBatchFinished(const QueueRef& queue, qint64 type);

    // The screen's own lock around the queues and the page rectangle.
    mutable std::recursive_mutex lock_;
    std::shared_ptr<EPub> epub_;
    std::atomic<qint64> curChapterID_{0};
    std::atomic<qint64> curOffsetInChapter_{0};
    std::atomic<bool> isDisplayingErr_{false};
    QPointer<platform::View> currentContentView_;
    QRectF pageRect_;
    std::vector<QPointer<platform::Label>> pageLbls_;
    qint64 totalPageCount_ = 0;
    bool pageLblsHidden_ = false;
    // The chapters (by index) whose bookmark lists have been read from the database.
    std::set<qint64> bookmarksLoaded_;

    QueueRef onLoadCalcQueue_;
    // Builds the background batches off the main thread; drained with the other queues.
    QueueRef batchQueue_;
    std::optional<QueueDict> queueDict_;
    std::vector<QueueRef> retiredQueues_;
    // The screen as a delegate that does not own it; reset once the queues are drained.
    std::shared_ptr<ChapterPagesInfoCalculationDelegate> delegateRef_;
    // Shared by the screen's pagination runs, so that many runs never hold many large chapters.
    ChapterConversionBudget conversionBudget_;

    // ---- Notes (category Note) ----
    // The chapter of a note: by idref when it has one, else by spine index.
    std::shared_ptr<Chapter> chapterOfNote(const BookNoteItem& note) const;
    // The book parameter of the community notes calls; none for a document without a sign.
    std::optional<QVariantMap> onlineNotesBookParameters() const;
    void refreshPageViewsNotes();
    // Fills the note's chapter title and time and stores the note, the replaced notes deleted
    // with it; then the chapter's list follows. Nothing changes when the database refuses.
    bool storeMergedNote(const std::shared_ptr<Chapter>& chapter,
                         const std::shared_ptr<BookNoteItem>& note,
                         const Chapter::Notes& notesToDel);
    // The note's chapter title and time now, as stored.
    void prepareNoteForSaving(const Chapter& chapter, BookNoteItem& note) const;
    bool canSyncNotes() const;
    void syncNotesWithoutFetching();
    std::optional<platform::AttributedString>
    phoneLayoutDigest(const std::shared_ptr<Chapter>& chapter, platform::TextRange range) const;
    SSRNavigationController* buildNotesPanel();

    bool viewOnlineNotes_ = false;
    bool hasFetchedNoteAuthors_ = false;
    RXUsers allNoteAuthors_;
    std::optional<std::map<QString, qint64>> loadedOnlineNoteChapterItemRefs_;
    std::shared_ptr<ShareNoteKit> shareNoteKit_;
    QPointer<NoteContentModifyViewController> noteEditor_;
    QPointer<BookStickNoteViewController> noteCard_;
    // The tablet's notes panel (the phone keeps it in the side-panel container).
    QPointer<SSRNavigationController> padNotesPanel_;
    bool sideVCOpened_ = false;

    // ---- Settings sheets ----
    QPointer<platform::View> settingsBtn_;
    double preBrightness_ = 0;
    bool observesFontFallback_ = false;
    // Starts the downloads the banner offers, once the network allows.
    void startPromptFontsDownload();

    // ---- Bottom bar and side panels ----
    // The title, the bubble's line for a page of the book that no chapter names.
    QString bookTitle() const;
    // The catalogue list of the book's entries, answering to the screen.
    SSRNavigationController* buildCataloguePanel();
    // The page area and both bars take touches, or not.
    void setBarsAndPageTakeTouches(bool take);
    // The tablet's catalogue panel (the phone keeps it in the side-panel container).
    QPointer<SSRNavigationController> padCataloguePanel_;
    // Hands the side panel container's reports to the screen (a child of the screen).
    QPointer<SidePanelReports> sidePanelReports_;

    // ---- Progress ----
    // The cloud offer's confirm: panels and presented screens go, then the pending record's
    // place shows.
    void onConfirmCloudProgress();
    // The message of the cloud offer for the remote record at the chapter's offset.
    QString cloudProgressMessage(const EBookReadProgress& remote,
                                 const std::shared_ptr<Chapter>& chapter, qint64 offset);
    // Shows the anchor's place in the chapter (its start without one); the jump waits for the
    // pages.
    void scrollToAnchor(const std::shared_ptr<Chapter>& chapter, const QString& anchor);
    // The HUD's message that a jump found no place.
    static void showCannotJump();

    // ---- Selection ----
    bool isSelecting_ = false;

    qint64 selectType_ = SelectNone;
    // A selection kept while the page views are filled anew: each page's part, by the page it
    // lies on (its chapter and the offset the page starts at).
    struct KeptSelection {
        struct Part {
            qint64 chapterIdx = -1;
            quint64 pageOffset = 0;
            qint64 first = 0;
            qint64 last = 0;
            qint64 style = 0;
        };
        std::vector<Part> parts;
        qint64 type = SelectNone;
        bool selecting = false;
        bool overNext = false;
        bool overPrev = false;
    };
    std::optional<KeptSelection> keptSelection() const;
    void restoreSelection(const KeptSelection& kept);
    QPointF lastLongPressedPos_;
    bool isMovingSelectStartBtn_ = false;
    bool isMovingSelectEndBtn_ = false;
    bool isSelectingOverPrev_ = false;
    bool isSelectingOverNext_ = false;
    bool isScrollingInTextSelect_ = false;
    std::array<QPointer<TextSelectionEndBtn>, 2> selectionBtns_;
    // The invisible view that is the first responder while the screen shows its edit menu.
    QPointer<platform::View> menuResponder_;
    // The menu's pending delayed show; 0 when none.
    quint64 pendingMenu_ = 0;
    // Every write tells the container, which then stops turning pages by the finger.
    void setIsSelecting(bool selecting);
    // A page turn or a jump: the selection ends (unless the turn is the selection's own), the
    // note card closes and the loupe goes.
    void endSelectionToolsForMove();
    // Places a handle at its end of page view 1's selection and shows it.
    void placeSelectionBtn(int index);
    // Shows the menu over page view 1's selection after a delay, replacing a pending one.
    void showPopupMemuAfter(qint64 delayMs);
    // Turns a page for the selection; `then` runs once the turn has finished, while the
    // selection lasts.
    void turnPageForSelection(bool forward, std::function<void()> then);
    // Whether the reader may add a note; otherwise (a login is asked for) the selection goes.
    bool allowAddNoteOrDropSelection();
    // Shows the loupe at a point of `view`, magnifying that view, or moves it there.
    static void showLoupe(const QPointF& point, platform::View* view);

    // The base's, then the dictionary popup again when it closed for a page the reader has
    // come back from.
    void viewWillAppear(bool animated) override;

    // ---- Note menu ----
    std::shared_ptr<BookNoteItem> currentOpNote_;

    QPointer<platform::PopoverPresenter> noteStickPopover_;
    // Asks for a login (logged out and online), else says why the notes cannot sync.
    void tellWhyNotesCannotSync();
    // The note public, saved and synced.
    void makeNotePublic(const std::shared_ptr<BookNoteItem>& note);
    // Shares currentOpNote on a channel, made public first; then clears it.
    void shareCurrentOpNote(qint64 channel);
    // The edit menu with these items at a rectangle of page view 1.
    void showMenuItems(const std::vector<platform::MenuItem>& items, const QRectF& rect,
                       bool hideFirst);

    // ---- Content ----
    // A link button over `frame` with its tap handler.
    class KXLinkButton*
    makeLinkButton(const QUrl& url, const QString& identifier, const QRectF& frame,
                   qreal minimumHitSide,
                   void (ReadBookViewController::*onTap)(platform::TapGestureRecognizer*));
    // The picture of an attachment's view, from its file when there is one.
    void loadAttachmentPicture(class LocalUIImageView* imageView,
                               const std::shared_ptr<KXTextAttachment>& attachment);
    // Puts a linked picture in a button of at least the smallest touch size around it.
    platform::View* linkedImageButton(KXAttributedTextContentView* view,
                                      const std::shared_ptr<KXTextAttachment>& attachment,
                                      LocalUIImageView* imageView, const QRectF& frame);
    // The phone's navigation controller of the search panel, kept with it.
    QPointer<platform::NavigationController> searchNavi_;
    QPointer<platform::ImageZoomView> imageZoomView_;
    QPointer<platform::View> imageShareSheet_;
    QPointer<class ReadBookEndVC> readEndVC_;
    QPointer<class SearchInEpubVC> searchVC_;
    // Hand the search panel's and the footnote popup's calls to the screen.
    QPointer<class ReadBookSearchDelegate> searchDelegate_;
    QPointer<class ReadBookFootnoteDelegate> footnoteDelegate_;

    // ---- Pull-down bookmarks ----
    QPointer<platform::PanGestureRecognizer> panGesture_;

    // The ribbon shown while a pull is under way, as the page had a bookmark or not.
    void p_generateTmpBookMarkView();
    // The release of a pull: everything goes back in 0.2 s, then the bookmark is added or
    // removed when the pull went far enough.
    void finishBookmarkPull(qreal translation);
    QPointer<class BookmarkView> pullBookmarkView_;
    QPointer<platform::ImageView> tmpBookmarkView_;
    bool hasBookmarkAtCurrentPage_ = false;
};
