// What the reading screen lays over its pages and what tapping them does: link, footnote and
// picture views with their touch areas, audio icons playing and stopping their tracks, the
// footnote popover, web videos that wait for a tap, the full-screen picture and its share
// sheet, the end screen, the audio-track list and the search panel.

#include "tests/controller/bookshelf/read/ReadingScreenNotesSupport.h"

#include "app/NKNavigationController.h"
#include "app/ScreenFactory.h"
#include "app/ShellManagers.h"
#include "controller/bookshelf/read/LocalUIImageView.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/layout/KXLinkButton.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXWebVideoView.h"
#include "platform/components/BlockActionSheet.h"
#include "platform/components/PopoverPresenter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Image.h"
#include "platform/views/Window.h"
#include "reader-tools/FootnoteDetailVC.h"
#include "reader-tools/ReadBookEndVC.h"
#include "reader-tools/ReaderAudioBtn.h"
#include "reader-tools/ReaderNavigationBar.h"
#include "reader-tools/SearchInEpubVC.h"
#include "reader-tools/SearchInEpubVCDelegate.h"
#include "reader-tools/SearchResultNavigator.h"
#include "share/StoreMobileSite.h"
#include "tests/controller/bookshelf/read/PresentedScreen.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace readingscreencontenttest {

using namespace readernotes;

namespace {

// The id is shared by the parsed book of ContentFixture and the unpacked store book of
// PresentedContent. The microblog test also expects it back in the link of the book's store page.
constexpr qint64 kBookID = 4545;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The audio player and the microblog as the reading screen reaches them, recorded.
struct RecordingShell : ShellManagers {
    // tracks, playing, current and sinaValid are answers that a test sets before it acts. The
    // other fields collect what the screen called. Nothing here moves from one group to the other,
    // so a recorded play leaves playing as it was.
    int tracks = 0;
    bool playing = false;
    QString current;
    QStringList played;
    int stops = 0;
    int bound = 0;
    bool sinaValid = false;
    int sinaLogIns = 0;
    QStringList sinaPosts;
    QList<QUrl> sinaLinks;
    QList<int> shareTypes;

    // Counts the bindings and drops the book, which is enough to show that opening the reader
    // binds the track list once.
    void setupTrackListWithEpub(const std::shared_ptr<EPub>&) override { ++bound; }
    int audioTrackCount() const override { return tracks; }
    bool isAudioTrackPlaying() const override { return playing; }
    QString currentAudioTrackID() const override { return current; }
    // Only notes the id. A test that needs the player to have started or stopped must change
    // playing and current itself.
    void playTrack(const QString& trackID) override { played << trackID; }
    void stopAudioPlayer() override { ++stops; }
    bool isSinaAuthValid() const override { return sinaValid; }
    void sinaLogIn() override { ++sinaLogIns; }
    // Text and link are appended together, so equal indexes in the two lists belong to one post.
    // The picture is not kept, and a test cannot check it through this recorder.
    void shareContentToSinaWeibo(const QString& post, const platform::Image&,
                                 const QUrl& url) override {
        sinaPosts << post;
        sinaLinks << url;
    }
    void setShareTpye(int type) override { shareTypes << type; }
};

// Puts the recorder in place for as long as this object lives and sets the installed shell back to
// null afterwards, so one test's recorder does not stay behind for the next. The shell member has
// its initializer run before the constructor body, so install receives a finished recorder.
struct InstalledShell {
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    InstalledShell() { ShellManagers::install(shell); }
    ~InstalledShell() { ShellManagers::install(nullptr); }
};

// A chapter with a footnote target and a second plain chapter.
QStringList bodies() {
    // The id fn1 is the fragment that the footnote tests append to the address of chapter 0.
    // Renaming it on one side only would turn the footnote row into another unknown element.
    return {chapterBody(0) +
                QStringLiteral("<aside id=\"fn1\"><p>The note's own words.</p></aside>"),
            chapterBody(1)};
}

// A store book unpacked where the screen looks for it.
std::shared_ptr<BookModel> storeBook() {
    auto book = std::make_shared<BookModel>();
    book->setBookID(kBookID);
    book->setTitle(QStringLiteral("Salt Roads"));
    const QFileInfo file(book->fileFullPath());
    // The chapters go into a folder beside the book file, named like the file without its last
    // extension: for dir/a.b.epub that is dir/a.b.
    paginationtest::writeBookFolder(file.dir().filePath(file.completeBaseName()), bodies());
    return book;
}

// Builds an image attachment, with or without a link. The link decides what the screen makes of
// it: with one the tests expect a KXLinkButton around the picture, without one a bare
// LocalUIImageView. Callers that need another kind overwrite the content type before asking for
// the view.
std::shared_ptr<KXTextAttachment> picture(const QUrl& link = QUrl()) {
    auto attachment = std::make_shared<KXTextAttachment>();
    attachment->setContentType(KXTextAttachment::Image);
    attachment->setHyperLinkURL(link);
    attachment->setHyperLinkGUID(QStringLiteral("g1"));
    return attachment;
}

// The screen over a parsed book, its view in a window so that popovers and sheets can show.
struct ContentFixture : ::testing::Test {
    // The order of these members matters. The recorder has to be installed before the screen is
    // built and must outlast it, the reference needs the recorder it points to, and the screen
    // takes the book. Members are built from top to bottom and destroyed from bottom to top.
    InstalledShell installed;
    RecordingShell& shell = *installed.shell;
    std::shared_ptr<EPub> book = paginationtest::makeBook(kBookID, bodies());
    NoteScreen screen{book};
    platform::Window window;

    ContentFixture() {
        // The share tests look for this title inside the post and the message, so it has to be set
        // before any of them shares.
        book->bookModel()->setTitle(QStringLiteral("Salt Roads"));
        window.makeKeyAndVisible();
        // The screen's view fills the window, so overlay frames given in the view's coordinates
        // lie inside the area where the event injector taps.
        screen.view()->setFrame(window.bounds());
        window.addSubview(screen.view());
    }
    ~ContentFixture() override {
        // The popover goes first, while the button it was opened for and the view around it still
        // exist.
        screen.setCurrPopover(nullptr);
        // The window is declared last and is therefore destroyed before the screen. Taking the
        // view out here keeps the screen's view out of the window's destruction.
        screen.view()->removeFromSuperview();
        // The client is shared by the whole process. Without the reset, the app presence set by
        // the share sheet test would decide which buttons a later test sees.
        platform::MessagingPlatformClient::shared().reset();
    }

    // Asks the screen for an attachment's view and hangs the answer into the screen's view, where
    // taps can reach it. The screen may answer null for a kind it does not show, so the view is
    // added only when there is one.
    platform::View* attachmentView(const std::shared_ptr<KXTextAttachment>& attachment,
                                   const QRectF& frame) {
        platform::View* made =
            screen.attributedTextContentViewViewForAttachment(nullptr, attachment, frame);
        if (made) {
            screen.view()->addSubview(made);
        }
        return made;
    }
    // Makes the button through the footnote call or the plain link call, both with the GUID "g".
    // The cast yields null if the screen answers with another kind of view.
    KXLinkButton* linkButton(const QUrl& url, bool footnote = false,
                             const QRectF& frame = QRectF(40, 80, 60, 20)) {
        platform::View* made =
            footnote ? screen.attributedTextContentViewViewForFootnote(nullptr, url, "g", frame)
                     : screen.attributedTextContentViewViewForLink(nullptr, url, "g", frame);
        screen.view()->addSubview(made);
        return qobject_cast<KXLinkButton*>(made);
    }
    // Asks the screen to share a filled picture and answers the sheet the screen then holds. The
    // tests dismiss that sheet before they call this again.
    platform::BlockActionSheet* shareSheet() {
        screen.imageZoomViewShareImage(nullptr,
                                       platform::Image::filled(Qt::darkCyan, QSizeF(120, 80)));
        return qobject_cast<platform::BlockActionSheet*>(screen.imageShareSheet());
    }
};

} // namespace

// ---- Views over a page ----

TEST_F(ContentFixture, LinksAndFootnotesGetButtonsWithTheirTouchSizes) {
    // The flags are compared as a whole, so an additional flag fails this check just as a missing
    // one does.
    EXPECT_EQ(screen.answeredCalls(),
              unsigned(RXAttribtedTextViewDelegate::AnswersViewForLink |
                       RXAttribtedTextViewDelegate::AnswersViewForAttachment));
    const QUrl url(QStringLiteral("file:///book/OEBPS/Text/c1.xhtml#p2"));
    // A frame of 10 by 10 is smaller than both touch sizes, which shows that 25 and 44 are set by
    // the kind of link and not taken from the frame.
    KXLinkButton* link = linkButton(url, false, QRectF(40, 80, 10, 10));
    KXLinkButton* footnote = linkButton(url, true, QRectF(40, 80, 10, 10));
    ASSERT_TRUE(link && footnote);
    EXPECT_EQ(link->URL(), url);
    EXPECT_EQ(link->GUID(), QStringLiteral("g"));
    EXPECT_EQ(link->minimumHitSize(), QSizeF(25, 25));
    EXPECT_EQ(footnote->minimumHitSize(), QSizeF(44, 44));
    EXPECT_EQ(link->gestureRecognizers().size(), 1u);
    EXPECT_EQ(footnote->gestureRecognizers().size(), 1u);
}

TEST_F(ContentFixture, ALinkedPictureSitsCentredInAButtonOfAtLeastTheTouchSize) {
    const QUrl audio(QStringLiteral("file:///book/OEBPS/Text/c0.xhtml#track7"));
    // Each side of the button is the larger of 44 and the picture's side, and half the shortage,
    // rounded down, moves the button up or left and the icon back by the same amount. A side of 20
    // lacks 24, so 100 becomes 88 and the icon sits at 12. A side of 15 lacks 29, half is 14.5, so
    // 100 becomes 86 and the icon sits at 14. The picture itself thus stays where the text layout
    // put it.
    const struct {
        const char* name;
        QRectF frame;
        bool audioControl;
        bool footnote;
        QRectF button;
        QRectF icon;
        // The value 1 marks a link for the audio player. The rows without an audio control expect
        // 0, even though their address also ends in #track7.
        qint32 urlType;
        // Expected only for the two rows that are neither an audio icon nor a footnote icon.
        bool highlightBackground;
    } cases[] = {
        // 20 points short of 44 on each side: the button moves 12 up and left.
        {"audio icon",
         {100, 200, 20, 20},
         true,
         false,
         {88, 188, 44, 44},
         {12, 12, 20, 20},
         1,
         false},
        {"footnote icon",
         {100, 200, 15, 15},
         false,
         true,
         {86, 186, 44, 44},
         {14, 14, 15, 15},
         0,
         false},
        {"linked picture",
         {100, 200, 60, 30},
         false,
         false,
         {100, 193, 60, 44},
         {0, 7, 60, 30},
         0,
         true},
        {"large linked picture",
         {100, 200, 120, 90},
         false,
         false,
         {100, 200, 120, 90},
         {0, 0, 120, 90},
         0,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto attachment = picture(audio);
        attachment->setIsRXAudioControl(c.audioControl);
        attachment->setIsRXFootnoteLink(c.footnote);
        auto* button = qobject_cast<KXLinkButton*>(attachmentView(attachment, c.frame));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->frame(), c.button);
        EXPECT_EQ(button->urlType(), c.urlType);
        EXPECT_EQ(button->showHighlightedBackground(), c.highlightBackground);
        // The hit size follows the footnote flag alone. The audio icon keeps 25 by 25 although its
        // button is 44 wide.
        EXPECT_EQ(button->minimumHitSize(), c.footnote ? QSizeF(44, 44) : QSizeF(25, 25));
        ASSERT_EQ(button->subviews().size(), 1u);
        auto* icon = qobject_cast<LocalUIImageView*>(button->subviews().front());
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->frame(), c.icon);
        EXPECT_TRUE(icon->isUserInteractionEnabled());
        EXPECT_EQ(icon->contentMode(), platform::ContentMode::ScaleAspectFit);
        // Without a source, a footnote icon shows the app's note picture.
        EXPECT_EQ(icon->image().isNull(), false);
        // (The package's pictures are found only where the app package is.)
        const platform::Image note = platform::Image::named(QStringLiteral("icon_note.png"));
        // The comparison is skipped where the named picture cannot be found, so the test also runs
        // outside the app package. The check above, that some picture is there, holds in both
        // places.
        if (c.footnote && !note.isNull()) {
            EXPECT_EQ(icon->image().qimage(), note.qimage());
        }
    }
}

TEST_F(ContentFixture, APictureLosesItsInlineMarginAndOpensFullScreenFromItsFile) {
    // cleanPath folds a doubled slash, which would arise if the base address already ends in one.
    // The file on disk and the addresses built from it then share one spelling.
    const QString file =
        QDir::cleanPath(book->ebookBaseURL().toLocalFile() + QStringLiteral("/Images/fig.png"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QImage pixels(50, 40, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    ASSERT_TRUE(pixels.save(file));

    // The right margin comes off the width only: 110 with a margin of 10 leaves 100, while origin
    // and height stay. The missing file keeps the same geometry, which shows that the margin does
    // not depend on the picture being loaded.
    const struct {
        const char* name;
        QUrl source;
        double marginRight;
        QRectF view;
        bool fromFile;
    } cases[] = {
        {"margin", QUrl::fromLocalFile(file), 10, {10, 10, 100, 50}, true},
        {"no margin", QUrl::fromLocalFile(file), 0, {10, 10, 110, 50}, true},
        {"missing file",
         QUrl::fromLocalFile(file + QStringLiteral(".gone")),
         10,
         {10, 10, 100, 50},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto attachment = picture();
        attachment->setContentURL(c.source);
        attachment->setInlineMarginRight(c.marginRight);
        // This has to be set before the view is requested, because the zoom view is expected to be
        // installed on the picture as soon as the screen hands it out.
        attachment->setSupportEnlarge(true);
        auto* view = qobject_cast<LocalUIImageView*>(attachmentView(attachment, {10, 10, 110, 50}));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->frame(), c.view);
        // A picture that could not be loaded has an empty original address. The zoom view is still
        // installed on it and is given that same empty address as its media source.
        EXPECT_EQ(view->originalURL(), c.fromFile ? c.source : QUrl());
        EXPECT_EQ(view->image().size(), c.fromFile ? QSizeF(50, 40) : QSizeF(2, 2));
        EXPECT_TRUE(screen.imageZoomView()->isInstalledOnImageView(view));
        EXPECT_EQ(screen.imageZoomViewMediaURLForView(screen.imageZoomView(), view),
                  view->originalURL());
    }
}

TEST_F(ContentFixture, AFullPagePictureTakesItsFillModeAndOnlyPicturesAndVideosGetViews) {
    auto full = picture();
    full->setIsFullScreen(true);
    // Enlarging is requested here on purpose: the full-page flag wins, and the zoom view must not
    // be installed on the page.
    full->setSupportEnlarge(true);
    full->setFullscreenContentMode(KXTextAttachment::ScaleToFill);
    auto* page = qobject_cast<LocalUIImageView*>(attachmentView(full, {0, 0, 375, 667}));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->contentMode(), platform::ContentMode::ScaleToFill);
    EXPECT_EQ(page->backgroundColor(), QColor(Qt::black));
    EXPECT_FALSE(screen.imageZoomView()->isInstalledOnImageView(page));

    // The kinds are passed as plain numbers so that 7 can stand beside the named values. The Video
    // kind gets no view either; a web video reaches the screen as an IFrame, which the next test
    // covers.
    for (const qint32 kind :
         {qint32(KXTextAttachment::Video), qint32(KXTextAttachment::Object), 7}) {
        auto other = picture();
        other->setContentType(kind);
        EXPECT_EQ(screen.attributedTextContentViewViewForAttachment(nullptr, other, {0, 0, 9, 9}),
                  nullptr)
            << kind;
    }
}

TEST_F(ContentFixture, AnIframeShowsItsPlaceholderAndLoadsNothingUntilTapped) {
    auto frame = picture();
    frame->setContentType(KXTextAttachment::IFrame);
    // The prefix is taken from the view class, so the address counts as an embeddable video even
    // if the class changes its prefix.
    frame->setContentURL(
        QUrl(QString::fromLatin1(KXWebVideoView::kDefaultEmbedURLPrefix) + QStringLiteral("abc")));
    auto* video = qobject_cast<KXWebVideoView*>(attachmentView(frame, {0, 100, 320, 180}));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->frame(), QRectF(0, 100, 320, 180));
    // The view keeps the attachment it was made for, and it exists without a web view until
    // something taps it.
    EXPECT_EQ(video->attachment(), frame);
    EXPECT_EQ(video->webView(), nullptr);

    auto tracker = picture();
    tracker->setContentType(KXTextAttachment::IFrame);
    tracker->setContentURL(QUrl(QStringLiteral("http://tracker.example.net/pixel")));
    auto* refused = qobject_cast<KXWebVideoView*>(attachmentView(tracker, {0, 300, 320, 180}));
    ASSERT_NE(refused, nullptr);
    // The tap handler is called directly. It answers false for the foreign address, and the web
    // view is still null afterwards, so the refusal comes before anything could be loaded.
    EXPECT_FALSE(refused->handlePlaceholderTap());
    EXPECT_EQ(refused->webView(), nullptr);
}

TEST(LocalUIImageView, AMissingPictureIsAGreySquareAndTheFillModeBlackensAndClips) {
    LocalUIImageView view(QRectF(0, 0, 40, 40));
    // Setting a null picture does not leave the view empty. It puts in a grey square of 2 by 2,
    // the size that the missing-file row above relies on.
    view.setImage(platform::Image());
    EXPECT_EQ(view.image().size(), QSizeF(2, 2));
    EXPECT_EQ(view.image().qimage().pixelColor(0, 0), QColor(242, 242, 242));
    // Mode 0 fits, 1 stretches, and 2 fills while keeping the proportions. The value 9 shows that
    // an unknown mode is treated like 2. Black background and clipping come with each of these
    // modes.
    const struct {
        qint32 mode;
        platform::ContentMode content;
    } cases[] = {{0, platform::ContentMode::ScaleAspectFit},
                 {1, platform::ContentMode::ScaleToFill},
                 {2, platform::ContentMode::ScaleAspectFill},
                 {9, platform::ContentMode::ScaleAspectFill}};
    for (const auto& c : cases) {
        LocalUIImageView page(QRectF(0, 0, 40, 40));
        page.setFullscreenContentMode(c.mode);
        EXPECT_EQ(page.contentMode(), c.content) << c.mode;
        EXPECT_EQ(page.backgroundColor(), QColor(Qt::black)) << c.mode;
        EXPECT_TRUE(page.clipsToBounds()) << c.mode;
    }
}

// ---- Taps ----

TEST_F(ContentFixture, ATapOnThePlayingTracksIconStopsItAndAnotherTrackPlays) {
    shell.playing = true;
    shell.current = QStringLiteral("track7");
    // The track id is the fragment of the link: c0.xhtml#track7 asks for track7. The y position
    // keeps the two icons apart, so that a tap meets only the intended one.
    const auto iconFor = [&](const char* track, qreal y) {
        auto attachment = picture(QUrl(QStringLiteral("c0.xhtml#") + QLatin1String(track)));
        attachment->setIsRXAudioControl(true);
        return qobject_cast<KXLinkButton*>(attachmentView(attachment, {100, y, 20, 20}));
    };
    KXLinkButton* playing = iconFor("track7", 200);
    KXLinkButton* other = iconFor("track9", 400);
    ASSERT_TRUE(playing && other);
    platform::EventInjector touches(&window);

    touches.tapView(playing);
    // The tap's effects and the end of the highlight are queued, so the event loop has to turn
    // before they can be checked.
    testsupport::processEvents();
    EXPECT_EQ(shell.stops, 1);
    EXPECT_TRUE(shell.played.isEmpty());
    // The link lit up for the tap and goes dark on the next turn.
    EXPECT_FALSE(playing->isHighlighted());

    // The player still reports track7 as playing, since the recorder does not change its answers.
    // A different id therefore leads straight to playTrack, and the stop count is still 1 at the
    // end of the test.
    touches.tapView(other);
    testsupport::processEvents();
    EXPECT_EQ(shell.played, QStringList{QStringLiteral("track9")});

    // A stopped player plays even the track it holds.
    shell.playing = false;
    // Calls the handler without a touch. The ids match as they did for the first tap, so only the
    // changed playing flag can turn the stop into a play.
    screen.linkPushed(playing);
    EXPECT_EQ(shell.played, (QStringList{QStringLiteral("track9"), QStringLiteral("track7")}));
    EXPECT_EQ(shell.stops, 1);
}

TEST_F(ContentFixture, AnOrdinaryLinkNeverReachesThePlayer) {
    // The address has the same fragment as an audio icon, so nothing but the url type keeps it
    // away from the player. The types 0 and 2 lie on either side of the audio type 1.
    for (const qint32 type : {0, 2}) {
        KXLinkButton* link = linkButton(QUrl(QStringLiteral("https://example.org/page#track7")));
        link->setUrlType(type);
        screen.linkPushed(link);
    }
    EXPECT_TRUE(shell.played.isEmpty());
    EXPECT_EQ(shell.stops, 0);
}

TEST_F(ContentFixture, AFootnoteLinkOpensItsNoteInAPopoverNextToTheLink) {
    // The address is built from the book's base and the chapter's spine path, because the note's
    // popup is expected to report exactly this file, without the fragment.
    const QUrl chapterFile =
        book->ebookBaseURL().resolved(QUrl(book->chapterWithChapterID(0)->spinePath()));
    const struct {
        const char* name;
        QUrl url;
        bool opens;
    } cases[] = {
        {"no fragment", chapterFile, false},
        {"empty fragment", QUrl(chapterFile.toString() + QStringLiteral("#")), false},
        {"unknown element", QUrl(chapterFile.toString() + QStringLiteral("#nowhere")), false},
        {"footnote", QUrl(chapterFile.toString() + QStringLiteral("#fn1")), true},
    };
    platform::EventInjector touches(&window);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts without a popover, so one that is found below can only come from this
        // row's tap.
        screen.setCurrPopover(nullptr);
        KXLinkButton* footnote = linkButton(c.url, true);
        touches.tapView(footnote);
        testsupport::processEvents();
        EXPECT_FALSE(footnote->isHighlighted());
        platform::PopoverPresenter* popover = screen.currPopover();
        ASSERT_EQ(popover != nullptr, c.opens);
        if (!popover) {
            continue;
        }
        EXPECT_TRUE(popover->isPopoverVisible());
        auto* popup = qobject_cast<FootnoteDetailVC*>(popover->contentViewController());
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->html().contains(QStringLiteral("The note's own words.")));
        EXPECT_EQ(popup->fileURL(), chapterFile);
        // The tapped link is the only view that still receives touches while the popover is open.
        EXPECT_EQ(popover->passthroughViews(), std::vector<platform::View*>{footnote});
        // The cast selects the delegate part of the screen. A class with several bases may hold
        // that part at another address than the object itself, so the pointers are compared as the
        // same type.
        EXPECT_EQ(popover->delegate(), static_cast<platform::PopoverPresenterDelegate*>(&screen));
        const unsigned arrow = popover->arrowDirection();
        // The popover may open above or below the link, whichever it chooses. An arrow to the side
        // would not be accepted.
        EXPECT_TRUE(arrow == platform::PopoverPresenter::ArrowDirection::ArrowUp ||
                    arrow == platform::PopoverPresenter::ArrowDirection::ArrowDown);

        // A second footnote replaces the first popover.
        KXLinkButton* again = linkButton(c.url, true, QRectF(40, 300, 60, 20));
        screen.onFootnoteLinkBtnTouchUpInside(again);
        // The old pointer is only compared and no longer followed, since the screen has let go of
        // that popover.
        EXPECT_NE(screen.currPopover(), popover);
        EXPECT_EQ(screen.currPopover()->passthroughViews(), std::vector<platform::View*>{again});
    }
}

// ---- The full-screen picture ----

TEST_F(ContentFixture, TheShareSheetOffersTheMessagingClientOnlyWhenInstalled) {
    const struct {
        const char* name;
        bool installed;
        QStringList buttons;
    } cases[] = {
        {"not installed", false, {text("新浪微博"), text("取消")}},
        {"installed", true, {text("新浪微博"), text("微信朋友圈"), text("微信好友"), text("取消")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both presence flags change together, so the rows cover a client that is fully there and
        // one that is fully absent, but no mixture.
        platform::MessagingPlatformClient::shared().setAppPresence(c.installed, c.installed);
        platform::BlockActionSheet* sheet = shareSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->title(), text("分享图片"));
        QStringList titles;
        for (int i = 0; i < sheet->numberOfButtons(); ++i) {
            titles << sheet->buttonTitleAtIndex(i);
        }
        // The cancel button may sit at any index in the sheet. It is moved to the end before the
        // comparison, so {cancel, A, B} with cancel index 0 becomes {A, B, cancel}, and the order
        // of the others is still checked.
        titles.move(sheet->cancelButtonIndex(), titles.size() - 1);
        EXPECT_EQ(titles, c.buttons);
        // The sheet is closed through its cancel button without animation, so the next row asks
        // for a new one.
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        testsupport::processEvents();
    }
}

TEST_F(ContentFixture, TheMicroblogSharePostsWithTheBookPageOrAsksForALogin) {
    const auto share = [&] {
        platform::BlockActionSheet* sheet = shareSheet();
        // The microblog is the first button that is not the cancel button: index 1 when cancel is
        // at 0, otherwise index 0.
        const int sina = sheet->cancelButtonIndex() == 0 ? 1 : 0;
        sheet->dismissWithClickedButtonIndex(sina, false);
        testsupport::processEvents();
        // The first turn of the event loop lets the dismissal start its timers, the clock then
        // passes them, and the second turn runs what they released.
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
    };
    share();
    EXPECT_EQ(shell.sinaLogIns, 1);
    EXPECT_TRUE(shell.sinaPosts.isEmpty());

    // Only the flag changes here. The share that asked for the login is not sent later, so the
    // second share leaves exactly one post.
    shell.sinaValid = true;
    share();
    EXPECT_EQ(shell.sinaPosts, QStringList{text("分享来自《Salt Roads》的图片 @Quiva阅读")});
    EXPECT_EQ(shell.sinaLinks, QList<QUrl>{QUrl(StoreMobileSite::ebookPage(kBookID))});
    // One entry for two shares: the share that ended in a login did not set a share type.
    EXPECT_EQ(shell.shareTypes, QList<int>{3});
}

TEST_F(ContentFixture, TheMessagingMessageGoesToMomentsOrAChat) {
    const platform::Image image = platform::Image::filled(Qt::darkCyan, QSizeF(120, 80));
    // Channel 4 gives scene 1 and channel 5 gives scene 0. The channels 1 and 6 lie outside that
    // pair and must give no message at all, which an empty scene stands for.
    const struct {
        qint64 channel;
        std::optional<int> scene;
    } cases[] = {{4, 1}, {5, 0}, {1, std::nullopt}, {6, std::nullopt}};
    for (const auto& c : cases) {
        const auto message = screen.wxImageMessage(image, c.channel);
        ASSERT_EQ(message.has_value(), c.scene.has_value()) << c.channel;
        if (!message) {
            continue;
        }
        EXPECT_EQ(message->scene, *c.scene);
        EXPECT_EQ(message->title, text("Quiva阅读《Salt Roads》"));
        // The picture has to survive encoding and decoding. Of the thumbnail only its presence is
        // checked, not its size.
        EXPECT_FALSE(platform::Image::fromData(message->imageData).isNull());
        EXPECT_FALSE(message->thumbData.isEmpty());
    }
}

TEST_F(ContentFixture, ShowingAPictureClosesThePopoverAndTheNoteCard) {
    const QUrl footnote(
        book->ebookBaseURL().resolved(QUrl(book->chapterWithChapterID(0)->spinePath())).toString() +
        QStringLiteral("#fn1"));
    // The popover is opened through the handler and not by a touch, since this test is about its
    // closing. The assertion below makes sure there is something to close.
    screen.onFootnoteLinkBtnTouchUpInside(linkButton(footnote, true));
    platform::PopoverPresenter* popover = screen.currPopover();
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    screen.imageZoomViewWillShow(screen.imageZoomView(), nullptr);
    // Closing may take some time, so the clock moves on before the popover is asked whether it
    // still shows.
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_FALSE(screen.imageZoomView()->elasticAnimation());
}

// ---- Screens over the reader ----

struct PresentedContent : ::testing::Test {
    InstalledShell installed;
    RecordingShell& shell = *installed.shell;
    // The profile is set in a member initializer because the next member already builds the
    // screen. A call in the constructor body would come too late for it.
    bool phone = platform::DeviceProfile::setCurrent(QStringLiteral("phone"));
    PresentedScreen<ReadBookViewController> shown{storeBook()};
    ReadBookViewController& screen = *shown.screen;

    // The device profile is process-wide, so it is put back for the tests that follow.
    ~PresentedContent() override { platform::DeviceProfile::resetCurrent(); }
    static void settle() { PresentedScreen<ReadBookViewController>::settle(); }
};

TEST_F(PresentedContent, TheZoomedPictureCentresANarrowPictureAndFillsTheScreenWithAWideOne) {
    ASSERT_TRUE(shown.open());
    EXPECT_EQ(screen.imageZoomViewParentViewController(nullptr), shown.container.data());
    const QRectF bounds = shown.container->view()->bounds();
    // A picture narrower than the screen keeps its size and is centred, with the origin rounded
    // down to whole points: in a height of 480, a picture 51 high would start at 214 and not at
    // 214.5. One as wide as the screen or wider gets the whole bounds, even when it is only 40
    // high.
    const struct {
        QSizeF picture;
        QRectF frame;
    } cases[] = {
        {{100, 51},
         {std::floor((bounds.width() - 100) / 2), std::floor((bounds.height() - 51) / 2), 100, 51}},
        {{bounds.width(), 40}, bounds},
        {{900, 600}, bounds},
    };
    for (const auto& c : cases) {
        // The view's own frame of 10 by 10 must not influence the result, which depends on the
        // size of the picture in it.
        platform::ImageView view(QRectF(0, 0, 10, 10));
        view.setImage(platform::Image::filled(Qt::blue, c.picture));
        EXPECT_EQ(screen.imageZoomViewFinalFrameForView(nullptr, &view), c.frame)
            << c.picture.width();
    }
}

TEST_F(PresentedContent, TheEndPageShowsTheEndScreenUnlessAnotherScreenCoversTheReader) {
    ASSERT_TRUE(shown.open());
    platform::View* end = screen.bookEndView(screen.pageView(1), kBookID);
    EXPECT_EQ(end->frame(), screen.pageView(1)->bounds());
    EXPECT_EQ(end->backgroundColor(),
              ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeyBackground));
    EXPECT_NE(screen.readEndVC(), nullptr);
    // The test asked for this view itself, so it removes it again before the reader reaches its
    // end page in the regular way.
    delete end;

    // Another screen over the reader: the end page stays, without an end screen.
    auto* other = new platform::ViewController;
    ASSERT_TRUE(screen.presentViewController(other, false));
    screen.scrollToReadEndPage();
    settle();
    EXPECT_TRUE(screen.isDisplayingEndPage());
    EXPECT_EQ(screen.presentedViewController(), other);
    // The covering screen is dismissed through the container that holds the reader.
    shown.container->dismissViewControllerAnimated(false);
    settle();

    // Reached with nothing over it: the end screen comes, and the last page goes behind it.
    screen.tapPressedAtLeft(false);
    settle();
    ASSERT_FALSE(screen.isDisplayingEndPage());
    // One step to the right leads to the end page again, this time with nothing presented over the
    // reader.
    screen.tapPressedAtRight(false);
    settle();
    auto* navigation = qobject_cast<NKNavigationController*>(screen.presentedViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_NE(qobject_cast<ReadBookEndVC*>(navigation->topViewController()), nullptr);
    EXPECT_FALSE(screen.isDisplayingEndPage());
    // Asked again while it shows: nothing more.
    screen.showReadBookEndVC();
    EXPECT_EQ(screen.presentedViewController(), navigation);
}

TEST_F(PresentedContent, TheAudioButtonListsTheBooksOwnTracks) {
    // Tracks are there from the start, so when the first tap shows nothing, this is because the
    // reader is not open yet and not because the list would be empty.
    shell.tracks = 2;
    screen.onTapAudioControlBtn();
    EXPECT_EQ(screen.presentedViewController(), nullptr);

    ASSERT_TRUE(shown.open());
    EXPECT_EQ(shell.bound, 1);
    ReaderAudioBtn* audio = screen.topNaviBar()->audioBtn();
    // Exactly one action must be registered. A second registration would run the handler twice for
    // one tap.
    EXPECT_EQ(audio->actionCount(platform::Control::TouchUpInside), 1);
    audio->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    auto* navigation = qobject_cast<NKNavigationController*>(screen.presentedViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->modalPresentationStyle(),
              platform::ViewController::ModalPresentationStyle::FormSheet);
    // The list is recognised by its object name, so a rename there has to be followed here.
    EXPECT_EQ(navigation->topViewController()->objectName(), QStringLiteral("AudioControlVC"));
}

TEST_F(PresentedContent, TheSearchPanelIsKeptAndItsDelegateMovesTheScreen) {
    ASSERT_TRUE(shown.open());
    screen.onTapSearchBtn();
    settle();
    SearchInEpubVC* panel = screen.searchVC();
    ASSERT_NE(panel, nullptr);
    auto* navigation = qobject_cast<NKNavigationController*>(screen.presentedViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->topViewController(), panel);
    SearchInEpubVCDelegate* delegate = panel->delegate();
    ASSERT_NE(delegate, nullptr);

    // The range starts out unset and the chapter at -1, so the values checked below can only have
    // been filled in by the delegate.
    platform::TextRange range;
    qint64 chapter = -1;
    delegate->currentDisplayingRange(range, chapter);
    EXPECT_EQ(chapter, 0);
    EXPECT_EQ(range.location, 0);
    EXPECT_GT(range.length, 0);

    shown.container->dismissViewControllerAnimated(false);
    settle();
    // The panel is gone from the screen, but its delegate still works, because the screen keeps
    // the panel between uses.
    delegate->gotoChapterIdx(1, 5, QStringLiteral("holds"));
    // The jump to another chapter does not finish within the call. The condition settles the
    // screen again and again until chapter 1 has become the current one.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        settle();
        return screen.curChapterID() == 1;
    }));
    // The navigator through the results lies over the whole reading view, and the bars are hidden
    // under it.
    EXPECT_EQ(panel->resultNavigator()->superview(), screen.view());
    EXPECT_EQ(panel->resultNavigator()->frame(), screen.view()->bounds());
    EXPECT_EQ(screen.pageView(1)->highlightWord(), QStringLiteral("holds"));
    EXPECT_TRUE(screen.isBarsHidden());

    delegate->searchResultNavigatorWillBeRemoved();
    // The highlight outlives the navigator by 250 milliseconds: at 249 it must still be there, and
    // one more clears it.
    testsupport::testClock().advance(249);
    testsupport::processEvents();
    EXPECT_EQ(screen.pageView(1)->highlightWord(), QStringLiteral("holds"));
    testsupport::testClock().advance(1);
    testsupport::processEvents();
    EXPECT_TRUE(screen.pageView(1)->highlightWord().isEmpty());

    // Opened again: the same panel, which keeps its results.
    delegate->revealSearchVC(panel);
    settle();
    EXPECT_EQ(screen.searchVC(), panel);
    // The navigation controller is kept as well as the panel, so its pointer is the same as on the
    // first opening.
    EXPECT_EQ(screen.presentedViewController(), navigation);
}

} // namespace readingscreencontenttest
