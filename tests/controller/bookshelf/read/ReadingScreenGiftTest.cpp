// The gift message page of a gifted book (before the first page, in the shelf's opening
// picture, on a freshly fetched message), the trial book's full-version prompt from the
// search of the reader's books on the store server, and the jumps by chapter index with the
// end of a trial.

#include "controller/bookshelf/read/ReadBookVCContainer.h"
#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/MainTabBarVCForiPhone.h"
#include "data/BookModel.h"
#include "data/EBookReadProgress.h"
#include "data/RXDBManager.h"
#include "library/PersonBuyedSearchDAO.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "platform/views/TextView.h"
#include "reader-tools/QVBookGiftMessageView.h"
#include "tests/controller/bookshelf/read/PresentedScreen.h"
#include "tests/controller/bookshelf/read/ReadingScreenNotesSupport.h"
#include "tests/epub/model/PaginationTestBook.h"
#include "tests/reader-tools/EndPageSupport.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"
#include "ui/QVOptionalToastView.h"
#include "ui/VerticalTextView.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace readingscreengifttest {

namespace {

using readernotes::Account;
using readernotes::kPin;

// Ids just above this one are in use too: the test for incomplete messages counts from 7002 to
// 7005, and the notification test posts 7002 as a foreign book.
constexpr qint64 kGiftBookID = 7001;
const QString kMessage = QStringLiteral("愿你读得开心");
const QString kSender = QStringLiteral("林清");

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

QStringList threeChapters() {
    // Three chapters give the indexes 0 to 2. The trial tests count on 3 being the first index
    // past the file.
    return {paginationtest::paragraphsHtml(3), paginationtest::paragraphsHtml(3),
            paginationtest::paragraphsHtml(3)};
}

// A store book of the given source, unpacked where the screen looks for it.
std::shared_ptr<BookModel> storeBook(qint64 bookID, qint32 source,
                                     const QString& title = QStringLiteral("书")) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(bookID);
    book->setBookSource(source);
    book->setTitle(title);
    const QFileInfo file(book->fileFullPath());
    // The folder stands beside the book file and carries its name without the last extension,
    // which is where the screen looks for an unpacked book.
    paginationtest::writeBookFolder(file.dir().filePath(file.completeBaseName()), threeChapters());
    return book;
}

// A stored reading position of the book.
std::shared_ptr<EBookReadProgress> progressAt(const BookModel& book, qint64 chapter,
                                              qint64 offsetInPara) {
    // The position starts from the book's own data, and only chapter and offset are replaced. The
    // result is not attached to the book; the caller does that with setProgress.
    auto progress = EBookReadProgress::initWithBookModel(book);
    progress->setChapterIdx(chapter);
    progress->setOffsetInPara(offsetInPara);
    return progress;
}

// What the first render does with the gift page.
void firstRenderGiftStep(BaseReadBookVC& screen) {
    // Takes the decision by hand, so a test can check it without rendering a page. If the page is
    // due it is shown, otherwise it is marked as missed, which is the state the test of a freshly
    // fetched message starts from.
    if (screen.shouldShowGiftMessageView()) {
        screen.showGiftMessageView();
    } else {
        screen.setMissedGiftMessage(true);
    }
}

bool pageShows(BaseReadBookVC& screen) {
    // A gift view that exists is not enough: it must hang in the screen's view and be the last of
    // its children, which is the topmost one. The order of the conditions matters, since back() is
    // reached only when the list holds at least the page.
    const QVBookGiftMessageView* page = screen.giftView();
    return page && page->superview() == screen.view() && screen.view()->subviews().back() == page;
}

// Walks all children of the window and keeps the last match, which is the topmost dialog. The
// answer is null when none is shown.
QVOptionalToastView* shownDialog(platform::Window& window) {
    QVOptionalToastView* found = nullptr;
    for (platform::View* view : window.subviews()) {
        if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
            found = toast;
        }
    }
    return found;
}

QString buttonTitle(platform::Button* button) {
    // A dialog without the button gives an empty title, so the comparison fails with a readable
    // message instead of a crash.
    return button ? button->titleForState(platform::Button::StateNormal) : QString();
}

// The first turn runs queued work and lets it start its timers, the clock then passes them, and
// the second turn runs what they released. With only one turn, work that starts a timer would
// still be pending.
void settle() {
    testsupport::processEvents();
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
}

// ---- The gift page ----

class GiftPage : public ::testing::Test {
protected:
    std::shared_ptr<BookModel> giftBook(bool storedMessage = true) {
        auto book = storeBook(kGiftBookID, BookModel::SourceGift);
        if (storedMessage) {
            // The message is stored for the reader kPin. One stored for a different receiver does
            // not bring up the page, as a later row with another name checks.
            RXDBManager::sharedInstance().saveGiftMessage(kMessage, kGiftBookID, kSender, kPin);
        }
        return book;
    }
    Account account_;
};

TEST_F(GiftPage, ShowsBeforeTheFirstPageOnlyAtTheBooksBeginning) {
    struct Case {
        const char* name;
        qint32 source;
        // No value means that the book gets no progress at all. With a value, chapter and offset
        // must both be 0 for the page to show, so {0, 5} and {1, 0} each break one half of the
        // condition.
        std::optional<std::pair<qint64, qint64>> progress; // chapter, offset in paragraph
        bool shows;
    };
    const Case cases[] = {
        {"a gift never read", BookModel::SourceGift, std::nullopt, true},
        {"a gift at chapter 0, offset 0", BookModel::SourceGift, std::pair{0, 0}, true},
        {"a gift at chapter 0, offset 5", BookModel::SourceGift, std::pair{0, 5}, false},
        {"a gift in chapter 1", BookModel::SourceGift, std::pair{1, 0}, false},
        {"a bought book", BookModel::SourceBought, std::nullopt, false},
        {"a trial", BookModel::SourceTrial, std::nullopt, false},
    };
    // The message is stored once for all rows, so the bought book and the trial are turned down
    // because of their source and not because there is nothing to show.
    RXDBManager::sharedInstance().saveGiftMessage(kMessage, kGiftBookID, kSender, kPin);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto book = storeBook(kGiftBookID, c.source);
        if (c.progress) {
            book->setProgress(progressAt(*book, c.progress->first, c.progress->second));
        }
        // The stored position as the shelf hands it over, before the first page is shown.
        PresentedScreen<ReadBookViewController> shown(book);
        firstRenderGiftStep(*shown.screen);
        EXPECT_EQ(pageShows(*shown.screen), c.shows);
        EXPECT_EQ(shown.screen->hasShowGiftMessage(), c.shows);
        // In each row exactly one of the two flags is set: the page was either shown or missed.
        EXPECT_EQ(shown.screen->missedGiftMessage(), !c.shows);
        if (c.shows) {
            const QVBookGiftMessageView* page = shown.screen->giftView();
            EXPECT_EQ(page->frame(), shown.screen->view()->bounds());
            EXPECT_EQ(page->messageView()->text(), kMessage);
            EXPECT_EQ(page->senderView()->text(), kSender + utf8("赠"));
        }
        // Shown or missed, the page is not due again in this screen.
        EXPECT_FALSE(shown.screen->shouldShowGiftMessageView());
    }
}

TEST_F(GiftPage, NoPageWithoutAWholeStoredMessage) {
    struct Case {
        const char* name;
        QString message;
        QString sender;
        QString receiver; // empty: nothing stored
    };
    const Case cases[] = {
        {"none stored", {}, {}, {}},
        {"an empty message", QString(""), kSender, kPin},
        {"an empty sender", kMessage, QString(""), kPin},
        {"another reader's message", kMessage, kSender, QStringLiteral("bob")},
    };
    qint64 bookID = kGiftBookID;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new id for each row keeps a message stored by an earlier row from being found by a
        // later one.
        ++bookID;
        if (!c.receiver.isEmpty()) {
            RXDBManager::sharedInstance().saveGiftMessage(c.message, bookID, c.sender, c.receiver);
        }
        readernotes::NoteScreen screen(paginationtest::makeBook(bookID, threeChapters()));
        screen.currentEbook()->setBookSource(BookModel::SourceGift);
        // The page counts as due by the book's source and position alone. That the message is
        // missing or incomplete comes out only when the page is to be shown, and then there is
        // neither a view nor a flag that claims it was shown.
        ASSERT_TRUE(screen.shouldShowGiftMessageView());
        screen.showGiftMessageView();
        EXPECT_EQ(screen.giftView(), nullptr);
        EXPECT_FALSE(screen.hasShowGiftMessage());
    }
}

TEST_F(GiftPage, FollowsTheViewAndClosesOnAJump) {
    PresentedScreen<ReadBookViewController> shown(giftBook());
    ASSERT_TRUE(shown.open());
    firstRenderGiftStep(*shown.screen);
    ASSERT_TRUE(pageShows(*shown.screen));

    const QRectF wider(0, 0, 600, 500);
    shown.screen->view()->setFrame(wider);
    testsupport::processEvents();
    // The expected frame is read from the view after the change, so the page has to follow the new
    // size instead of keeping the one it was opened with.
    EXPECT_EQ(shown.screen->giftView()->frame(), shown.screen->view()->bounds());

    // The jump has to close the page by itself, since no tap or hide call comes before it. The
    // chapter is checked as well, so the close does not swallow the jump.
    shown.screen->jumpToBookPositionWithChapterIdx(1, 0);
    settle();
    EXPECT_FALSE(pageShows(*shown.screen));
    EXPECT_EQ(shown.screen->curChapterID(), 1);
    // Closing a page that is gone does nothing.
    shown.screen->hideGiftMessageView();
    EXPECT_FALSE(pageShows(*shown.screen));
}

TEST_F(GiftPage, TheShelfsPictureShowsThePageOnlyAtTheBeginning) {
    struct Case {
        const char* name;
        const char* device;
        bool atBeginning;
        qreal shift; // how far the picture's page moves below the status bar
    };
    const Case cases[] = {
        {"phone at the beginning", "phone", true, 0},
        {"tablet at the beginning", "tablet", true, 20},
        {"phone in chapter 1", "phone", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile has to be set before the screen is built further down, because each row
        // makes its own screen for its own device.
        ASSERT_TRUE(platform::DeviceProfile::setCurrent(QString::fromLatin1(c.device)));
        auto book = giftBook();
        if (!c.atBeginning) {
            book->setProgress(progressAt(*book, 1, 0));
        }
        PresentedScreen<ReadBookViewController> shown(book);
        const QRectF rect(0, 0, 320, 480);
        const platform::Image picture = shown.screen->giftMessageViewScreenshotInRect(rect);
        EXPECT_EQ(picture.isNull(), !c.atBeginning);
        if (c.atBeginning) {
            // Only the top edge moves. On the tablet, 320 by 480 with a shift of 20 becomes a page
            // at y 20 with a height of 460, and the picture has that smaller size.
            const QRectF frame = rect.adjusted(0, c.shift, 0, 0);
            EXPECT_EQ(shown.screen->giftView()->frame(), frame);
            EXPECT_EQ(picture.size(), frame.size());
            // Without automatic resizing the page keeps the frame computed for the picture,
            // whatever size the view around it takes.
            EXPECT_EQ(shown.screen->giftView()->autoresizingMask(),
                      unsigned(platform::View::AutoresizingNone));
        }
        // The first render then finds the page not due: shown already, or not at the beginning.
        firstRenderGiftStep(*shown.screen);
        // The missed flag is set in all rows. At the beginning of the book the shown flag is set
        // along with it, because taking the picture already counted as showing the page.
        EXPECT_TRUE(shown.screen->missedGiftMessage());
        EXPECT_EQ(shown.screen->hasShowGiftMessage(), c.atBeginning);
        platform::DeviceProfile::resetCurrent();
    }
}

TEST_F(GiftPage, AFetchedMessageAlwaysShowsWithItsTexts) {
    auto book = giftBook(false);
    // With a position in chapter 1 and no stored message the page is not due, so whatever appears
    // later can only come from the notification.
    book->setProgress(progressAt(*book, 1, 0));
    PresentedScreen<ReadBookViewController> shown(book);
    firstRenderGiftStep(*shown.screen);
    ASSERT_TRUE(shown.screen->missedGiftMessage());
    ASSERT_TRUE(shown.open());

    // Sends the three values the screen reads, under the keys it defines, and turns the event loop
    // once so that what the notification sets off can run before the checks.
    const auto post = [](qint64 bookID, const QString& message, const QString& sender) {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(BaseReadBookVC::kUserHasBookGiftMessageNotification), {},
            {{QString::fromLatin1(BaseReadBookVC::kGiftBookIDKey), bookID},
             {QString::fromLatin1(BaseReadBookVC::kGiftMessageKey), message},
             {QString::fromLatin1(BaseReadBookVC::kGiftSenderKey), sender}});
        testsupport::processEvents();
    };
    // A message for another book must be ignored, although a reader with a missed gift page is
    // waiting for one.
    post(kGiftBookID + 1, kMessage, kSender);
    EXPECT_EQ(shown.screen->giftView(), nullptr);

    post(kGiftBookID, kMessage, kSender);
    ASSERT_TRUE(pageShows(*shown.screen));

    // A second message shows afresh, after the page closed too.
    shown.screen->hideGiftMessageView();
    settle();
    ASSERT_FALSE(pageShows(*shown.screen));
    // The page has been shown once by now, which would stop the regular check. A fetched message
    // is shown all the same, with the new texts and not the earlier ones.
    post(kGiftBookID, QStringLiteral("再读一遍"), QStringLiteral("阿木"));
    ASSERT_TRUE(pageShows(*shown.screen));
    EXPECT_EQ(shown.screen->giftView()->messageView()->text(), QStringLiteral("再读一遍"));
    EXPECT_EQ(shown.screen->giftView()->senderView()->text(), QStringLiteral("阿木") + utf8("赠"));
}

// ---- Jumps by chapter index and the end of a trial ----

class TrialJumps : public ::testing::Test {
protected:
    // Answers the text only while the display is visible. The shared view could still hold the
    // words of an earlier message after it was dismissed.
    static QString hudText() {
        return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                                  : QString();
    }
    // Logged out: a trial searches for nothing here.
    Account account_{false};
};

TEST_F(TrialJumps, AnUnknownChapterIndexEndsATrialAndIsRefusedElsewhere) {
    struct Case {
        const char* name;
        qint32 source;
        qint64 chapterIdx;
    };
    const Case cases[] = {
        {"trial, past the file", BookModel::SourceTrial, 3},
        {"trial, not found", BookModel::SourceTrial, ReadBookViewController::kNotFound},
        {"bought, past the file", BookModel::SourceBought, 3},
        {"bought, negative", BookModel::SourceBought, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The display is shared between the rows, so a refusal from an earlier row must not be
        // taken for one of this row.
        platform::ProgressHud::dismiss();
        PresentedScreen<ReadBookViewController> shown(storeBook(kGiftBookID, c.source));
        ASSERT_TRUE(shown.open());
        shown.screen->jumpToBookPositionWithChapterIdx(c.chapterIdx, 0);
        settle();
        // The source alone decides the outcome. A trial ends with a screen over the reader and no
        // message, any other book gets the refusal text and stays in chapter 0.
        const bool trial = c.source == BookModel::SourceTrial;
        // The end page brings the end screen over the reader.
        EXPECT_EQ(shown.screen->presentedViewController() != nullptr, trial);
        EXPECT_EQ(hudText(), trial ? QString() : utf8(ReadBookViewController::kCannotJumpText));
        if (!trial) {
            EXPECT_EQ(shown.screen->curChapterID(), 0);
        }
    }
}

TEST_F(TrialJumps, AKnownChapterIndexGoesThereAndKeepsTheBars) {
    PresentedScreen<ReadBookViewController> shown(storeBook(kGiftBookID, BookModel::SourceTrial));
    ASSERT_TRUE(shown.open());
    // The bars are brought up before the jump, because the last check is that a jump by index
    // leaves them showing.
    shown.screen->showBars();
    settle();
    // The index 2 is the last chapter of the file, so this also shows that a trial does not end
    // one chapter too early.
    shown.screen->jumpToBookPositionWithChapterIdx(2, 0);
    settle();
    EXPECT_EQ(shown.screen->curChapterID(), 2);
    EXPECT_FALSE(shown.screen->isDisplayingEndPage());
    EXPECT_FALSE(shown.screen->isBarsHidden());
}

// A catalogue's grey entry, as the catalogue sends it to the screen.
class BuyingShelf : public QObject, public OpenBookDelegate {
public:
    // Keeps the requested books in order of arrival, so the test can count how often the full
    // version was asked for.
    void onNeedAddBookToBookCart(const std::shared_ptr<BookModel>& book) override {
        added.push_back(book);
    }
    std::vector<std::shared_ptr<BookModel>> added;
};

TEST_F(TrialJumps, AGreyCatalogueEntryOffersTheFullBook) {
    // Declared before the screen, which is given a pointer to it. It is destroyed after the
    // screen, so the pointer stays valid as long as the screen can use it.
    BuyingShelf shelf;
    PresentedScreen<ReadBookViewController> shown(storeBook(kGiftBookID, BookModel::SourceTrial),
                                                  &shelf);
    ASSERT_TRUE(shown.open());
    // The call goes through the interface the catalogue knows and not through the screen's own
    // type.
    BookPositionGotoProtocol& catalogueTarget = *shown.screen;
    ASSERT_TRUE(catalogueTarget.answersGotoLockedPosition());

    // Cancelling comes first because the shelf keeps its entries across the rows: 0 after the
    // cancel and 1 after the purchase. The other way round, the cancel row would still find the 1.
    for (const bool buy : {false, true}) {
        SCOPED_TRACE(buy ? "buy" : "cancel");
        catalogueTarget.gotoLockedPosition();
        settle();
        QVOptionalToastView* dialog = shownDialog(shown.window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->titleLabel()->text(), utf8(ReadBookViewController::kTrialEndedTitle));
        EXPECT_EQ(dialog->subTitleLabel()->text(),
                  utf8(ReadBookViewController::kTrialEndedMessage));
        EXPECT_EQ(buttonTitle(dialog->cancelButton()), utf8("取消"));
        EXPECT_EQ(buttonTitle(dialog->doneButton()), utf8("购买完整版"));
        platform::EventInjector(&shown.window)
            .tapView(buy ? dialog->doneButton() : dialog->cancelButton());
        settle();
        EXPECT_EQ(shownDialog(shown.window), nullptr);
        EXPECT_EQ(shelf.added.size(), buy ? 1u : 0u);
    }
}

// ---- The trial's full-version prompt, against the store server ----

const QString kTrialTitle = QStringLiteral("星河旅人");

class FullVersionPrompt : public ::testing::Test {
protected:
    void SetUp() override {
        // The assertions in SetUp keep a test body from running against a server that did not
        // start or a reader who is not signed in.
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        ASSERT_TRUE(endpage::signIn(server_, kPin));
        // The token is held by the fixture so that the observer lasts through the whole test. The
        // callback writes to the fixture through this.
        opened_ = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(RXWillOpenBoughtEbooksNotification), nullptr,
            [this](const platform::Notification&) { ++boughtListsOpened_; });
    }

    qint64 addCatalogueBook(const QString& title) {
        const auto reply =
            server_.hook("POST", QStringLiteral("/catalogue/books"),
                         {{QStringLiteral("title"), title}, {QStringLiteral("author"), kPin}});
        // The function returns a value, so a fatal assertion cannot be used here. After a failed
        // request the test goes on, with an id of 0 if the reply holds none.
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("bookId")).toLongLong();
    }

    // The reader owns `before` other books with the title in theirs, then the full version;
    // answers the full version's id.
    qint64 ownFullVersionAfter(const QString& title, int before) {
        // The ids are collected in the order the books are made, with the full version last. With
        // 99 others before it, it is record 100, with 100 others it is record 101. The others
        // carry the title inside their own, so a search for the title finds them too.
        QStringList ids;
        for (int at = 1; at <= before; ++at) {
            ids << QString::number(addCatalogueBook(title + QStringLiteral(" 番外%1").arg(at)));
        }
        const qint64 full = addCatalogueBook(title);
        ids << QString::number(full);
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/bought/books"),
                              {{QStringLiteral("user_name"), kPin},
                               {QStringLiteral("book_ids"), ids.join(u',')}})
                        .ok());
        return full;
    }

    // The search's request bodies the server saw.
    QList<QVariantMap> searches() const {
        // The log holds all requests, the ones that prepare the test included. Only those with the
        // search's function id are kept, and of each only its body.
        QList<QVariantMap> found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("functionId")).toString() ==
                QString::fromLatin1(PersonBuyedSearchDAO::kSearchFunctionId)) {
                found << map.value(QStringLiteral("body")).toMap();
            }
        }
        return found;
    }

    // Waits for the current search's reply.
    static bool searchAnswered(const BaseReadBookVC& screen) {
        // The search object may not exist yet, so it is tested before it is asked whether it is
        // still loading. A screen that never searches lets this run into its time limit and answer
        // false.
        return testsupport::waitUntil(
            [&] { return screen.searchDAO() && !screen.searchDAO()->loadingData(); }, 15000);
    }

    testsupport::StoreServer server_;
    Account account_;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> opened_;
    int boughtListsOpened_ = 0;
};

TEST_F(FullVersionPrompt, TheFullVersionAmongTheFirstHundredRecordsPrompts) {
    struct Case {
        const char* name;
        // The books of the first row still belong to the reader in the second. A title contained
        // in the other would let them into the wrong search and shift the position of the full
        // version.
        const char* title; // no title contains another
        int before;
        bool prompts;
    };
    const Case cases[] = {
        {"the 100th record", "星河旅人", 99, true},
        {"the 101st record", "北岸来信", 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row expects a single search, so the requests of the row before have to go.
        server_.clearRequestLog();
        const QString title = utf8(c.title);
        const qint64 full = ownFullVersionAfter(title, c.before);
        PresentedScreen<ReadBookViewController> shown(
            storeBook(full, BookModel::SourceTrial, title));
        ASSERT_TRUE(shown.open());
        ASSERT_TRUE(searchAnswered(*shown.screen));
        settle();
        // Both rows receive 100 books: in the first that is all the reader owns under the title,
        // in the second the limit cuts off the 101st, which is the full version.
        EXPECT_EQ(shown.screen->searchDAO()->books().size(), 100);
        const QList<QVariantMap> sent = searches();
        // One request, for page 1 with 100 entries. The screen does not go on to a second page
        // when the full version is not on the first.
        ASSERT_EQ(sent.size(), 1);
        // The log masks the key's value.
        EXPECT_TRUE(sent.front().contains(QStringLiteral("key")));
        EXPECT_EQ(sent.front().value(QStringLiteral("pageSize")).toString(), QStringLiteral("100"));
        EXPECT_EQ(sent.front().value(QStringLiteral("currentPage")).toString(),
                  QStringLiteral("1"));
        QVOptionalToastView* dialog = shownDialog(shown.window);
        ASSERT_EQ(dialog != nullptr, c.prompts);
        if (dialog) {
            EXPECT_EQ(dialog->titleLabel()->text(), utf8(BaseReadBookVC::kFullVersionBoughtTitle));
            EXPECT_EQ(dialog->subTitleLabel()->text(),
                      utf8(BaseReadBookVC::kFullVersionBoughtMessage));
            EXPECT_EQ(buttonTitle(dialog->cancelButton()), utf8("取消"));
            EXPECT_EQ(buttonTitle(dialog->doneButton()), utf8("确认"));
            // Confirming is what opens the list of bought books. The observer from SetUp counts
            // it.
            platform::EventInjector(&shown.window).tapView(dialog->doneButton());
            settle();
        }
        EXPECT_EQ(boughtListsOpened_, c.prompts ? 1 : 0);
        // The counter belongs to the fixture and not to the row, so it is set back before the next
        // one.
        boughtListsOpened_ = 0;
    }
}

TEST_F(FullVersionPrompt, EachRenderCallSearchesAnewAndPromptsOncePerSearch) {
    const qint64 full = ownFullVersionAfter(kTrialTitle, 0);
    PresentedScreen<ReadBookViewController> shown(
        storeBook(full, BookModel::SourceTrial, kTrialTitle));
    ASSERT_TRUE(shown.open());
    ASSERT_TRUE(searchAnswered(*shown.screen));
    settle();
    QVOptionalToastView* first = shownDialog(shown.window);
    ASSERT_NE(first, nullptr);
    // The prompt is cancelled, so it must close without opening the list of bought books.
    platform::EventInjector(&shown.window).tapView(first->cancelButton());
    settle();
    EXPECT_EQ(boughtListsOpened_, 0);
    ASSERT_EQ(shownDialog(shown.window), nullptr);

    // The same reply told again prompts no more.
    shown.screen->didFinishDAO(*shown.screen->searchDAO(), std::nullopt);
    settle();
    EXPECT_EQ(shownDialog(shown.window), nullptr);

    // A later render call replaces the search; its reply prompts again.
    const PersonBuyedSearchDAO* before = shown.screen->searchDAO();
    // Rendering again makes a new search object, which may prompt again even though the reader
    // cancelled the first time.
    shown.screen->startToRender();
    EXPECT_NE(shown.screen->searchDAO(), before);
    ASSERT_TRUE(searchAnswered(*shown.screen));
    settle();
    EXPECT_NE(shownDialog(shown.window), nullptr);
    // Only the two render calls sent a request. The repeated reply was passed in by hand and never
    // went through the server.
    EXPECT_EQ(searches().size(), 2);
}

TEST_F(FullVersionPrompt, NoSearchWithoutATrialAReaderOrANetwork) {
    // The reader owns the full version in all rows. If the screen searched, the prompt would be
    // due, so its absence can be put down to the one condition the row changes.
    const qint64 full = ownFullVersionAfter(kTrialTitle, 0);
    struct Case {
        const char* name;
        qint32 source;
        bool loggedIn;
        bool online;
    };
    const Case cases[] = {
        {"a bought book", BookModel::SourceBought, true, true},
        {"a gift", BookModel::SourceGift, true, true},
        {"logged out", BookModel::SourceTrial, false, true},
        {"offline", BookModel::SourceTrial, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Login and network are both set in each row, before the screen is built, so no row
        // depends on what the one before it left behind.
        account_.reader->loggedIn = c.loggedIn;
        platform::Reachability::shared().setOverride(
            c.online ? platform::Reachability::Status::ReachableViaWiFi
                     : platform::Reachability::Status::NotReachable);
        PresentedScreen<ReadBookViewController> shown(storeBook(full, c.source, kTrialTitle));
        ASSERT_TRUE(shown.open());
        settle();
        // The search object must not even exist. A search that was started and went unanswered
        // would also show no dialog, but it would fail here.
        EXPECT_EQ(shown.screen->searchDAO(), nullptr);
        EXPECT_EQ(shownDialog(shown.window), nullptr);
    }
    // Checked after the loop and without clearing the log, so a request sent by any of the rows
    // would be found.
    EXPECT_TRUE(searches().isEmpty());
}

} // namespace

} // namespace readingscreengifttest
