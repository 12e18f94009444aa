// Which buttons the phone bar and the tablet head bar show for a book, in which colours and
// with which titles, also across refreshes; the download shown in their place; the enterprise
// edition's reading button; and the cart and review group.

#include "tests/store/detail_bars/BarsTestSupport.h"

#include "src/app/AppManager.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadEvents.h"
#include "src/store/detail/BookDetailCombinationBtn.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"

#include "tests/commerce/payment/PayScreenSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

namespace barchoicetest {

namespace {

using namespace barstest;

// The same pin goes to the installed reader and onto stored copies, which is what makes a copy
// count as this reader's own.
constexpr char kChoicePin[] = "barreader";

// The fixture signs in one reader for each test. Books written by storeCopy are not removed in
// TearDown, so tests use book ids of their own to stay independent.
class BarChoice : public ::testing::Test {
protected:
    void SetUp() override {
        UserPinProvider::install(std::make_shared<Reader>(QString::fromLatin1(kChoicePin)));
    }
    // The reader and the message overlay are shared by the whole process, so both are cleared
    // here. Pending events run last, so that nothing queued by this test arrives during the next
    // one.
    void TearDown() override {
        UserPinProvider::install(nullptr);
        platform::ProgressHud::dismiss();
        testsupport::processEvents();
    }
    // The reader's stored copy of the book with that source.
    static void storeCopy(qint64 id, qint32 source) {
        auto copy = saleBook(id);
        // The pin must match the one installed in SetUp, because the bars are expected to react to
        // the copy as the current reader's.
        copy->setUserPin(QString::fromLatin1(kChoicePin));
        copy->setBookSource(source);
        RXDBManager::sharedInstance().saveBook(copy, true);
    }
    // Moves the test clock on and runs the events after dismissing, so that an earlier message is
    // really gone before a later check of isVisible.
    static void dismissHud() {
        platform::ProgressHud::dismiss();
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
    }
    // Sends a download notification the way the bars receive it. Only the notification is sent:
    // the download state in the book model is set separately with setDownload, and has to be set
    // first.
    static void post(const char* event, qint64 id, const QVariantMap& more = {}) {
        QVariantMap info{{QString::fromLatin1(DownloadEvents::kBookIDKey), id},
                         {QString::fromLatin1(DownloadEvents::kTitleKey), text("《测试书》")},
                         {QString::fromLatin1(DownloadEvents::kMessageKey), QString()}};
        // Inserting into a QVariantMap replaces the value of an existing key, so a caller can
        // override the defaults. The failure step uses this to put a reason in place of the empty
        // message.
        for (auto it = more.begin(); it != more.end(); ++it) {
            info.insert(it.key(), it.value());
        }
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(event), {}, info);
    }
};

// One row describes a change to a fresh saleBook and what a bar must then show. Both bar tests run
// over the same rows, so a changed row affects the phone bar and the head bar alike.
struct Choice {
    const char* name;
    std::function<void(BookModel&)> state;
    // Compared as a whole list, so both the names and their order must match what shown() returns,
    // and a button that is not listed must be hidden.
    QStringList shown;
    // Colours are 0 or 1. On the head bar's buy button, 1 stands for a near-white title and 0 for
    // a dark one. In the rows that check both, the card and buy buttons have opposite values.
    int cardColor; // -1: not looked at
    int buyColor;  // -1: not looked at
    const char* buyTitle;
    const char* borrowTitle; // nullptr: not looked at
};

// The table is built once, on the first call, and returned by reference. Each row's function
// receives its own new book, so rows cannot influence one another.
const std::vector<Choice>& choices() {
    static const std::vector<Choice> table{
        {"free", [](BookModel& b) { b.setIsFreeBook(true); }, {"read"}, -1, -1, "购买", nullptr},
        {"bought",
         [](BookModel& b) { b.setIsAlreadyBuy(true); },
         {"read"},
         -1,
         -1,
         "购买",
         nullptr},
        {"card reading allowed, store lends 14 days",
         [](BookModel& b) {
             // Permission to read by card gives the card button colour 1 and drops buy to 0. The
             // 14 days end up in the borrow title, "借阅 14天".
             b.setIsUserCanFluentRead(true);
             b.setIsStoreBorrow(true);
             b.setCanStoreBorrowDays(14);
         },
         {"card", "buy", "borrow"},
         1,
         0,
         "购买",
         "借阅 14天"},
        {"card reading not allowed, lent by buyers",
         [](BookModel& b) { b.setIsBuyBorrow(true); },
         {"card", "buy", "tryAndBorrow"},
         0,
         1,
         "购买",
         nullptr},
        {"not in the catalogue, with a trial",
         [](BookModel& b) {
             // This flag alone takes the card button away, even though the next line allows the
             // reader to use it. Buy then has colour 1.
             b.setIsFluentRead(false);
             b.setIsUserCanFluentRead(true);
             b.setIsTryRead(true);
             // The trial button needs the address as well as the flag. A later row sets only the
             // flag and expects no "try".
             b.setTryDownLoadUrl(QStringLiteral("https://t/1.epub"));
         },
         {"buy", "try"},
         -1,
         1,
         "购买",
         nullptr},
        {"not for sale",
         [](BookModel& b) {
             b.setIsCanBuy(false);
             b.setIsUserCanFluentRead(true);
         },
         {"card"},
         1,
         -1,
         "购买",
         nullptr},
        {"a trial without its address",
         [](BookModel& b) { b.setIsTryRead(true); },
         {"card", "buy"},
         0,
         1,
         "购买",
         nullptr},
        {"store lending ended a second before the server time",
         [](BookModel& b) {
             // The time is read once and used for both values, so the end lies exactly one second
             // before the current time. Two readings would make the gap vary.
             const QDateTime now = QDateTime::currentDateTime();
             b.setIsStoreBorrow(true);
             b.setCanStoreBorrowDays(14);
             b.setCurrentTime(now);
             // With the end passed, borrow is not offered although the lending flag and the 14
             // days are still set, and the trial takes its place in the list.
             b.setStoreBorrowEndTime(now.addSecs(-1));
             b.setIsTryRead(true);
             b.setTryDownLoadUrl(QStringLiteral("https://t/2.epub"));
         },
         {"card", "buy", "try"},
         0,
         1,
         "购买",
         nullptr},
        {"store lending without an end",
         [](BookModel& b) {
             b.setIsStoreBorrow(true);
             // This row sets neither an end nor a number of days. Lending is still offered, and
             // the title is plain "借阅" without a day count.
             b.setCurrentTime(QDateTime::currentDateTime());
         },
         {"card", "buy", "borrow"},
         0,
         1,
         "购买",
         "借阅"},
        {"no price",
         [](BookModel& b) { b.setQvPrice(0); },
         {"card", "buy"},
         0,
         1,
         "暂无报价",
         nullptr},
        {"format not set",
         [](BookModel& b) { b.setBookFormat(BookModel::FormatNotSet); },
         {},
         -1,
         -1,
         "购买",
         nullptr},
        {"a paper book", [](BookModel& b) { b.setIsEBook(false); }, {}, -1, -1, "购买", nullptr},
        {"a card product",
         [](BookModel& b) {
             // The id is what makes this a card product. Such a book shows buy alone, and the zero
             // price separates the two bars: the phone says "暂无报价" while the head bar keeps "购买".
             b.setBookID(30104683);
             b.setQvPrice(0);
         },
         {"buy"},
         -1,
         1,
         "暂无报价",
         nullptr},
    };
    return table;
}

} // namespace

TEST_F(BarChoice, ThePhoneBarFollowsTheBook) {
    for (const Choice& c : choices()) {
        SCOPED_TRACE(c.name);
        // A new bar for each row matters, because a refresh can leave buttons from the previous
        // book in place.
        BookDetailToolBar bar(QRectF(0, 623, 375, 44));
        EXPECT_TRUE(bar.isHidden()) << "a new bar waits for its book";
        auto book = saleBook(7001);
        c.state(*book);
        bar.refreshWithBookModel(book);
        EXPECT_EQ(shown(bar), c.shown);
        if (c.cardColor >= 0) {
            EXPECT_EQ(bar.zestreadBtn()->color(), unsigned(c.cardColor));
        }
        if (c.buyColor >= 0) {
            EXPECT_EQ(bar.buyBtn()->color(), unsigned(c.buyColor));
        }
        // The title is checked in every row, including those where the buy button is hidden, so
        // "购买" is expected there too.
        EXPECT_EQ(bar.buyBtn()->titleLb()->text(), text(c.buyTitle));
        if (c.borrowTitle) {
            EXPECT_EQ(bar.borrowBtn()->titleForState(platform::Control::StateNormal),
                      text(c.borrowTitle));
        }
    }
}

TEST_F(BarChoice, TheHeadBarFollowsTheBookAndMovesTheRightButton) {
    for (const Choice& c : choices()) {
        SCOPED_TRACE(c.name);
        BookDetailHeadBar bar(QRectF(0, 0, 400, 26));
        auto book = saleBook(7002);
        c.state(*book);
        bar.refreshWithBookModel(book);
        EXPECT_EQ(shown(bar), c.shown);
        if (c.cardColor >= 0) {
            EXPECT_EQ(bar.zestreadPadBtn()->color(), unsigned(c.cardColor));
        }
        // The head bar differs from the phone here: a card product keeps "购买" even at price 0,
        // while an ordinary book without a price shows "暂无报价" on both.
        const bool cardProduct = book->isZestReadCard();
        EXPECT_EQ(bar.buyPadBtn()->titleForState(platform::Control::StateNormal),
                  text(cardProduct ? "购买" : c.buyTitle));
        if (c.buyColor >= 0) {
            EXPECT_EQ(bar.buyPadBtn()->titleColorForState(platform::Control::StateNormal),
                      c.buyColor == 1 ? QColor(252, 252, 252) : QColor(51, 51, 51));
        }
    }
    // Without the card button the borrow button stands where it would be.
    BookDetailHeadBar bar(QRectF(0, 0, 400, 26));
    auto book = saleBook(7003);
    // Removing the card button is the precondition for the positions checked below: buy at 0 and
    // borrow at 102.
    book->setIsFluentRead(false);
    book->setIsStoreBorrow(true);
    bar.refreshWithBookModel(book);
    EXPECT_EQ(bar.buyPadBtn()->frame().x(), 0);
    EXPECT_EQ(bar.borrowPadBtn()->frame().x(), 102);
}

// One bar is refreshed again and again, and each expected list depends on the refresh before it,
// so the steps cannot be reordered.
TEST_F(BarChoice, RefreshesKeepWhatTheirStepsDoNotTouch) {
    BookDetailToolBar bar(QRectF(0, 623, 375, 44));
    auto lent = saleBook(7010);
    lent->setIsBuyBorrow(true);
    bar.refreshWithBookModel(lent);
    EXPECT_EQ(shown(bar), (QStringList{"card", "buy", "tryAndBorrow"}));
    // A free book leaves try-and-borrow as it was, under the read button.
    auto free = saleBook(7010);
    free->setIsFreeBook(true);
    bar.refreshWithBookModel(free);
    // A new bar would show only "read" for a free book, as the first table row says. Here
    // "tryAndBorrow" is left over from the previous refresh.
    EXPECT_EQ(shown(bar), (QStringList{"tryAndBorrow", "read"}));
    // The store lends it again: borrow, then "借阅" once the reader's copy is a loan.
    auto store = saleBook(7010);
    store->setIsStoreBorrow(true);
    store->setCanStoreBorrowDays(14);
    bar.refreshWithBookModel(store);
    EXPECT_EQ(shown(bar), (QStringList{"card", "buy", "borrow"}));
    EXPECT_EQ(bar.borrowBtn()->titleForState(platform::Control::StateNormal), text("借阅 14天"));
    // The model is the same object as before and only the stored copy is new. The title losing its
    // 14 days therefore shows that a refresh looks up the reader's copy.
    storeCopy(7010, BookModel::SourceStoreBorrow);
    bar.refreshWithBookModel(store);
    EXPECT_EQ(bar.borrowBtn()->titleForState(platform::Control::StateNormal), text("借阅"));
    // A card product on a bar that showed a book: only the buy button changes.
    auto card = saleBook(30104684);
    // A running download is set on purpose, so that the hidden progress label below proves
    // something.
    setDownload(*card, DownloadAssistant::StateRunning, 12);
    bar.refreshWithBookModel(card);
    EXPECT_TRUE(bar.buyBtn()->color() == 1 && !bar.buyBtn()->isHidden());
    EXPECT_TRUE(bar.pregressLb()->isHidden()) << "a card product never shows a download";
    // A new bar shows a card product's buy button alone.
    BookDetailToolBar fresh(QRectF(0, 623, 375, 44));
    fresh.refreshWithBookModel(card);
    EXPECT_EQ(shown(fresh), QStringList{"buy"});
}

TEST_F(BarChoice, TheEnterpriseEditionHasTheTeamButton) {
    AppManager& app = AppManager::sharedManager();
    // Two passes cover a team with a short name, giving "星河专享", and one with an empty name, which
    // falls back to "团队专享".
    for (const char* company : {"星河", ""}) {
        auto team = std::make_shared<QVTeamInfoModel>();
        team->setIsCompanyVersion(true);
        team->setCompanyShort(text(company));
        app.setTeamInfo(team);
        // The edition must be switched on before the bar is built, because the bar settles on its
        // reading button at construction. The checks that follow run before any refresh.
        app.setCurrentIsTeamVesion(true);
        BookDetailToolBar bar(QRectF(0, 623, 375, 44));
        EXPECT_EQ(bar.teamReadBtn()->superview(), &bar);
        // The card button still exists in this edition but was never placed in the bar, so it can
        // be asked for its superview.
        EXPECT_EQ(bar.zestreadBtn()->superview(), nullptr);
        EXPECT_EQ(bar.teamReadBtn()->titleLb()->text(), text("立即阅读"));
        EXPECT_EQ(bar.teamReadBtn()->teamNameLb()->text(),
                  *company ? text("星河专享") : text("团队专享"));
        auto book = saleBook(7020);
        book->setIsUserCanFluentRead(true);
        bar.refreshWithBookModel(book);
        EXPECT_EQ(shown(bar), (QStringList{"team", "buy"}));
        EXPECT_EQ(bar.teamReadBtn()->color(), 1u);
        EXPECT_EQ(bar.teamReadBtn()->backgroundColor(), QEBConstants::themeMainColor());
        // The edition switched off later: the bar keeps its button.
        app.setCurrentIsTeamVesion(false);
        // Runs queued events, so that any delayed reaction to the switch would have happened
        // before the check.
        testsupport::processEvents();
        EXPECT_EQ(bar.teamReadBtn()->superview(), &bar);
    }
    // The shared manager outlives the test, so the team is taken out again. The edition flag was
    // already cleared inside the loop.
    app.setTeamInfo(nullptr);
}

TEST_F(BarChoice, DownloadsShowInPlaceOfTheButtons) {
    // The messages need a window to show in.
    paymenttest::ScreenStage stage;
    struct Bars {
        BookDetailToolBar phone{QRectF(0, 623, 375, 44)};
        BookDetailHeadBar pad{QRectF(0, 0, 400, 26)};
    } bars;
    auto book = saleBook(7030);
    book->setIsUserCanFluentRead(true);
    book->setIsBuyBorrow(true);
    bars.phone.refreshWithBookModel(book);
    bars.pad.refreshWithBookModel(book);
    const QString percent = QString::fromLatin1(DownloadEvents::kProgressKey);
    const auto padText = [&] {
        // The title is read for the disabled state because the head bar shows progress on a
        // disabled button.
        return bars.pad.pregressPadBtn()->titleForState(platform::Control::StateDisabled);
    };

    // Another book's progress changes nothing.
    auto other = saleBook(7031);
    setDownload(*other, DownloadAssistant::StateRunning, 50);
    // Both bars hold book 7030, so a message about 7031 must be ignored even though that book
    // really is at 50.
    post(DownloadEvents::kQVMsgDownloadBookProgress, 7031, {{percent, 50}});
    EXPECT_TRUE(bars.phone.pregressLb()->isHidden());
    EXPECT_TRUE(bars.pad.pregressPadBtn()->isHidden());

    // In every step the model is changed before the notification is posted, because the bars read
    // the state from the model when told. The other way round they would show the previous state.
    setDownload(*book, DownloadAssistant::StateWaiting);
    post(DownloadEvents::kQVMsgDownloadBookWaiting, 7030);
    EXPECT_EQ(bars.phone.pregressLb()->text(), text("等待中..."));
    EXPECT_EQ(padText(), text("等待中..."));

    setDownload(*book, DownloadAssistant::StateRunning, 37.4f);
    // The message says 99 while the model holds 37.4. The expected "37%" can only come from the
    // model, shown without its fraction.
    post(DownloadEvents::kQVMsgDownloadBookProgress, 7030, {{percent, 99}});
    EXPECT_FALSE(bars.phone.pregressLb()->isHidden());
    EXPECT_EQ(bars.phone.pregressLb()->text(), QStringLiteral("37%"))
        << "the label reads the model";
    EXPECT_EQ(padText(), QStringLiteral("37%"));
    EXPECT_FALSE(bars.pad.tryAndBorrowPadBtn()->isEnabled()) << "every pad button is disabled";
    EXPECT_FALSE(bars.pad.zestreadPadBtn()->isEnabled());

    setDownload(*book, DownloadAssistant::StatePaused, 37.4f);
    post(DownloadEvents::kQVMsgDownloadBookPaused, 7030);
    // Pausing brings the buttons back although the model still holds 37.4 percent: the state
    // decides, not the progress.
    EXPECT_TRUE(bars.phone.pregressLb()->isHidden());
    EXPECT_TRUE(bars.pad.pregressPadBtn()->isHidden());
    EXPECT_TRUE(bars.pad.tryAndBorrowPadBtn()->isEnabled());

    setDownload(*book, DownloadAssistant::StateFailed, 37.4f);
    post(DownloadEvents::kQVMsgDownloadBookFailed, 7030,
         {{QString::fromLatin1(DownloadEvents::kMessageKey), text("磁盘已满")}});
    // The title is passed with its own book marks and the message puts another pair around it,
    // hence the doubled marks. The reason follows in brackets.
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              text("《《测试书》》下载失败(磁盘已满)"));
    EXPECT_EQ(bars.phone.pregressLb()->text(), text("下载失败"));
    EXPECT_EQ(padText(), text("下载失败"));
    // After a failure the buttons can be used at once, while the failure text is still showing.
    EXPECT_TRUE(bars.pad.buyPadBtn()->isEnabled());
    // The failure text goes away by itself, so the test clock is moved past that time instead of
    // really waiting.
    testsupport::testClock().advance(2100);
    testsupport::processEvents();
    // The two views have different types, and a braced list in a range loop needs a single element
    // type, so both are cast to the base class.
    for (const platform::View* view :
         {static_cast<const platform::View*>(bars.phone.pregressLb()),
          static_cast<const platform::View*>(bars.pad.pregressPadBtn())}) {
        EXPECT_TRUE(view->isHidden());
        EXPECT_EQ(view->alpha(), 1) << "the next download shows fully opaque";
    }

    // Finished with the reader's copy: the buttons are chosen again; the phone says so.
    dismissHud();
    // The copy, the bought flag and the finished state must all be in place before the
    // notification, since that is when the buttons are chosen again.
    storeCopy(7030, BookModel::SourceBought);
    book->setIsAlreadyBuy(true);
    setDownload(*book, DownloadAssistant::StateFinished, 100);
    post(DownloadEvents::kQVMsgDownlaodBookFinished, 7030);
    // "read" comes from the bought flag. "tryAndBorrow" remains from the first refresh, when the
    // book was lent by buyers; a new bar with a bought book shows only "read".
    EXPECT_EQ(shown(bars.phone), (QStringList{"tryAndBorrow", "read"}));
    EXPECT_EQ(shown(bars.pad), (QStringList{"tryAndBorrow", "read"}));
    EXPECT_TRUE(platform::ProgressHud::isVisible());
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(), text("下载完成"));

    // The head bar alone: a finished download shows no message.
    dismissHud();
    // The phone bar from above still exists but holds book 7030, so it stays silent for 7032 and
    // any message would have to come from the head bar.
    BookDetailHeadBar pad(QRectF(0, 0, 400, 26));
    auto alone = saleBook(7032);
    alone->setIsAlreadyBuy(true);
    storeCopy(7032, BookModel::SourceBought);
    pad.refreshWithBookModel(alone);
    setDownload(*alone, DownloadAssistant::StateFinished, 100);
    post(DownloadEvents::kQVMsgDownlaodBookFinished, 7032);
    EXPECT_FALSE(platform::ProgressHud::isVisible());
    EXPECT_EQ(shown(pad), QStringList{"read"});

    // A state with nothing to show (none) leaves the buttons usable.
    setDownload(*book, DownloadAssistant::StateNone);
    // Called directly, without a notification, to check that the update itself copes with a state
    // that has no text.
    bars.pad.updateLoading();
    bars.phone.updateLoading();
    EXPECT_TRUE(bars.pad.pregressPadBtn()->isHidden());
    EXPECT_TRUE(bars.pad.readPadBtn()->isEnabled());
    EXPECT_TRUE(bars.phone.pregressLb()->isHidden());
}

TEST_F(BarChoice, TheCartAndReviewGroupFollowsTheBook) {
    struct Case {
        const char* name;
        std::function<void(BookModel&)> state;
        bool cart;
        bool comment;
        // Not the same as the comment button being visible: a book on the reader's card may be
        // reviewed while the cart is shown and the comment button is hidden.
        bool mayReview;
    };
    // No row shows both buttons, and the last three show neither. A free book gets the comment
    // button only once it is taken.
    const Case cases[] = {
        {"bought", [](BookModel& b) { b.setIsAlreadyBuy(true); }, false, true, true},
        {"for sale", [](BookModel&) {}, true, false, false},
        {"on the reader's card",
         [](BookModel& b) {
             b.setIsUserCanFluentRead(true);
             b.setIsUserFluentReadAddToCard(true);
         },
         true, false, true},
        {"free, not taken", [](BookModel& b) { b.setIsFreeBook(true); }, false, false, false},
        {"free, taken",
         [](BookModel& b) {
             b.setIsFreeBook(true);
             b.setIsAlreadyBuy(true);
         },
         false, true, true},
        {"a card product", [](BookModel& b) { b.setBookID(30120439); }, false, false, false},
        {"no id", [](BookModel& b) { b.setBookID(0); }, false, false, false},
        {"the paper book's id", [](BookModel& b) { b.setPaperBookId(b.bookID()); }, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BookDetailCombinationBtn group(QRectF(0, 0, 200, 25));
        auto book = saleBook(7040);
        c.state(*book);
        group.setBookModel(book);
        EXPECT_EQ(!group.cartBtn()->isHidden(), c.cart);
        EXPECT_EQ(!group.commentBtn()->isHidden(), c.comment);
        EXPECT_EQ(group.isShowCommentBtn(), c.mayReview);
        // On the phone the cart button stands at the left edge in every row, also where it is
        // hidden.
        EXPECT_EQ(group.cartBtn()->frame().x(), 0);
    }
    // The group is created after the override so that it is laid out for a tablet. Both buttons
    // then share the position 109, which works because no case above shows them together.
    platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    BookDetailCombinationBtn group(QRectF(0, 0, 200, 25));
    group.setBookModel(saleBook(7041));
    EXPECT_EQ(group.cartBtn()->frame().x(), 109);
    EXPECT_EQ(group.commentBtn()->frame().x(), 109);
}

} // namespace barchoicetest
