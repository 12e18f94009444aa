// The large book card of a post: its want-to-read toggle and its add-to-shelf decision,
// against the store server.

#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/commerce/cart/BookCartManager.h"
#include "src/community/posts/TweetBookView.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/ZODOdevDownloadManager.h"

#include "platform/views/AlertAction.h"
#include "platform/views/AlertController.h"

#include "tests/community/cards/PostCardsSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace bookcardtest {
namespace {

using postcardstest::hudText;
using postcardstest::Posts;
using postcardstest::utf8;

// Drives one TweetBookView per case through real taps and checks three things: what the card
// shows, what the server logged, and what the shared managers hold. reader_ ties the helpers
// together. logIn sets it, and setHolding, grantCard and storeDownloadedCopy write their records
// under it, so logIn has to come first. The usual order in a case is then: add a book, prepare
// server and store, clear the request log, show a CardPage and tap.
class BookCardTest : public postcardstest::PostCardsTest {
protected:
    // The login user sits in a process-wide singleton that outlives the fixture. It is cleared
    // here, before the base class tears down, so the next case does not start with this reader
    // signed in.
    void TearDown() override {
        UserManager::sharedUserManager().setCurrentLoginUser(nullptr);
        postcardstest::PostCardsTest::TearDown();
    }
    // Signs a reader of this case in, for the community and the gateway.
    void logIn(const QString& suffix) {
        // The same pin goes to signIn and to the user model, so requests from both sides count as
        // one reader. If the two differed, holdings written under reader_ would not belong to the
        // user the card acts for.
        reader_ = name(suffix);
        signIn(reader_);
        auto user = std::make_shared<QVUserModel>();
        user->setUserPin(reader_);
        UserManager::sharedUserManager().setCurrentLoginUser(user);
    }
    // A catalogue e-book at `fen` (0: free); its id.
    qint64 addBook(int fen) {
        // The price travels in fen, so 300 is a book at 3 yuan.
        const auto reply = server().hook("POST", QStringLiteral("/catalogue/books"),
                                         {{QStringLiteral("title"), name(QStringLiteral("书"))},
                                          {QStringLiteral("author"), utf8("作者")},
                                          {QStringLiteral("price"), QString::number(fen)}});
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. After a failed reply the id most likely reads as 0, the id that the cards treat
        // as an unknown book, so look at this failure first.
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("bookId")).toLongLong();
    }
    // Records what this one reader holds on this one book. Both flags are written on each call as
    // 1 or 0, so bought and cardReader have to be given together.
    void setHolding(qint64 bookId, bool bought, bool cardReader) {
        EXPECT_TRUE(server()
                        .hook("POST", QStringLiteral("/catalogue/holding"),
                              {{QStringLiteral("user_name"), reader_},
                               {QStringLiteral("book_id"), QString::number(bookId)},
                               {QStringLiteral("bought"), QString::number(int(bought))},
                               {QStringLiteral("card_reader"), QString::number(int(cardReader))}})
                        .ok());
    }
    // The card number is built from reader_, so readers with different names get different cards.
    // Without this call a reader may have cardReader set and still be refused, which the last row
    // of AddToShelfDecides relies on.
    void grantCard() {
        EXPECT_TRUE(server()
                        .hook("POST", QStringLiteral("/account/read-card"),
                              {{QStringLiteral("card_no"), reader_ + QStringLiteral("-card")},
                               {QStringLiteral("user_name"), reader_},
                               {QStringLiteral("amount_type"), QStringLiteral("4")},
                               {QStringLiteral("status"), QStringLiteral("2")},
                               {QStringLiteral("days"), QStringLiteral("30")}})
                        .ok());
    }
    // Takes no reader: this marks the book itself as part of the subscription catalogue, while
    // setHolding and grantCard describe the reader. The subscriber row needs all three.
    void setInCardCatalogue(qint64 bookId) {
        EXPECT_TRUE(server()
                        .hook("POST", QStringLiteral("/card-reading/catalogue"),
                              {{QStringLiteral("book_id"), QString::number(bookId)},
                               {QStringLiteral("in"), QStringLiteral("1")}})
                        .ok());
    }
    // The reader's stored copy of the book, fully downloaded.
    void storeDownloadedCopy(qint64 bookId) {
        auto copy = std::make_shared<BookModel>();
        copy->setBookID(bookId);
        // The copy is stored under the signed-in reader's pin, so it is this reader's shelf that
        // holds the book. Called before logIn it would be stored under an empty pin.
        copy->setUserPin(reader_);
        copy->setTitle(QStringLiteral("copy"));
        RXDBManager::sharedInstance().saveBook(copy, true);
        DownloadAssistant::setDownloadState(TweetBookView::kDownloadFinished, *copy);
    }
    // Carries no more than an id and a title, as a book quoted in a post. Price, holding and
    // subscription are absent, so a decision that depends on them cannot have come from this
    // object.
    static std::shared_ptr<BookModel> postBook(qint64 bookId) {
        auto book = std::make_shared<BookModel>();
        book->setBookID(bookId);
        book->setTitle(QStringLiteral("Book %1").arg(bookId));
        return book;
    }
    // Requests to a community path or calls of a gateway function since the log was cleared.
    int requestCount(const char* pathOrFunction) const {
        const QString wanted = QString::fromLatin1(pathOrFunction);
        int count = 0;
        for (const QVariant& entry : server().requestLog()) {
            const QVariantMap map = entry.toMap();
            // An entry adds at most 1, since the two tests are joined by a logical or. Paths match
            // by their ending and functions by their whole name: "/mark_books/wish" does not match
            // a path ending in "/mark_books/unwish", but a bare "wish" would count both. Keep the
            // leading part when adding a new path.
            count += map.value(QStringLiteral("path")).toString().endsWith(wanted) ||
                     map.value(QStringLiteral("functionId")).toString() == wanted;
        }
        return count;
    }

    // Empty until logIn; a later logIn in the same case replaces it, and the helpers then write
    // for the new reader.
    QString reader_;
};

// A large card in a page of a window, so that dialogs have a place.
struct CardPage {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // The window is the one member this struct deletes itself. Page and card are held through
    // QPointer, which turns null when the object is destroyed, so neither can dangle if the view
    // tree goes first.
    QPointer<platform::ViewController> page = new platform::ViewController();
    QPointer<TweetBookView> card;
    // The page enters the visible window before the card is built, and the card is in the page's
    // view before it gets its book. Layout and a settle follow, so a case starts from a card that
    // is laid out and idle.
    explicit CardPage(const std::shared_ptr<BookModel>& book) {
        window->setRootViewController(page);
        window->makeKeyAndVisible();
        card = new TweetBookView(QRectF(0, 0, 375, TweetBookView::largeViewHeight()),
                                 TweetBookView::TypeLarge);
        page->view()->addSubview(card);
        card->setBook(book);
        window->layoutIfNeeded();
        postcardstest::settle();
    }
    // Members are destroyed after this body has run, so the second of settling lets delayed work,
    // such as the cart notification 0.75 s after a tap, happen while window, page and card still
    // exist. Dismissing the HUD first keeps its text from being read by the next row.
    ~CardPage() {
        platform::ProgressHud::dismiss();
        postcardstest::settle(1000);
    }
};

TEST_F(BookCardTest, WantToReadFollowsTheServersAnswers) {
    logIn(QStringLiteral("wisher"));
    const qint64 id = addBook(300);
    // The mark is made on the server before the card exists, while the button starts out unliked.
    // It can therefore turn liked only through an answer to the state request below.
    ASSERT_TRUE(server().setBookMark(reader_, id, true, 0));
    CardPage shown(postBook(id));
    TweetBookView* card = shown.card;
    ASSERT_NE(card->stateDao(), nullptr);
    ASSERT_NE(card->bookWishDao(), nullptr);
    BookLikeBtn* wish = card->addFavBookBtn();
    EXPECT_FALSE(wish->isHidden());
    EXPECT_FALSE(wish->isLike());

    card->updateBookStateWithBook(card->book());
    ASSERT_TRUE(testsupport::waitUntil([wish] { return wish->isLike(); }, 15000));

    // Unwish comes first because the book is already marked at this point. The pair takes the
    // button from liked to unliked and back, which leaves it liked for the refusal checks after
    // the loop.
    struct Step {
        const char* path;
        bool after;
    } steps[] = {{"/mark_books/unwish", false}, {"/mark_books/wish", true}};
    for (const Step& step : steps) {
        // Built anew in each pass, so its count covers one tap.
        Posts refresh(TweetBookView::kNeedRefreshFocusedNotification);
        server().clearRequestLog();
        postcardstest::tap(wish);
        // These three checks run before any wait for the answer: the notification is already out,
        // the heart still has its old value and the button takes no second tap.
        EXPECT_EQ(refresh.received.size(), 1u) << "posted before the answer";
        EXPECT_EQ(wish->isLike(), !step.after) << "the button waits for the answer";
        EXPECT_FALSE(wish->isUserInteractionEnabled()) << "while the heart grows";
        ASSERT_TRUE(testsupport::waitUntil([&] { return wish->isLike() == step.after; }, 15000))
            << step.path;
        EXPECT_EQ(requestCount(step.path), 1);
        // The like value changes before the heart animation ends. The pause lets the animation
        // finish; after it the button must accept taps again and the image must have no leftover
        // scaling.
        postcardstest::settle(600);
        EXPECT_TRUE(wish->isUserInteractionEnabled());
        EXPECT_TRUE(wish->favImage()->transform().isIdentity());
    }

    // A refused wish and a refused state leave the button as it was.
    fault(QStringLiteral("/mark_books/unwish"), QStringLiteral("code"), QStringLiteral("5"));
    // The button is liked here, so this tap sends an unwish, which the queued code 5 refuses.
    postcardstest::tap(wish);
    fault(QStringLiteral("/books/status"), QStringLiteral("code"), QStringLiteral("5"));
    card->updateBookStateWithBook(card->book());
    // The log was last cleared at the start of the second pass, before this state request, so a
    // count of 1 shows that the request has reached the server.
    ASSERT_TRUE(testsupport::waitUntil(
        [this] { return requestCount("/books/status") >= 1 && !server().requestLog().isEmpty(); },
        15000));
    // A logged request is not yet an answered one. The pause gives both refusals time to arrive;
    // without it the check below could pass before the card had seen them.
    postcardstest::settle(600);
    EXPECT_TRUE(wish->isLike());
}

TEST_F(BookCardTest, OnlyALargeCardOfAStoredBookAsksForItsState) {
    logIn(QStringLiteral("smallcards"));
    server().clearRequestLog();
    // Id 7 is a usable id, so it is the card's type alone that keeps these two from building the
    // wish dao and from asking.
    for (const int type : {TweetBookView::TypeSmall, TweetBookView::TypeMedium}) {
        TweetBookView card(QRectF(0, 0, 375, TweetBookView::viewHeight()), type);
        card.setBook(postBook(7));
        EXPECT_EQ(card.bookWishDao(), nullptr);
        card.updateBookStateWithBook(card.book());
    }
    TweetBookView unknown(QRectF(0, 0, 375, TweetBookView::largeViewHeight()),
                          TweetBookView::TypeLarge);
    // The reverse case: the type is right but the id is 0. Both buttons must be hidden, as there
    // is no book they could act on.
    unknown.setBook(postBook(0));
    unknown.updateBookStateWithBook(unknown.book());
    unknown.layoutIfNeeded();
    EXPECT_TRUE(unknown.addFavBookBtn()->isHidden());
    EXPECT_TRUE(unknown.addToBookShlefBtn()->isHidden());
    // Gives a request that was wrongly sent time to reach the log, since a count taken at once
    // could be 0 either way.
    postcardstest::settle(100);
    EXPECT_EQ(requestCount("/books/status"), 0);
}

TEST_F(BookCardTest, AddToShelfDecides) {
    // One row is one path through the tap. The fields up to card prepare server and store; those
    // from hud on say how the path ends. Exactly one of hud, alert and cart is set in a row, and
    // the wait below depends on that: a row with none of them would run into the timeout.
    struct Case {
        const char* name;
        int fen;
        bool onShelf;
        bool bought;
        bool cardReader; // the detail says the reader may read it by subscription
        bool card;       // the reader holds a card that covers it
        const char* hud; // the passing text that ends the case ("" none)
        // An empty string means that neither the claim of a free book nor the subscription request
        // may be sent.
        const char* firstRequest;
        int source; // the book's source when it downloads (-1: no download)
        bool alert;
        bool cart;
    } cases[] = {
        {"free, on the shelf", 0, true, false, false, false, "这本书已经在书架!", "", -1, false,
         false},
        {"free, unclaimed", 0, false, false, false, false, "加入书架成功!", "/pay/confirm", 0,
         false, false},
        {"paid and bought", 300, false, true, true, false, "加入书架成功!", "", 0, false, false},
        {"subscriber", 300, false, false, true, true, "加入书架成功!", "addNewReadInfo",
         BookModel::SourceSubscription, false, false},
        {"not a subscriber", 300, false, false, false, false, "", "", -1, true, false},
        {"subscription refused", 300, false, false, true, false, "", "addNewReadInfo", -1, false,
         true},
    };
    // Downloads stay queued, so a book handed to the download manager still has its task when
    // the case looks, however fast the loopback server would have sent it.
    ZODOdevDownloadManager::sharedInstance().queue().setSuspended(true);
    // A destructor, so the shared queue is restored even when an ASSERT leaves the test early.
    // Tasks are cancelled before the queue resumes; the other way round the queued downloads would
    // start.
    struct Resume {
        ~Resume() {
            ZODOdevDownloadManager::sharedInstance().cancelAllDownloadTasks();
            ZODOdevDownloadManager::sharedInstance().queue().setSuspended(false);
        }
    } resume;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Readers shelf0 to shelf5, one per row, so a holding or card granted in one row cannot
        // decide a later one.
        logIn(QStringLiteral("shelf%1").arg(n++));
        const qint64 id = addBook(c.fen);
        if (c.bought || c.cardReader) {
            setHolding(id, c.bought, c.cardReader);
        }
        // The "subscription refused" row passes here as well but gets no card below. The book is
        // in the catalogue and the detail allows it, so the refusal comes from the reader having
        // no card.
        if (c.cardReader) {
            setInCardCatalogue(id);
        }
        if (c.card) {
            grantCard();
        }
        if (c.onShelf) {
            storeDownloadedCopy(id);
        }
        BookCartManager::sharedInstance().deleteAllCartItems();
        Posts cartShown(TweetBookView::kShowCartNotification);
        // Three rows in a row end with the same HUD text. A text left over from the previous row
        // would satisfy the wait before this row's tap had done anything.
        platform::ProgressHud::dismiss();
        // Cleared after the preparation and before the card appears, so the counts below cover
        // what the card itself asked for.
        server().clearRequestLog();
        CardPage shown(postBook(id));
        TweetBookView* card = shown.card;
        EXPECT_FALSE(card->addToBookShlefBtn()->isHidden());
        postcardstest::tap(card->addToBookShlefBtn());
        // The test on the first character of hud matters: a row with an empty hud would otherwise
        // match an idle HUD with no text and end at once.
        const auto ended = [&] {
            return (*c.hud && hudText() == utf8(c.hud)) ||
                   (c.alert && shown.page->presentedViewController()) ||
                   (c.cart && BookCartManager::sharedInstance().cartItemWithBookID(id));
        };
        ASSERT_TRUE(testsupport::waitUntil(ended, 20000)) << hudText().toStdString();
        ASSERT_NE(card->bookModel(), nullptr);
        EXPECT_EQ(card->bookModel()->bookID(), id);
        if (*c.firstRequest) {
            EXPECT_GE(requestCount(c.firstRequest), 1);
        }
        // The request named by the row is skipped and the other must be absent. For "free,
        // unclaimed" that leaves addNewReadInfo to be 0; for a row with an empty firstRequest both
        // must be 0.
        for (const char* other : {"/pay/confirm", "addNewReadInfo"}) {
            if (std::strcmp(other, c.firstRequest) != 0) {
                EXPECT_EQ(requestCount(other), 0) << other;
            }
        }
        // Looked up by the card's own model, which also shows that the task belongs to the book
        // the card ended up with. The suspended queue keeps it from finishing before this line.
        const auto task = ZODOdevDownloadManager::sharedInstance().taskForIdentifier(
            card->bookModel()->downloadIdentifier());
        if (c.source >= 0) {
            EXPECT_NE(task, nullptr) << "handed to the download manager";
            if (c.source == BookModel::SourceSubscription) {
                EXPECT_EQ(card->bookModel()->bookSource(), c.source);
                // A book read by subscription has no purchase behind it, and its own id serves as
                // order id. A claimed or bought book gets an order id the test cannot predict, so
                // there it just has to be present.
                EXPECT_EQ(card->bookModel()->orderID(), QString::number(id));
            } else {
                EXPECT_FALSE(card->bookModel()->orderID().isEmpty());
            }
            // Drops the task while the queue is still suspended, so the next row starts with no
            // tasks.
            ZODOdevDownloadManager::sharedInstance().cancelAllDownloadTasks();
        } else {
            EXPECT_EQ(task, nullptr);
        }
        if (c.alert) {
            // The cast gives null for any other kind of controller, and the ASSERT stops before it
            // is used.
            auto* alert =
                dynamic_cast<platform::AlertController*>(shown.page->presentedViewController());
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->title(), utf8("温馨提示"));
            EXPECT_EQ(alert->message(), utf8("你可以选择开通Zest权限随时加入书架，或者购买此书"));
            QStringList titles;
            for (const platform::AlertAction* action : alert->actions()) {
                titles << action->title();
            }
            EXPECT_EQ(titles, QStringList({utf8("取消"), utf8("购买此书"), utf8("开通Zest")}));
        }
        if (c.cart) {
            // The book is in the cart first and the cart page is asked for later. The checks
            // bracket the 750 ms delay: nothing at about 700 ms, one notification at about 800 ms.
            EXPECT_TRUE(cartShown.received.empty()) << "the cart shows 0.75 s later";
            postcardstest::settle(700);
            EXPECT_TRUE(cartShown.received.empty());
            postcardstest::settle(100);
            EXPECT_EQ(cartShown.received.size(), 1u);
        }
    }
}

// Details the catalogue does not make: a book outside the subscription catalogue that is not
// for sale, costs nothing without being free, or is for sale.
TEST_F(BookCardTest, ABookOutsideTheSubscriptionIsRefusedOrOfferedForSale) {
    struct Case {
        const char* name;
        bool canBuy;
        double price;
        const char* hud;
        bool offered;
    } cases[] = {
        {"price 0", true, 0, "这本书暂不支持加入书架!", false},
        {"not for sale", false, 3, "这本书暂不支持加入书架!", false},
        {"for sale", true, 3, "", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logIn(QStringLiteral("outside%1").arg(n++));
        // A real catalogue book, so the id is known to the server. Its price of 300 fen has no say
        // here, because the card gets the reply queued below in place of the real detail.
        const qint64 id = addBook(300);
        // Free, subscription and bought are false in all rows, which leaves canBuy and price to
        // decide. A price of 3 is written as 3 and the flag as a bare true or false, so the text
        // stays valid JSON.
        const QString detail =
            QStringLiteral("{\"code\":\"0\",\"detail\":{\"bookId\":%1,\"bookName\":\"B\","
                           "\"isFree\":false,\"isCanBuy\":%2,\"qvPrice\":%3,"
                           "\"isFluentRead\":false,\"isAlreadyBuy\":false}}")
                .arg(id)
                .arg(c.canBuy ? QStringLiteral("true") : QStringLiteral("false"))
                .arg(c.price);
        // Queued before the card is shown, so the first detail request finds it waiting.
        ASSERT_TRUE(
            server().queueFault({{QStringLiteral("function"), QStringLiteral("newBookDetail")},
                                 {QStringLiteral("kind"), QStringLiteral("body")},
                                 {QStringLiteral("body"), detail}}));
        BookCartManager::sharedInstance().deleteAllCartItems();
        platform::ProgressHud::dismiss();
        server().clearRequestLog();
        CardPage shown(postBook(id));
        postcardstest::tap(shown.card->addToBookShlefBtn());
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return (*c.hud && hudText() == utf8(c.hud)) ||
                       (c.offered && postcardstest::shownDialog(*shown.window));
            },
            20000))
            << hudText().toStdString();
        // The offer is a toast view inside the window, not a presented controller. This separates
        // it from the alert in AddToShelfDecides.
        EXPECT_EQ(shown.page->presentedViewController(), nullptr);
        // Counts cannot be negative, so a sum of 0 means that neither request was sent.
        EXPECT_EQ(requestCount("/pay/confirm") + requestCount("addNewReadInfo"), 0);
        QVOptionalToastView* offer = postcardstest::shownDialog(*shown.window);
        // Works both ways: a missing offer fails the "for sale" row, and an unexpected one fails
        // the two refused rows.
        ASSERT_EQ(offer != nullptr, c.offered);
        if (offer) {
            EXPECT_EQ(offer->title(), utf8("你还没有购买此书，现在去购买？"));
            Posts cartShown(TweetBookView::kShowCartNotification);
            postcardstest::tap(offer->doneButton());
            // Checked straight after the tap: the book goes into the cart at once, while the
            // notification needs the 800 ms pause to get past its 750 ms delay.
            EXPECT_NE(BookCartManager::sharedInstance().cartItemWithBookID(id), nullptr);
            postcardstest::settle(800);
            EXPECT_EQ(cartShown.received.size(), 1u);
        }
    }
}

} // namespace
} // namespace bookcardtest
