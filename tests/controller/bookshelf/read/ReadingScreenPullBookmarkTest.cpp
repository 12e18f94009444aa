// Pulling the page of the reading screen down to add or remove its bookmark, as a finger does
// it: how far a pull must go on a phone and on a tablet, the prompts, the page, the strip and
// the ribbon following the finger, no pull on the cover, the end page or a selection, the text
// a bookmark keeps of its page, a save the database refuses, and the bookmarks and the cloud
// position after a synchronisation against the store server.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "account/AccountShellManagers.h"
#include "app/EpubFileOpener.h"
#include "app/ShellManagers.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/EBookReadProgress.h"
#include "data/KQDatabase.h"
#include "data/KQDatabaseQueue.h"
#include "data/RXDBManager.h"
#include "data/ReadBookmark.h"
#include "notes/BookmarkBtn.h"
#include "notes/BookmarkManager.h"
#include "notes/BookmarkSyncDAO.h"
#include "notes/BookmarkView.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/net/CookieStore.h"
#include "platform/views/Control.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "tests/controller/bookshelf/read/PresentedScreen.h"
#include "tests/controller/bookshelf/read/ReadingScreenNotesSupport.h"
#include "tests/download/ZipFixture.h"
#include "tests/epub/model/PaginationTestBook.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtNetwork/QNetworkCookie>

#include "platform/views/ViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace readingscreenpullbookmarktest {

namespace {

using paginationtest::paragraphsHtml;
using paginationtest::writeBookFolder;
using readernotes::kPin;

// Shared by storeBook() and otherDevice(), so what the server is told belongs to the very book the
// screen opens.
constexpr qint64 kBookID = 81;

// The cloud-progress hook only records what it was given.
class PullScreen : public ReadBookViewController {
public:
    using ReadBookViewController::ReadBookViewController;
    void compareLocalAndRemoteProgress(const std::shared_ptr<EBookReadProgress>& remote,
                                       const std::shared_ptr<EBookReadProgress>& local) override {
        // The base class is not called, so a test can count the comparisons and read the pairs in
        // order of arrival, remote position first.
        compared.emplace_back(remote, local);
    }
    std::vector<std::pair<std::shared_ptr<EBookReadProgress>, std::shared_ptr<EBookReadProgress>>>
        compared;
};

using Presented = PresentedScreen<PullScreen>;

// An imported book with a cover picture and two short chapters, as the reader's file.
std::shared_ptr<BookModel> coveredBook() {
    const std::vector<ziptest::Entry> entries =
        ziptest::epubBookEntries("Covered", {paragraphsHtml(3), paragraphsHtml(3)}, true);
    const QString path =
        QDir(platform::Paths::temporary()).filePath(QStringLiteral("covered.epub"));
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. A failed
    // import comes back as null and is stopped by the ASSERT_NE in openBook().
    EXPECT_TRUE(ziptest::writeZip(path, entries));
    QString error;
    const std::shared_ptr<BookModel> book = EpubFileOpener::importEpubFile(path, &error);
    EXPECT_NE(book, nullptr) << error.toStdString();
    return book;
}

// A store book of the given chapters (idrefs "c0", "c1", ...), unpacked where the screen
// looks for it.
std::shared_ptr<BookModel> storeBook(const QStringList& bodies) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(kBookID);
    book->setBookFormat(BookModel::FormatEPUB);
    // The id and the format are set before the path is asked for. The chapters go into a folder
    // beside the book file, named after it without its last suffix.
    const QFileInfo file(book->fileFullPath());
    writeBookFolder(file.dir().filePath(file.completeBaseName()), bodies);
    return book;
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

qreal top(const platform::View* view) {
    return view->frame().top();
}

// A reader signed in, on the reading screen of a two-chapter book, dragging the page.
class PullBookmark : public ::testing::Test {
protected:
    void open(const QStringList& bodies = {paragraphsHtml(20), paragraphsHtml(20)}) {
        openBook(storeBook(bodies));
    }
    // A fatal assertion in here ends this function but not the test that called it, so the tests
    // call open() and openBook() inside ASSERT_NO_FATAL_FAILURE.
    void openBook(const std::shared_ptr<BookModel>& book) {
        ASSERT_NE(book, nullptr);
        shown.emplace(book);
        ASSERT_TRUE(shown->open());
        Presented::settle();
        screen = shown->screen;
        // The injector is given the address of the window inside `shown`, so it must be made after
        // `shown` and dropped before it.
        fingers.emplace(&shown->window);
        const QRectF page = screen->view()->frame();
        // A third of the way down the page leaves most of the screen below the finger for a long
        // pull, and some room above for an upward step.
        start = QPointF(page.center().x(), page.top() + page.height() / 3);
    }

    // Puts the finger on the page and drags it `distance` points down, keeping it there.
    void hold(qreal distance) {
        // The last argument, false, leaves the finger down, so moveTo() and release() can go on
        // with the same touch.
        fingers->drag(start, start + QPointF(0, distance), 300, 10, 1, false);
        testsupport::processEvents();
    }
    void moveTo(qreal distance) {
        // The distance counts from `start` and not from the finger's last place: moveTo(10) after
        // moveTo(500) puts the finger 10 points below where it first touched.
        fingers->touchMove(fingers->lastTouchIds().front(), start + QPointF(0, distance));
        testsupport::processEvents();
    }
    // Lifts the finger and lets the page come back.
    void release() {
        fingers->touchUp(fingers->lastTouchIds().front());
        testsupport::processEvents();
        // The page takes 0.2 s to come back and the bookmark changes after that, so the clock goes
        // 300 ms on. Events are processed before the step, for the lift to be handled at the old
        // time, and after it, for the return to finish.
        testsupport::testClock().advance(300);
        testsupport::processEvents();
    }
    void pull(qreal distance) {
        hold(distance);
        release();
    }

    quint64 storedBookmarks() const {
        // Asks the database and not the screen, and counts the whole book for this user, so a
        // bookmark in another chapter counts too.
        return RXDBManager::sharedInstance().bookmarkCountWithEbook(screen->ebookID(), kPin);
    }
    bool ribbonOnPage() const { return screen->pageView(1)->fillBookmarkView() != nullptr; }
    bool buttonMarked() const { return screen->bookmarkBtn()->isMarked(); }
    // Read from the strip itself, so that expectAtRest() holds for the phone's height and the
    // tablet's alike.
    qreal stripHeight() const { return screen->pullBookmarkView()->frame().height(); }
    // The page and the strip are back where they rest, and the pull's ribbon is gone.
    void expectAtRest() const {
        EXPECT_EQ(screen->containerView()->frame(), screen->view()->bounds());
        // At rest the strip lies just above the top edge, out of sight: one 38 points high has its
        // top at -38.
        EXPECT_EQ(top(screen->pullBookmarkView()), -stripHeight());
        EXPECT_EQ(screen->tmpBookmarkView(), nullptr);
    }

    // Declared before `shown`, so the account is there before a screen is made and is still there
    // when the screen is destroyed.
    readernotes::Account account;
    std::optional<Presented> shown;
    // Turns null by itself when the screen is destroyed, while `shown` decides how long the screen
    // lives.
    QPointer<PullScreen> screen;
    // Declared after `shown` so that it is destroyed first, while the window it acts on still
    // exists.
    std::optional<platform::EventInjector> fingers;
    QPointF start;
};

} // namespace

TEST_F(PullBookmark, APullMustTakeThePagePastTheStripToAddOrRemove) {
    // The page follows at 0.6 of the finger's way; the strip is 38 points high on a phone and
    // 43 on a tablet.
    const struct {
        const char* device;
        // On the phone 60 gives 60 * 0.6 = 36, short of 38, and 70 gives 42, past it. On the
        // tablet 70 gives the same 42, now short of 43, and 80 gives 48. The 70 thus falls on
        // different sides on the two devices.
        qreal shortPull;
        qreal longPull;
    } cases[] = {{"phone", 60, 70}, {"tablet", 70, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // The override lasts for one round of the loop and must be in place before open(), since
        // the screen takes its strip height from the device.
        const platform::DeviceProfile::Override device{QString::fromLatin1(c.device)};
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_NE(screen->pullBookmarkView(), nullptr);
        EXPECT_EQ(stripHeight(), platform::DeviceProfile::current().isPad() ? 43 : 38);

        const struct {
            qreal distance;
            // The state expected after the pull. A short pull must keep what was there, marked or
            // not, and a long one must reverse it, so the four steps end unmarked and the next
            // device starts with no bookmark.
            bool marked;
        } steps[] = {
            {c.shortPull, false}, {c.longPull, true}, {c.shortPull, true}, {c.longPull, false}};
        for (const auto& step : steps) {
            pull(step.distance);
            // The database, the bar's button and the page's ribbon are checked apart, since one
            // could change without the others.
            EXPECT_EQ(storedBookmarks(), step.marked ? 1u : 0u) << step.distance;
            EXPECT_EQ(buttonMarked(), step.marked) << step.distance;
            EXPECT_EQ(ribbonOnPage(), step.marked) << step.distance;
            expectAtRest();
        }
        // The injector goes before the window it points to, and both go while the device override
        // still holds.
        fingers.reset();
        shown.reset();
    }
}

TEST_F(PullBookmark, ThePageTheStripAndTheRibbonFollowTheFinger) {
    ASSERT_NO_FATAL_FAILURE(open());
    // The bars are shown first, as otherwise their being hidden at the end would prove nothing
    // about the pull.
    screen->setBarsHidden(false, false);
    const qreal height = screen->view()->bounds().height();
    const qreal width = screen->view()->bounds().width();
    BookmarkView* strip = screen->pullBookmarkView();
    const auto views = screen->view()->subviews();
    EXPECT_EQ(views.front(), strip) << "behind everything";

    hold(50);
    EXPECT_EQ(strip->promptLbl()->text(), text("下拉添加书签"));
    // 50 * 0.6 = 30. The strip moves with the finger point for point instead: 50 - 38 would be 12,
    // but it stops at 0.
    EXPECT_DOUBLE_EQ(top(screen->containerView()), 30);
    EXPECT_DOUBLE_EQ(top(strip), 0) << "all of it shows once the finger is 38 points down";
    platform::ImageView* ribbon = screen->tmpBookmarkView();
    ASSERT_NE(ribbon, nullptr);
    // The ribbon is 14 wide, ends 16 points from the right edge, and is as long as the page has
    // dropped, here 30. In a view 400 wide its left edge would be at 370.
    EXPECT_EQ(ribbon->frame(), QRectF(width - 16 - 14, 0, 14, 30));
    EXPECT_DOUBLE_EQ(ribbon->alpha(), 1);
    // The list is taken again because `views` dates from before the pull, when the ribbon had not
    // been put in.
    const auto placed = screen->view()->subviews();
    const auto container = std::find(placed.begin(), placed.end(), screen->containerView());
    ASSERT_NE(container, placed.end());
    EXPECT_EQ(*(container + 1), ribbon) << "just above the page";
    // However far the finger goes, the page drops at most 0.3 of the screen.
    moveTo(500);
    // 500 * 0.6 would be 300. In a view 800 high the limit is 240, so the limit wins. The check
    // needs a view less than 1000 high for the limit to matter.
    EXPECT_DOUBLE_EQ(top(screen->containerView()), 0.3 * height);
    // This is above the place where the finger first touched. The page keeps its last position
    // rather than jumping back to the top.
    moveTo(-20);
    EXPECT_DOUBLE_EQ(top(screen->containerView()), 0.3 * height) << "an upward step is ignored";
    moveTo(10);
    EXPECT_DOUBLE_EQ(top(screen->containerView()), 6);
    // With the finger 10 points down the strip's top is at -28, so 10 of its 38 points show, and
    // the ribbon's alpha is the same share, about 0.26. Both follow the finger back up as well as
    // down.
    EXPECT_DOUBLE_EQ(top(strip), 10 - 38);
    EXPECT_NEAR(ribbon->alpha(), 10.0 / 38, 1e-9);
    moveTo(100);
    // Lifted by hand and not with release(), whose single step of 300 ms would jump over the
    // moment checked here: 150 ms is before the end of the 0.2 s return, 300 ms after it.
    fingers->touchUp(fingers->lastTouchIds().front());
    testsupport::processEvents();
    testsupport::testClock().advance(150);
    testsupport::processEvents();
    EXPECT_EQ(storedBookmarks(), 0u) << "added once the page is back, after 0.2 s";
    testsupport::testClock().advance(150);
    testsupport::processEvents();
    expectAtRest();
    EXPECT_EQ(storedBookmarks(), 1u);
    EXPECT_TRUE(screen->isBarsHidden()) << "the pull sent the bars away";

    // On the bookmarked page the pull offers the removal, and the page's own ribbon gives way
    // to the pull's.
    hold(19);
    EXPECT_EQ(strip->promptLbl()->text(), text("下拉删除书签"));
    EXPECT_FALSE(ribbonOnPage());
    ASSERT_NE(screen->tmpBookmarkView(), nullptr);
    EXPECT_NEAR(screen->tmpBookmarkView()->alpha(), 0.5, 1e-9);
    release();
    EXPECT_TRUE(ribbonOnPage()) << "a short pull gives the page its ribbon back";
    EXPECT_TRUE(buttonMarked());
    EXPECT_EQ(storedBookmarks(), 1u);
}

TEST_F(PullBookmark, NothingMovesOnTheCoverOrTheEndPage) {
    ASSERT_NO_FATAL_FAILURE(openBook(coveredBook()));
    const auto expectUntouched = [&](const char* where) {
        SCOPED_TRACE(where);
        // On an ordinary page 100 points would move the page by 60 and add a bookmark, so nothing
        // here can be put down to too short a pull.
        hold(100);
        EXPECT_EQ(screen->containerView()->frame(), screen->view()->bounds());
        EXPECT_EQ(screen->tmpBookmarkView(), nullptr);
        release();
        expectAtRest();
        EXPECT_EQ(storedBookmarks(), 0u);
        EXPECT_FALSE(buttonMarked());
    };
    screen->scrollToCoverPage();
    Presented::settle();
    // The pull means something only if the cover is really in view, so the test stops here if it
    // is not.
    ASSERT_TRUE(screen->isDisplayingCoverPage());
    expectUntouched("cover");

    // A screen over the reader keeps the end screen away, so the end page stays in view.
    auto* over = new platform::ViewController();
    ASSERT_TRUE(screen->presentViewController(over, false));
    screen->scrollToReadEndPage();
    Presented::settle();
    // The covering screen goes before the pull, so that the reader is in front again when the
    // finger comes down.
    screen->dismissViewControllerAnimated(false);
    Presented::settle();
    ASSERT_TRUE(screen->isDisplayingEndPage());
    expectUntouched("end page");
}

TEST_F(PullBookmark, NothingMovesWhileTextIsSelected) {
    ASSERT_NO_FATAL_FAILURE(open());
    fingers->longPress(start);
    Presented::settle();
    if (!screen->isSelecting()) {
        // The skip leaves the test at once, so a skipped run says nothing about pulling during a
        // selection.
        GTEST_SKIP() << "a long press does not select text yet";
    }
    hold(100);
    EXPECT_EQ(screen->containerView()->frame(), screen->view()->bounds());
    EXPECT_EQ(screen->tmpBookmarkView(), nullptr);
    release();
    EXPECT_EQ(storedBookmarks(), 0u);
}

TEST_F(PullBookmark, ABookmarkKeepsTheFirstTwoHundredCharactersOfItsPageWithoutPercentSigns) {
    QString words;
    // A round adds four characters, such as "w0% ", so the loop ends after 63 rounds with 252.
    // Cutting to 249 and adding the z gives exactly 250 and ends the text in a letter, not in a
    // space that the layout might drop.
    for (int i = 0; words.size() < 250; ++i) {
        words += QStringLiteral("w") + QString::number(i % 10) + QStringLiteral("% ");
    }
    words.truncate(249);
    words += QLatin1Char('z');
    ASSERT_NO_FATAL_FAILURE(open({QStringLiteral("<p>%1</p>").arg(words), paragraphsHtml(5)}));
    const QString pageText = screen->pageView(1)->attributedString()->string();
    // The page must hold all 250 characters. Otherwise a digest of 200 could come from the page
    // ending there and not from the limit.
    ASSERT_TRUE(pageText.startsWith(words));
    // 251 allows for one character after the paragraph's text.
    ASSERT_LE(pageText.size(), 251) << "one paragraph of 250 characters on the page";

    pull(70);
    const auto stored =
        RXDBManager::sharedInstance().bookmarksWithEbookIDAndUserPinAndChatperItemRef(
            screen->ebookID(), kPin, QStringLiteral("c0"));
    ASSERT_EQ(stored.size(), 1u);
    QString expected = words.left(200);
    // A percent sign becomes a space and is not taken out. The first 200 characters hold 50 of
    // them, so removal would leave 150, and the last character is itself a space, which must be
    // kept.
    expected.replace(QLatin1Char('%'), QLatin1Char(' '));
    EXPECT_EQ(stored.front()->digest(), expected);
    EXPECT_EQ(stored.front()->digest().size(), 200);
    // The pull was made on the first page of the chapter, so the bookmark points to the start of
    // its first paragraph.
    EXPECT_EQ(stored.front()->paraIdx(), 0);
    EXPECT_EQ(stored.front()->offsetInPara(), 0);
}

TEST_F(PullBookmark, ASaveTheDatabaseRefusesLeavesThePageUnmarkedAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(open());
    RXDBManager::sharedInstance().dbQueue()->inDatabase([](KQDatabase& db) {
        // The trigger makes SQLite abort an insert into the bookmark table but leaves reading
        // alone, so storedBookmarks() still works.
        ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON "
                                                    "bookmark BEGIN SELECT RAISE(ABORT, "
                                                    "'refused'); END")));
    });
    const auto expectRefused = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(storedBookmarks(), 0u);
        EXPECT_FALSE(ribbonOnPage());
        EXPECT_FALSE(buttonMarked());
        ASSERT_TRUE(platform::ProgressHud::isVisible());
        EXPECT_EQ(platform::ProgressHud::sharedView()->status(), text("书签添加失败"));
        // The message is taken away so that the second attempt has to put up its own.
        platform::ProgressHud::dismiss();
        Presented::settle();
    };
    pull(70);
    // The page must come back and the pull's ribbon must go even though the save failed.
    expectAtRest();
    expectRefused("pulled");
    // The button is a second way to add the same bookmark and must end in the same message and the
    // same unmarked state.
    screen->bookmarkBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    expectRefused("the bar's button");
}

// ---- After a synchronisation ----

namespace {

class PullBookmarkSync : public PullBookmark {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        platform::CookieStore::shared().deleteAllCookies();
        // Signing in is done straight with the server, and its cookie is put in the app's store,
        // so the app's requests are made as the same user as the local bookmarks, kPin.
        const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(server.signIn(kPin));
        ASSERT_FALSE(cookies.isEmpty());
        platform::CookieStore::shared().setCookie(cookies.first(), server.httpsUrl());
        // The observer writes to this fixture through `this`, so the token must be released before
        // the fixture goes, which TearDown() does.
        token = platform::NotificationCenter::defaultCenter().addObserver(
            text(BookmarkManager::kBookmarkSyncFinishedNotification), nullptr,
            [this](const platform::Notification&) { ++finished; });
    }
    void TearDown() override {
        token.reset();
        // The cookie store is shared by the process, so the sign-in must not stay for the next
        // test.
        platform::CookieStore::shared().deleteAllCookies();
    }
    // Another device's change of the book on the server; the id of a bookmark changed.
    qint64 otherDevice(const char* path, testsupport::StoreServer::Fields fields) {
        // The fields are a copy, so the user and the book are added here and the callers give just
        // what differs.
        fields.append({{QStringLiteral("user_name"), kPin},
                       {QStringLiteral("ebook_id"), QString::number(kBookID)}});
        // The change goes to the server without passing through the app, so the reader's database
        // knows nothing of it until a synchronisation.
        const auto reply = server.hook("POST", QString::fromLatin1(path), fields);
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("id")).toLongLong();
    }
    void sync(qint32 type) {
        // `finished` keeps growing and is not reset, so the wait is for a count above the present
        // one. An earlier notification then cannot end it.
        const int before = finished;
        BookmarkManager::sharedInstance().startSyncWithSyneType(type, screen->currentEbook());
        ASSERT_TRUE(testsupport::waitUntil([&] { return finished > before; }, 15000));
        // The fixture's observer may count the notification before the screen has dealt with it,
        // so the remaining events run before anything is checked.
        testsupport::processEvents();
    }

    testsupport::StoreServer server;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token;
    int finished = 0;
};

} // namespace

TEST_F(PullBookmarkSync, ThePulledBookmarksShowInEveryChapterAndOnlyAPositionPullIsCompared) {
    // Newer than the position the screen stores, so that the server keeps it.
    const QString later = QString::number(testsupport::testClock().now().toSecsSinceEpoch() + 3600);
    // The id is kept because the deletion further down must name this same bookmark.
    const qint64 mark = otherDevice("/bookmark-sync/mark",
                                    {{QStringLiteral("epub_item"), QStringLiteral("c0")},
                                     {QStringLiteral("device_time"), QStringLiteral("1000")}});
    otherDevice("/bookmark-sync/position", {{QStringLiteral("epub_item"), QStringLiteral("c1")},
                                            {QStringLiteral("x1"), QStringLiteral("3")},
                                            {QStringLiteral("percent"), QStringLiteral("0.5")},
                                            {QStringLiteral("device_time"), later}});
    // A bookmark of the second chapter, whose list the screen read before the sync.
    otherDevice("/bookmark-sync/mark", {{QStringLiteral("epub_item"), QStringLiteral("c1")},
                                        {QStringLiteral("device_time"), QStringLiteral("1000")}});
    ASSERT_NO_FATAL_FAILURE(open());
    const auto goTo = [&](qint64 chapter) {
        screen->scrollToPosition(chapter, 0, true);
        Presented::settle();
    };
    // The second chapter is visited first so that its bookmark list is read while still empty.
    // Without this visit the last check could not tell a list read again from one read for the
    // first time.
    goTo(1);
    ASSERT_FALSE(buttonMarked());
    goTo(0);
    ASSERT_FALSE(buttonMarked());
    ASSERT_FALSE(ribbonOnPage());
    // Stores the first chapter as the local position, which is the local half of the pair compared
    // below.
    ASSERT_TRUE(screen->saveLocalProgress());

    sync(BookmarkSyncDAO::kSyncPullProgress);
    EXPECT_TRUE(buttonMarked()) << "the bookmark of the page shown came in";
    EXPECT_TRUE(ribbonOnPage());
    ASSERT_EQ(screen->compared.size(), 1u);
    // These are references into `compared`, so they are good until another comparison is added to
    // it.
    const auto& [remote, local] = screen->compared.front();
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->chapterItemRef(), QStringLiteral("c1"));
    EXPECT_EQ(remote->paraIdx(), 3);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->chapterItemRef(), QStringLiteral("c0"));
    EXPECT_FALSE(BookmarkManager::sharedInstance().remoteProgressForKey(kBookID))
        << "taken out of the synchroniser";

    // The other device drops its bookmark; a push of the position brings the deletion and
    // compares nothing.
    otherDevice("/bookmark-sync/mark", {{QStringLiteral("id"), QString::number(mark)},
                                        {QStringLiteral("epub_item"), QStringLiteral("c0")},
                                        {QStringLiteral("valid"), QStringLiteral("0")},
                                        {QStringLiteral("device_time"), QStringLiteral("3000")}});
    sync(BookmarkSyncDAO::kSyncPushProgress);
    // Still the one comparison from the pull before, so the push added none.
    EXPECT_EQ(screen->compared.size(), 1u);
    // The one left is the second chapter's bookmark, as the count covers the whole book.
    EXPECT_EQ(storedBookmarks(), 1u);
    EXPECT_FALSE(buttonMarked()) << "the button follows the database";
    EXPECT_FALSE(ribbonOnPage());

    goTo(1);
    EXPECT_TRUE(buttonMarked()) << "the chapter read before the sync is read again";
    EXPECT_TRUE(ribbonOnPage());
}

TEST_F(PullBookmark, AnotherTurnModeKeepsTheStripBeneathThePageAndThePullWorking) {
    ASSERT_NO_FATAL_FAILURE(open());
    ReaderManager& reader = ReaderManager::sharedManager();
    const qint64 mode = reader.tpAnimationType();
    // Picks a mode that differs from the present one whatever that is: 3 when it is 1, otherwise
    // 1.
    reader.setTpAnimationType(mode == 1 ? 3 : 1);
    Presented::settle();
    const std::vector<platform::View*> views = screen->view()->subviews();
    const auto at = [&views](const platform::View* view) {
        // The place in the list of subviews is the drawing order, so a lower number lies further
        // back.
        return std::find(views.begin(), views.end(), view) - views.begin();
    };
    EXPECT_LT(at(screen->pullBookmarkView()), at(screen->containerView()));
    pull(70);
    EXPECT_EQ(storedBookmarks(), 1u);
    // The reader manager is shared by the process, so the mode is put back. The checks above are
    // EXPECTs, so a failed one does not skip this.
    reader.setTpAnimationType(mode);
    Presented::settle();
}

TEST_F(PullBookmarkSync, OpeningTheBookBringsTheBookmarksOfOtherDevices) {
    // The app's hooks, through which the screen starts its synchronisations.
    ShellManagers::install(std::make_shared<AccountShellManagers>());
    // A shared_ptr made with a deleter calls it even for a null pointer, so the hooks are removed
    // whichever way the test ends, a failed ASSERT included.
    const std::shared_ptr<void> restore(nullptr, [](void*) { ShellManagers::install(nullptr); });
    // The bookmark exists on the server alone before the book is opened, so finding it in the
    // database afterwards shows that it was pulled.
    otherDevice("/bookmark-sync/mark", {{QStringLiteral("epub_item"), QStringLiteral("c0")},
                                        {QStringLiteral("device_time"), QStringLiteral("1000")}});
    ASSERT_NO_FATAL_FAILURE(open());
    // sync() is not called here: the count starts at 0 and must rise through the opening by
    // itself.
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished > 0; }, 15000))
        << "the opening pulls the book's bookmarks and position";
    testsupport::processEvents();
    EXPECT_EQ(storedBookmarks(), 1u);
    EXPECT_TRUE(buttonMarked());
}

} // namespace readingscreenpullbookmarktest
