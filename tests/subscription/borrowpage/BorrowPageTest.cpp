// The try-and-borrow page against the store server on loopback and the real database: the
// lender count and its states, a book borrowed from a reader on appearance, the stored copies,
// the download buttons with their overwrite questions, the download bar driven by download
// events, the rules page, and the server's lender count and detail fields.

#include "tests/data/DataTestSupport.h"
#include "tests/library/BorrowYunPanSupport.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/QEBWebViewController.h"
#include "src/app/ScreenFactory.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/DownloadEvents.h"
#include "src/download/ZODOdevDownloadTask.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/subscription/BorrowAndTryReadProcessVC.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/util/DateUtil.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Window.h"

namespace borrowpagetest {

namespace {

using librarytest::settle;
using librarytest::text;
using librarytest::until;
using Page = BorrowAndTryReadProcessVC;

constexpr qint64 kLentBook = 5;  // the seeded lender lends it for 7 days
constexpr qint64 kQuietBook = 6; // nobody lends it
// The reader the tests log in as, and the default owner of a stored copy, so that store() without
// a pin makes a copy the page accepts as the reader's own.
const QString kReader = QStringLiteral("zozuru");
const QString kCount = QStringLiteral("getLendUserCount");

// The trial flag sets both things the trial half depends on, the mark and an address. The current
// time is fixed because a loan's end is compared with the book's own time, which keeps the loan
// tests independent of the day they run.
std::shared_ptr<BookModel> makeBook(qint64 id, bool trial = true) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setEbookId(id);
    book->setTitle(QStringLiteral("西游记"));
    book->setBookFormat(BookModel::FormatEPUB);
    book->setIsTryRead(trial);
    book->setTryDownLoadUrl(trial ? QStringLiteral("https://127.0.0.1/catalogue/trial?id=5")
                                  : QString());
    book->setCurrentTime(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    return book;
}

using Shown = librarytest::Shown<Page>;

// Takes the last matching direct subview of the window, or null if no question is up. The tests
// use the null as an answer too, where no question may appear.
QVOptionalToastView* shownQuestion(platform::Window* window) {
    QVOptionalToastView* found = nullptr;
    for (platform::View* view : window->subviews()) {
        if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
            found = toast;
        }
    }
    return found;
}

// Sends the button's own touch event, so the dialog closes and reports as it would for a finger. A
// missing dialog fails in here and returns to the caller, which goes on.
void tapDialogButton(platform::Window* window, bool done) {
    QVOptionalToastView* question = shownQuestion(window);
    ASSERT_NE(question, nullptr);
    platform::Button* button = done ? question->doneButton() : question->cancelButton();
    ASSERT_NE(button, nullptr);
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
}

// True means that the view itself is not hidden. A button can pass this although the half it sits
// in is hidden.
bool visible(const platform::View* view) {
    return view && !view->isHidden();
}

// Adds to the shared screen fixture what this page reads from: offers on the server, copies in the
// local database, and the download events it listens to.
class BorrowPageTest : public librarytest::ScreenTest {
protected:
    void lend(const QString& user, qint64 bookId, qint64 days) {
        ASSERT_TRUE(server_
                        .hook("POST", QStringLiteral("/borrow/lend-offer"),
                              {{QStringLiteral("user_name"), user},
                               {QStringLiteral("book_id"), QString::number(bookId)},
                               {QStringLiteral("days"), QString::number(days)}})
                        .ok());
    }
    // The stored copy of the current reader, finished.
    static void store(qint64 bookId, qint32 source, const QString& pin = kReader) {
        // Deletes by book id alone, so copies of any owner and source go first and the page finds
        // exactly the copy written below.
        ASSERT_TRUE(
            datatest::exec(QStringLiteral("DELETE FROM ebook WHERE book_id = ?"), {bookId}));
        auto copy = std::make_shared<BookModel>();
        copy->setBookID(bookId);
        copy->setTitle(QStringLiteral("西游记"));
        copy->setUserPin(pin);
        copy->setBookSource(source);
        copy->setBookFormat(BookModel::FormatEPUB);
        RXDBManager::sharedInstance().saveBook(copy, true);
        // The row alone is not enough: a read button is offered for a finished copy, so the
        // download state is set beside it.
        DownloadAssistant::setDownloadState(Page::DownloadFinished, *copy);
    }
    // Leaves no copy of the book for any reader, which is the starting point for tests where
    // nothing may be held.
    static void forget(qint64 bookId) {
        ASSERT_TRUE(
            datatest::exec(QStringLiteral("DELETE FROM ebook WHERE book_id = ?"), {bookId}));
    }
    // The lender count's answer reached the page: its title left the loading text, or a HUD
    // tells a transport failure.
    static bool counted(Shown& shown) {
        // A failed transport leaves the loading title in place, so the title alone would never end
        // the wait. In turn, a HUD left on the screen by something earlier would end it at once,
        // so none may be showing when this is called.
        return until([&] {
            return shown.screen->titleLabel()->text() != text(Page::kLoadingText) ||
                   !librarytest::hudText().isEmpty();
        });
    }
    // Calls a gateway function through the app's client; the reply, or the failure's code.
    static std::pair<QVariantMap, qint64> call(const QString& function, const QVariantMap& body) {
        // Stays empty until a callback has run. Success is stored as the reply with code 0,
        // failure as an empty map with its code, and no answer at all ends as -999.
        std::optional<std::pair<QVariantMap, qint64>> answer;
        ZODOdevAPIClient::defaultClient().POST(
            function, body,
            [&](const QVariant& reply) {
                answer = {{reply.toMap(), 0}};
            },
            [&](const NetError& error, const QVariant&) {
                answer = {{{}, error.code}};
            });
        EXPECT_TRUE(until([&] { return answer.has_value(); }));
        return answer.value_or(std::pair<QVariantMap, qint64>{{}, -999});
    }
    // Settles after posting, so whatever the page does in response is finished when the caller
    // checks it.
    static void post(const char* name, const QVariantMap& info) {
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), {}, info);
        settle();
    }
    // The event carries the book's id and nothing about progress or state. The page reads those
    // from DownloadAssistant, so a test has to set them there before it posts.
    static QVariantMap event(qint64 bookID) {
        return {{QString::fromLatin1(DownloadEvents::kBookIDKey), bookID}};
    }
};

TEST_F(BorrowPageTest, TheLenderCountShowsEachStateAndIsAskedAgainOnEveryAppearance) {
    logIn(kReader);
    // With the seeded lender this makes two. The reader's own offer in the next line would make
    // three if it were counted.
    lend(QStringLiteral("secondlender"), kLentBook, 14);
    lend(kReader, kLentBook, 3); // the reader's own copy is never offered to the reader
    struct Case {
        const char* what;
        qint64 book;
        // Decides whether the lender count is answered normally or fails, and how: by a refusal
        // with a code or by a broken transport.
        const char* fault; // a fault kind for the count, or null
        const char* title;
        const char* icon;
        bool descShown;
        bool borrowShown;
        bool borrowEnabled;
    };
    // In the last row nothing has been updated: loading title, no icon, the button hidden but
    // still enabled. This is the page as it was before the count, while the refusal in the row
    // above does change it.
    const Case cases[] = {
        {"two lenders", kLentBook, nullptr, "当前有2位书友愿意借出本书", Page::kSucceedImage, true,
         true, true},
        {"nobody lends it", kQuietBook, nullptr, "当前无可借阅的人，请稍后重试哈～",
         Page::kEmptyImage, false, true, false},
        {"a refusal", kLentBook, "code", "获取可借阅用户失败，请稍后重试哈～", Page::kEmptyImage,
         false, true, false},
        {"a failed transport", kLentBook, "status", Page::kLoadingText, "", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fault) {
            // One set of fields serves both kinds of fault: a refusal uses the code 5, a failed
            // transport the status 502.
            ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), kCount},
                                            {QStringLiteral("kind"), text(c.fault)},
                                            {QStringLiteral("code"), QStringLiteral("5")},
                                            {QStringLiteral("status"), QStringLiteral("502")}}));
        }
        // Each row has a page of its own, and its first appearance asks for the count, which is
        // where the queued fault strikes.
        Shown shown(makeBook(c.book));
        Page& page = *shown.screen;
        ASSERT_TRUE(counted(shown));
        EXPECT_EQ(page.titleLabel()->text(), text(c.title));
        EXPECT_EQ(page.iconName(), text(c.icon));
        EXPECT_EQ(visible(page.borrowDescLabel()), c.descShown);
        EXPECT_EQ(visible(page.borrowBtn()), c.borrowShown);
        EXPECT_EQ(page.borrowBtn()->isEnabled(), c.borrowEnabled);
        EXPECT_TRUE(visible(page.borrowRuleBtn()));
        EXPECT_FALSE(visible(page.downloadBorrowBtn()));
        EXPECT_FALSE(visible(page.shareBtn()));
        if (c.borrowShown && !c.borrowEnabled) {
            EXPECT_EQ(page.borrowBtn()->backgroundColor(), QColor(242, 242, 242));
            EXPECT_EQ(page.borrowBtn()->currentTitleColor(), QColor(165, 165, 165));
        }
        // Compared as std::string, because comparing the two char pointers would compare addresses
        // and not the text.
        if (std::string(c.what) == "two lenders") {
            EXPECT_EQ(page.borrowDescLabel()->text(), text("借阅成功将扣除10积分~"));
            EXPECT_EQ(page.borrowInfo().userCount(), 2);
            EXPECT_EQ(page.borrowInfo().needScore(), 10);
            // With two lenders the page still holds a single pin, here the seeded lender's.
            EXPECT_EQ(page.borrowInfo().buyBorrowUserPin(), QStringLiteral("lendreader"));
            EXPECT_FALSE(page.borrowInfo().currentDate().isEmpty());
            EXPECT_EQ(page.borrowBtn()->backgroundColor(), QEBConstants::themeMainColor());
        }
        if (std::string(c.what) == "a failed transport") {
            EXPECT_FALSE(librarytest::hudText().isEmpty()) << "the transport's error shows";
        }
    }

    // A model without lenders hides the borrow button.
    Shown shown(makeBook(kLentBook));
    ASSERT_TRUE(counted(shown));
    BorrowInfoModel none;
    // Draws the page straight from an empty model. The title differs by one word from the one
    // after the server's refusal: no book to borrow here, nobody to borrow from there. The button
    // is hidden in this case and not merely greyed out.
    shown.screen->refreshViewInfoWithBorrowInfo(&none, 0);
    EXPECT_EQ(shown.screen->titleLabel()->text(), text("当前无可借阅的书，请稍后重试哈～"));
    EXPECT_FALSE(visible(shown.screen->borrowBtn()));
    EXPECT_FALSE(visible(shown.screen->borrowDescLabel()));

    // Back from another page, the count is asked again.
    ASSERT_TRUE(server_.clearRequestLog());
    // The log was emptied just before, so the one count found at the end belongs to the return and
    // not to the first appearance.
    shown.navigation->pushViewController(new platform::ViewController(), false);
    settle(500);
    shown.navigation->popViewControllerAnimated(false);
    settle(500);
    ASSERT_TRUE(until([&] { return calls(kCount) == 1; }));
}

TEST_F(BorrowPageTest, ABookBorrowedFromAReaderShowsItsLoanWithoutAskingForLenders) {
    logIn(kReader);
    // The same moment that makeBook gives the book as its current time; the ends below are
    // measured from it.
    const QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
    struct Case {
        const char* what;
        QDateTime end;
        const char* title;
        const char* icon;
        // A QString and not a literal, since the first row puts its text together with DateUtil at
        // run time.
        QString desc;
        bool running;
    };
    // The first and last rows mark the limit: a loan that ends exactly at the current time is
    // still running, and one second earlier it is over. An ended loan does not bring the borrow
    // button back, because a book can be borrowed once.
    const Case cases[] = {
        {"ends with the server's time", now, "您已经成功借阅该书", Page::kSucceedImage,
         DateUtil::calculateDaysFrom(now, now) + text(",到期后将自动归还"), true},
        {"three days left", now.addDays(3), "您已经成功借阅该书", Page::kSucceedImage,
         text("还可借阅3 天,到期后将自动归还"), true},
        {"ended", now.addSecs(-1), "您已经借过此书", Page::kNotMuchImage,
         text("每本书只能借阅一次哦~"), false},
    };
    ASSERT_TRUE(server_.clearRequestLog());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<BookModel> book = makeBook(kLentBook);
        book->setIsAlreadyBuyBorrow(true);
        book->setBuyBorrowEndTime(c.end);
        Shown shown(book);
        Page& page = *shown.screen;
        // No wait is needed here: the page draws a loan from the book alone, without asking the
        // server.
        EXPECT_EQ(page.titleLabel()->text(), text(c.title));
        EXPECT_EQ(page.iconName(), text(c.icon));
        EXPECT_EQ(page.borrowDescLabel()->text(), c.desc);
        EXPECT_FALSE(visible(page.borrowBtn()));
        EXPECT_EQ(visible(page.downloadBorrowBtn()), c.running);
        EXPECT_EQ(visible(page.shareBtn()), c.running);
        EXPECT_EQ(visible(page.borrowRuleBtn()), !c.running);
    }
    // Gives a count that was sent by mistake time to reach the server before its absence is
    // checked.
    settle(500);
    EXPECT_EQ(calls(kCount), 0);
}

TEST_F(BorrowPageTest, TheLayoutFollowsTheDeviceAndTheTrialHalfShowsOnlyWithATrial) {
    logIn(kReader);
    for (const char* profile : {"phone", "tablet"}) {
        SCOPED_TRACE(profile);
        const platform::DeviceProfile::Override device(QString::fromLatin1(profile));
        // The device type is remembered once it has been asked for, so it has to be forgotten
        // after each switch of the profile. Otherwise the tablet round would be laid out as a
        // phone.
        QEBConstants::forgetDeviceType();
        const bool pad = platform::DeviceProfile::current().isPad();
        Shown shown(makeBook(kLentBook));
        Page& page = *shown.screen;
        EXPECT_EQ(page.title(), text("试读·借阅"));
        const qreal width = page.borrowView()->frame().width();
        // A tablet's button has a fixed width, a phone's leaves 32 points on either side. In a
        // view 375 wide that gives 311 at x = 32; on a tablet 768 wide, 368 at x = 200.
        const qreal buttonWidth = pad ? 368 : width - 64;
        const QRectF button = page.borrowBtn()->frame();
        EXPECT_EQ(button.size(), QSizeF(buttonWidth, 44));
        EXPECT_EQ(button.x(), (width - buttonWidth) / 2);
        // Borrow, download and read share one frame and take turns in it, so which of them is
        // hidden decides what the reader sees.
        EXPECT_EQ(page.downloadBorrowBtn()->frame(), button);
        EXPECT_EQ(page.readFromBorrowBtn()->frame(), button);
        // The rules link is 64 narrower on each side than the button and starts right at its lower
        // edge.
        EXPECT_EQ(page.borrowRuleBtn()->frame(),
                  QRectF(button.x() + 64, button.bottom(), buttonWidth - 128, 44));
        EXPECT_EQ(page.shareBtn()->frame().top(), button.bottom() + 8);
        EXPECT_EQ(page.titleLabel()->frame().height(), pad ? 20 : 18);
        EXPECT_EQ(page.tryReadView()->frame().top(), page.borrowView()->frame().bottom());
        EXPECT_TRUE(visible(page.tryReadView()));
        EXPECT_TRUE(visible(page.tryReadBtn()));
        EXPECT_FALSE(visible(page.readFromTryBtn()));
        EXPECT_EQ(page.tryReadBtn()->frame(), page.readFromTryBtn()->frame());
        EXPECT_EQ(page.tryReadDescLabel()->text(), text("您还可以试读哦"));
        EXPECT_FALSE(visible(page.progressView()));
    }
    // The override ended with the loop, but the remembered type is still the tablet's and has to
    // go too.
    QEBConstants::forgetDeviceType();
    Shown without(makeBook(kLentBook, false));
    EXPECT_FALSE(visible(without.screen->tryReadView()));
    // This book is still marked as having a trial. Without an address the half is hidden all the
    // same, so it takes both to show it.
    std::shared_ptr<BookModel> emptyAddress = makeBook(kLentBook);
    emptyAddress->setTryDownLoadUrl(QString());
    Shown noAddress(emptyAddress);
    EXPECT_FALSE(visible(noAddress.screen->tryReadView()));
}

TEST_F(BorrowPageTest, AStoredFinishedCopyShowsItsReadButtonOnAppearance) {
    logIn(kReader);
    {
        // Each block has its own page, which is gone before the next block changes the database.
        store(kQuietBook, BookModel::SourceTrial);
        Shown shown(makeBook(kQuietBook));
        EXPECT_FALSE(visible(shown.screen->tryReadBtn()));
        EXPECT_TRUE(visible(shown.screen->readFromTryBtn()));
    }
    {
        store(kLentBook, BookModel::SourceBuyBorrow);
        std::shared_ptr<BookModel> book = makeBook(kLentBook);
        book->setIsAlreadyBuyBorrow(true);
        // Two days past the book's own time, so the loan counts as running.
        book->setBuyBorrowEndTime(book->currentTime().addDays(2));
        Shown shown(book);
        EXPECT_FALSE(visible(shown.screen->borrowBtn()));
        // Both are reported as visible: the download button is not hidden when the read button
        // appears in the same frame.
        EXPECT_TRUE(visible(shown.screen->downloadBorrowBtn()));
        EXPECT_TRUE(visible(shown.screen->readFromBorrowBtn()));
        // A finished borrowed copy changes the upper half; the trial half keeps its download
        // button.
        EXPECT_TRUE(visible(shown.screen->tryReadBtn()));
    }
    {
        // Another reader's copy is not this reader's.
        store(kQuietBook, BookModel::SourceTrial, QStringLiteral("someoneelse"));
        // The same book and source as in the first block, with just the owner changed, so the pin
        // is what makes the difference.
        Shown shown(makeBook(kQuietBook));
        EXPECT_TRUE(visible(shown.screen->tryReadBtn()));
        EXPECT_FALSE(visible(shown.screen->readFromTryBtn()));
    }
}

TEST_F(BorrowPageTest, TheDownloadButtonsAskBeforeReplacingAnotherCopyAndOpenTheirOwn) {
    logIn(kReader);
    struct Case {
        const char* what;
        bool trialButton; // "下载试读", else "下载阅读"
        // The source of the copy already on the shelf, or nothing.
        std::optional<qint32> held;
        const char* question; // null: no question
        bool confirm;
        bool opens;
        // The source the new download must carry, or nothing when no download may start.
        std::optional<qint32> downloadsAs;
    };
    // A copy that serves the purpose is opened without asking: a bought one for the trial button,
    // the borrowed one for the borrow button. Other copies are replaced after a question that
    // names them, and a reader's loan and a store loan are named alike. Cancelling neither opens
    // nor downloads.
    const Case cases[] = {
        {"trial, nothing held", true, std::nullopt, nullptr, false, false, BookModel::SourceTrial},
        {"trial over a bought copy", true, BookModel::SourceBought, nullptr, false, true,
         std::nullopt},
        {"trial over a reader's loan", true, BookModel::SourceBuyBorrow,
         "您的书架上已有用户借阅本，是否下载试读本覆盖它？", true, false, BookModel::SourceTrial},
        {"trial over a store loan, cancelled", true, BookModel::SourceStoreBorrow,
         "您的书架上已有用户借阅本，是否下载试读本覆盖它？", false, false, std::nullopt},
        {"trial over a card copy", true, BookModel::SourceSubscription,
         "您的书架上已有Zest本，是否下载试读本覆盖它？", true, false, BookModel::SourceTrial},
        {"borrowed, nothing held", false, std::nullopt, nullptr, false, false,
         BookModel::SourceBuyBorrow},
        {"borrowed over a trial", false, BookModel::SourceTrial,
         "您的书架上已有试读本，是否下载借阅本覆盖它？", true, false, BookModel::SourceBuyBorrow},
        {"borrowed over a card copy, cancelled", false, BookModel::SourceSubscription,
         "您的书架上已有Zest本，是否下载借阅本覆盖它？", false, false, std::nullopt},
        {"borrowed over its own copy", false, BookModel::SourceBuyBorrow, nullptr, false, true,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fixes what the shelf holds for each row, as the row before may have left a copy behind.
        if (c.held) {
            store(kQuietBook, *c.held);
        } else {
            forget(kQuietBook);
        }
        std::shared_ptr<BookModel> book = makeBook(kQuietBook);
        Shown shown(book);
        Page& page = *shown.screen;
        // New listeners for each row, so the counts start at zero. They are in place before the
        // tap, because the page may post as soon as it is handled.
        librarytest::Posts deletes(LocalBooksVC::kDeleteWithBookModelNotification);
        librarytest::Posts opens(kWillOpenToReadNotification);
        if (c.trialButton) {
            page.onTapDownloadFromTryRead();
        } else {
            page.onTapdownloadFromBuyedBorrow();
        }
        settle();
        QVOptionalToastView* question = shownQuestion(shown.window.get());
        EXPECT_EQ(question != nullptr, c.question != nullptr);
        if (question) {
            EXPECT_EQ(question->title(), text(c.question));
            tapDialogButton(shown.window.get(), c.confirm);
            EXPECT_EQ(deletes.count, c.confirm ? 1 : 0);
            if (c.confirm) {
                EXPECT_EQ(deletes.last, book);
                // Replacing a copy also takes the read button from the other half, whose copy is
                // about to go: confirming a trial resets the borrow half, and confirming a borrow
                // resets the trial half.
                if (c.trialButton) {
                    EXPECT_TRUE(visible(page.borrowBtn()));
                    EXPECT_FALSE(visible(page.readFromBorrowBtn()));
                } else {
                    EXPECT_TRUE(visible(page.tryReadBtn()));
                    EXPECT_FALSE(visible(page.readFromTryBtn()));
                }
                // One millisecond short of the delay and then the last one, which fixes the moment
                // of the download exactly. The old copy's removal gets that time before the new
                // download starts.
                settle(Page::kDownloadAfterRemoveMs - 1);
                EXPECT_EQ(taskFor(kQuietBook), nullptr) << "not before half a second";
                settle(1);
            }
        }
        // Pins the opening the same way. Rows that open a copy ask no question, so their delay
        // counts from the tap.
        settle(Page::kOpenDelayMs - 1);
        EXPECT_EQ(opens.count, 0);
        settle(1);
        EXPECT_EQ(opens.count, c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(opens.last, book);
        }
        const std::shared_ptr<ZODOdevDownloadTask> task = taskFor(kQuietBook);
        EXPECT_EQ(task != nullptr, c.downloadsAs.has_value());
        if (task && c.downloadsAs) {
            // The download is marked with the source of the button that was tapped and not with
            // that of the copy it replaces. Its order id is the book's id as text.
            EXPECT_EQ(task->ebook()->bookSource(), *c.downloadsAs);
            EXPECT_EQ(task->ebook()->orderID(), QString::number(kQuietBook));
        }
        // Otherwise the next row would find this row's task for the same book.
        dropDownloads();
    }
}

TEST_F(BorrowPageTest, DownloadEventsOfTheBookDriveTheBarInItsHalf) {
    logIn(kReader);
    // With a stored copy the page might show a read button, and the bar could not be checked
    // against the download button.
    forget(kQuietBook);
    std::shared_ptr<BookModel> book = makeBook(kQuietBook);
    Shown shown(book);
    Page& page = *shown.screen;
    ASSERT_NE(page.downloadMsgHandler(), nullptr);
    DownloadProgressView* bar = page.progressView();

    // The trial copy: the bar covers the try-read button.
    book->setBookSource(BookModel::SourceTrial);
    struct Step {
        const char* what;
        int state;
        float progress;
        const char* shows;
    };
    // The label shows whole percent, so 42.4 reads 42%, while the bar's width keeps the fraction,
    // 0.424 of the whole. A paused download keeps its bar and still counts as downloading.
    const Step steps[] = {
        {"waiting", Page::DownloadWaiting, 0, "等待中"},
        {"running", Page::DownloadRunning, 42.4f, "42%"},
        {"paused", Page::DownloadPaused, 42.4f, "继续下载..."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // State and progress come first, because the event posted next names just the book and the
        // page looks up the rest.
        DownloadAssistant::setDownloadState(step.state, *book);
        DownloadAssistant::setDownloadProgress(step.progress, *book);
        post(step.state == Page::DownloadPaused    ? DownloadEvents::kQVMsgDownloadBookPaused
             : step.state == Page::DownloadRunning ? DownloadEvents::kQVMsgDownloadBookProgress
                                                   : DownloadEvents::kQVMsgDownloadBookWaiting,
             event(kQuietBook));
        EXPECT_TRUE(visible(bar));
        EXPECT_EQ(bar->superview(), page.tryReadView());
        EXPECT_EQ(bar->frame().top(), page.tryReadBtn()->frame().top());
        EXPECT_EQ(bar->oneLabel()->text(), text(step.shows));
        EXPECT_TRUE(page.isDownloading());
        if (step.state == Page::DownloadRunning) {
            EXPECT_NEAR(bar->oneView()->frame().width() / bar->frame().width(), 0.424, 0.002);
        }
    }

    // Another book's events change nothing.
    DownloadAssistant::setDownloadState(Page::DownloadFailed, *book);
    // The shown book's own state already reads failed. If the page took this event for its own,
    // the label would turn to the failure text, so the unchanged label shows that the id was
    // compared.
    post(DownloadEvents::kQVMsgDownloadBookFailed,
         {{QString::fromLatin1(DownloadEvents::kBookIDKey), kLentBook},
          {QString::fromLatin1(DownloadEvents::kTitleKey), text("别的书")}});
    EXPECT_EQ(bar->oneLabel()->text(), text("继续下载..."));
    EXPECT_EQ(librarytest::hudText(), QString());

    // A tap while it downloads starts nothing.
    page.onTapDownloadFromTryRead();
    // The page has not yet heard of the failure of its own book. It goes by what the events told
    // it, and so still refuses a second download.
    settle();
    EXPECT_EQ(librarytest::hudText(), text("正在下载中，请稍后重试哈～"));
    EXPECT_EQ(taskFor(kQuietBook), nullptr);
    settle(1500);

    // A failure names the book and hands the half back to its button.
    post(DownloadEvents::kQVMsgDownloadBookFailed,
         {{QString::fromLatin1(DownloadEvents::kBookIDKey), kQuietBook},
          {QString::fromLatin1(DownloadEvents::kTitleKey), text("西游记")},
          {QString::fromLatin1(DownloadEvents::kMessageKey), text("空间不足")}});
    EXPECT_EQ(librarytest::hudText(), text("《西游记》下载失败(空间不足)"));
    EXPECT_EQ(bar->oneLabel()->text(), text("下载失败"));
    EXPECT_FALSE(page.isDownloading());
    // The failure text stays on the bar for a while before the bar goes away, so the button is
    // checked after two seconds and a little.
    settle(2100);
    EXPECT_FALSE(visible(bar));
    // The bar is used again for the next download, so it must be opaque again once hidden, or it
    // would come back transparent.
    EXPECT_EQ(bar->alpha(), 1.0);
    EXPECT_TRUE(visible(page.tryReadBtn()));

    // The borrowed copy: the bar moves to the upper half; a finish with a stored copy shows the
    // borrowed "阅读" button.
    book->setBookSource(BookModel::SourceBuyBorrow);
    DownloadAssistant::setDownloadState(Page::DownloadRunning, *book);
    DownloadAssistant::setDownloadProgress(10, *book);
    post(DownloadEvents::kQVMsgDownloadBookProgress, event(kQuietBook));
    // The same bar object as before, moved from the trial half to the borrow half because the
    // book's source changed.
    EXPECT_EQ(bar->superview(), page.borrowView());
    EXPECT_EQ(bar->frame().top(), page.borrowBtn()->frame().top());
    EXPECT_EQ(bar->oneLabel()->text(), text("10%"));
    // Written before the finish is announced, since the page looks for the stored copy when the
    // event arrives.
    store(kQuietBook, BookModel::SourceBuyBorrow);
    DownloadAssistant::setDownloadState(Page::DownloadFinished, *book);
    post(DownloadEvents::kQVMsgDownlaodBookFinished, event(kQuietBook));
    EXPECT_FALSE(page.isDownloading());
    EXPECT_FALSE(visible(page.borrowBtn()));
    EXPECT_TRUE(visible(page.readFromBorrowBtn()));
    settle(2100);
    EXPECT_FALSE(visible(bar));

    // Away, the page hears nothing; back, a finished trial copy shows its "阅读" at once.
    shown.navigation->pushViewController(new platform::ViewController(), false);
    settle(500);
    // The page stops listening while another covers it, so events posted in the meantime are lost
    // to it.
    EXPECT_EQ(page.downloadMsgHandler(), nullptr);
    // Puts the trial half back by hand to how it looks before a finish, so that a change by the
    // event, or by the return, can be seen.
    page.tryReadBtn()->setHidden(false);
    page.readFromTryBtn()->setHidden(true);
    store(kQuietBook, BookModel::SourceTrial);
    post(DownloadEvents::kQVMsgDownlaodBookFinished, event(kQuietBook));
    EXPECT_FALSE(visible(page.readFromTryBtn()));
    shown.navigation->popViewControllerAnimated(false);
    settle(500);
    // Coming back sets up the listening again and reads the stored copies anew, which makes up for
    // the finish that was missed.
    EXPECT_NE(page.downloadMsgHandler(), nullptr);
    EXPECT_FALSE(visible(page.tryReadBtn()));
    EXPECT_TRUE(visible(page.readFromTryBtn()));
}

TEST_F(BorrowPageTest, TheRulesLinkOpensTheStoresRulesPage) {
    logIn(kReader);
    Shown shown(makeBook(kLentBook));
    // Goes through the control and not the handler, so the link's connection to its action is
    // tested too.
    shown.screen->borrowRuleBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle(1000);
    // Gives null if some other screen was pushed, which the next line reports.
    auto* rules = qobject_cast<QEBWebViewController*>(shown.navigation->topViewController());
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->vcTitle(), text("借阅规则"));
    EXPECT_TRUE(rules->urlToLoad().path().endsWith(QStringLiteral("/borrowRule.html")))
        << rules->urlToLoad().toString().toStdString();
    // The store serves it.
    platform::HttpRequest request(
        QUrl(server_.httpUrl().toString() + QStringLiteral("/m/borrowRule.html")),
        platform::HttpMethod::Get);
    // Asks the test server's own plain address for the page and not the address the controller was
    // given, so this checks what is served and the lines above check where the link points.
    const platform::HttpResponse page =
        platform::HttpClient::shared().sendAndWait(std::move(request));
    EXPECT_EQ(page.statusCode, 200);
    EXPECT_TRUE(QString::fromUtf8(page.body).contains(text("借阅规则")));
}

TEST_F(BorrowPageTest, TheServerCountsOnlyReadersWhoLendTheirBoughtCopyNow) {
    logIn(kReader);
    const QString ebookId = QStringLiteral("ebookId");
    auto count = [&](qint64 book) { return call(kCount, {{ebookId, book}}); };

    const auto seeded = count(kLentBook);
    EXPECT_EQ(seeded.second, 0);
    EXPECT_EQ(seeded.first.value(QStringLiteral("count")).toLongLong(), 1);
    EXPECT_EQ(seeded.first.value(QStringLiteral("score")).toLongLong(), 10);
    EXPECT_EQ(seeded.first.value(QStringLiteral("lendPin")).toString(),
              QStringLiteral("lendreader"));
    EXPECT_FALSE(seeded.first.value(QStringLiteral("currentTime")).toString().isEmpty());
    EXPECT_EQ(count(kQuietBook).second, 22);
    // An id that is no number and a missing id get the same code 1, apart from the 22 for a book
    // that nobody lends.
    EXPECT_EQ(call(kCount, {{ebookId, QStringLiteral("x")}}).second, 1);
    EXPECT_EQ(call(kCount, {}).second, 1);

    // The reader's own offer is not counted for the reader; a lender whose switch is off is
    // not counted.
    lend(kReader, kQuietBook, 5);
    // The reader's own offer leaves the answer at 22, the same as with no offer at all.
    EXPECT_EQ(count(kQuietBook).second, 22);
    lend(QStringLiteral("offlender"), kQuietBook, 5);
    // Two offers exist now, but the count is 1. This lender's switch is still on here; the next
    // step turns it off, and the answer falls back to 22.
    EXPECT_EQ(count(kQuietBook).first.value(QStringLiteral("count")).toLongLong(), 1);
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/borrow/lend-switch"),
                          {{QStringLiteral("user_name"), QStringLiteral("offlender")},
                           {QStringLiteral("offered"), QStringLiteral("1")},
                           {QStringLiteral("lending"), QStringLiteral("0")}})
                    .ok());
    EXPECT_EQ(count(kQuietBook).second, 22);

    // The book's detail tells whether readers lend it, for how long, and the reader's loan.
    auto detail = [&](qint64 book) {
        // Each call asks the server anew, so the map taken before the loan is not changed by it
        // and the detail has to be fetched again afterwards.
        return call(QStringLiteral("newBookDetail"), {{QStringLiteral("bookId"), book}})
            .first.value(QStringLiteral("detail"))
            .toMap();
    };
    const QVariantMap lent = detail(kLentBook);
    EXPECT_TRUE(lent.value(QStringLiteral("isBuyBorrow")).toBool());
    EXPECT_EQ(lent.value(QStringLiteral("canBuyBorrowDays")).toLongLong(), 7);
    EXPECT_FALSE(lent.value(QStringLiteral("isAlreadyUserBuyBorrow")).toBool());
    EXPECT_FALSE(detail(kQuietBook).value(QStringLiteral("isBuyBorrow")).toBool())
        << "only the reader and a lender whose switch is off offer it";
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/borrow/user"),
                          {{QStringLiteral("user_name"), kReader},
                           {QStringLiteral("book_id"), QString::number(kLentBook)},
                           {QStringLiteral("hours_left"), QStringLiteral("48")}})
                    .ok());
    // The loan set up just above has 48 hours left. The detail now reports it as the reader's own
    // and gives an end time along with it.
    const QVariantMap borrowed = detail(kLentBook);
    EXPECT_TRUE(borrowed.value(QStringLiteral("isAlreadyUserBuyBorrow")).toBool());
    EXPECT_FALSE(borrowed.value(QStringLiteral("userBuyBorrowEndTime")).toString().isEmpty());
}

} // namespace

} // namespace borrowpagetest
