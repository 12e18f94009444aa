// The shelf and the account, against the store server on loopback: logins of the same and of
// another account, and the reader's buy button, which looks among the user's own books before
// it fills the cart.

#include "tests/bookshelf/ShelfEditSupport.h"
#include "tests/bookshelf/ShelfTestSupport.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/PdfFixture.h"

#include "src/account/AccountServices.h"
#include "src/app/AppDelegateRoots.h"
#include "src/app/ScreenFactory.h"
#include "src/controller/bookshelf/read/BaseReadBookVC.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/controller/bookshelf/read/ReaderStyleProvider.h"
#include "src/data/UserPinProvider.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/library/PersonBuyedSearchDAO.h"
#include "src/pdf/PDFReaderVC.h"
#include "src/pdf/PdfFileOpener.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Operation.h"
#include "platform/views/Application.h"
#include "platform/views/EventInjector.h"
#include "platform/views/TabBarController.h"

#include <gtest/gtest.h>

namespace shelfeventsaccounttest {

namespace {

using shelftest::text;

// Held as a QString so that one account name serves the database rows, the server hook and the
// comparisons with userPin().
const QString kReader = QString::fromLatin1(shelftest::kReader);
const QString kOtherReader = QStringLiteral("another-reader");
constexpr char kTodayFunction[] = "todayBuyedEbookOrderList";

// Always reports a login, but asks UserManager for the pin on every call. A later logIn() of
// another account therefore changes the user without a new provider being installed.
struct SignedIn : UserPinProvider {
    QString currentUserPin() const override { return UserManager::currentUserPin(); }
    bool isLoggedIn() const override { return true; }
};

// The window a reading screen and its flying cover reach.
class Roots : public platform::ApplicationDelegate, public AppDelegateRoots {
public:
    // Not owned. SetUp points it at the fixture's window, and window() reads it afresh on every
    // call, so it may be set after the delegate is installed.
    platform::Window* shownWindow = nullptr;
    platform::Window* window() const override { return shownWindow; }
    MainTabBarVCForiPhone* tabBarVC() const override { return nullptr; }
    platform::ViewController* leftSideTabBarVC() const override { return nullptr; }
    platform::ViewController* rootTabBarController() override { return nullptr; }
};

// The cart as the cart subsystem would take it: the ids added, in order.
struct Cart : AccountServices {
    // Keeps duplicates too, so adding the same book twice fails a comparison with a one-element
    // vector.
    std::vector<qint64> added;
    void addCartItemWithBookID(qint64 bookID) override { added.push_back(bookID); }
};

// The cart screen, recognisable by its name.
struct CartScreens : ScreenFactory {
    // shownPageName() returns a controller's object name, so comparing it with this constant tells
    // whether the cart page is on top of the navigation stack.
    static constexpr char kName[] = "cart";
    std::unique_ptr<platform::ViewController> makeBookStoreCartVC() override {
        auto cart = std::make_unique<platform::ViewController>();
        cart->setObjectName(QString::fromLatin1(kName));
        return cart;
    }
};

// Joins the store server's fixture to a shelf in a real window. Providers are installed
// process-wide through static install() calls, so whatever a test swaps in is cleared again in
// TearDown. Tests prepare database rows and server ownership first, call showShelf(), and then
// post events or press the buy button, moving the injected clock with advance().
class ShelfAccountEvents : public storetest::StoreServerTest {
protected:
    void SetUp() override {
        StoreServerTest::SetUp();
        signIn(kReader);
        shelftest::logIn(kReader);
        UserPinProvider::install(std::make_shared<SignedIn>());
        AccountServices::install(cart_);
        ScreenFactory::install(std::make_shared<CartScreens>());
        ReadingStyleProvider::install(std::make_shared<ReaderStyleProvider>());
        PDFReaderVC::installIntoShelf();
        platform::Application::shared().setDelegate(roots_);
        roots_->shownWindow = &window_;
    }
    // Takes things down from the inside out: rendering stops, pending animations run out, the
    // screens go, and the delegate and providers are removed last, because closing screens may
    // still reach for them.
    void TearDown() override {
        platform::OperationQueue& render = ReaderManager::sharedManager().queue();
        render.cancelAllOperations();
        // Cancelling does not end an operation that is already running, so the wait keeps page
        // rendering from outliving the reader it draws for.
        render.waitUntilAllOperationsAreFinished();
        // Twice kCoverFlight, so a cover still flying when the test ended lands while the window
        // and the tabs exist.
        advance(2000);
        // The window must let go of the tab controller before the next line deletes it.
        window_.setRootViewController(nullptr);
        delete tabs_;
        platform::ProgressHud::dismiss();
        advance(0);
        platform::Application::shared().setDelegate(nullptr);
        ScreenFactory::install(nullptr);
        AccountServices::install(nullptr);
        UserPinProvider::install(nullptr);
        StoreServerTest::TearDown();
    }

    // Events are handled on both sides of the clock step: first those already posted, so that
    // timers they start count from now, and then those posted by the timers that fired.
    static void advance(qint64 ms) {
        testsupport::processEvents();
        platform::EventInjector::advance(ms);
        testsupport::processEvents();
    }

    // The shelf in a tab of the shown window, its tab's navigation known to it, loaded.
    LocalBooksVC& showShelf() {
        // A plain new without a delete here: the shelf goes into the navigation controller, which
        // goes into tabs_, and TearDown deletes tabs_.
        shelf_ = new LocalBooksVC;
        navigation_ = new platform::NavigationController(shelf_, tabs_);
        tabs_->setViewControllers({navigation_});
        shelf_->setTopTabBarNaviVC(navigation_);
        window_.setRootViewController(tabs_);
        window_.makeKeyAndVisible();
        advance(200);
        // Waits for the load flag and for every item to have its book. For an empty shelf all_of
        // is true at once, so the flag alone decides.
        EXPECT_TRUE(testsupport::waitUntil([this] {
            testsupport::processEvents();
            return shelf_->hasSetupBooksData() &&
                   std::all_of(shelf_->allItems().begin(), shelf_->allItems().end(),
                               [](const auto& item) { return item->book() != nullptr; });
        }));
        advance(500);
        return *shelf_;
    }

    // An imported PDF of the current user, opened and showing.
    std::shared_ptr<BookModel> importPdf() {
        const QString path = QDir(platform::Paths::temporary()).filePath(QStringLiteral("r.pdf"));
        EXPECT_TRUE(pdftest::simpleDocument(2).write(path));
        QString error;
        std::shared_ptr<BookModel> pdf = PdfFileOpener::importPdfFile(path, &error);
        // ASSERT_ macros need a function returning void, so a failure is recorded here and null is
        // returned. Callers stop on it with their own ASSERT_TRUE.
        EXPECT_TRUE(pdf) << error.toStdString();
        return pdf;
    }
    // Opens through the recent-books path and moves the clock past the cover's flight, so the
    // caller goes on with the reader in place. The shelf must already be shown by showShelf().
    void open(const std::shared_ptr<BookModel>& book) {
        shelf_->openBookToReadFromRecent(book);
        advance(kCoverFlight);
        ASSERT_EQ(shelf_->animationStep(), LocalBooksVC::StepOpen);
        ASSERT_TRUE(shelf_->readVC());
    }

    // A catalogue book that the reader owns (or not); its id.
    qint64 catalogueBook(const QString& title, bool owned) {
        // Ownership is recorded on the server alone. The shelf cannot know of it until its
        // purchase search returns the book.
        const qint64 id = addBook(title, QStringLiteral("某人"));
        if (owned) {
            EXPECT_TRUE(server_
                            .hook("POST", QStringLiteral("/bought/books"),
                                  {{QStringLiteral("user_name"), kReader},
                                   {QStringLiteral("book_ids"), QString::number(id)}})
                            .ok());
        }
        return id;
    }
    // An empty string stands for no visible message, so comparing with a text checks both that the
    // message is shown and what it says.
    QString hudText() const {
        return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                                  : QString();
    }
    QString shownPageName() const {
        // navigation_ is null until showShelf() has run, and the page name is then empty.
        platform::ViewController* top = navigation_ ? navigation_->topViewController() : nullptr;
        return top ? top->objectName() : QString();
    }

    // Milliseconds of injected time within which a cover finishes its flight, opening or closing.
    static constexpr qint64 kCoverFlight = 1000;

    std::shared_ptr<Cart> cart_ = std::make_shared<Cart>();
    std::shared_ptr<Roots> roots_ = std::make_shared<Roots>();
    platform::Window window_;
    // Owned by the fixture and deleted in TearDown, once the window has released it.
    platform::TabBarController* tabs_ = new platform::TabBarController();
    QPointer<platform::NavigationController> navigation_;
    // A QPointer turns null when its object is deleted, whether a test deletes the shelf itself or
    // the tab controller takes it along.
    QPointer<LocalBooksVC> shelf_;
};

// Only announces a login. The account has to be switched with logIn() beforehand, as the shelf
// compares its own pin with the current one when the message arrives.
void postLogin() {
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserLoginSuccess));
}

} // namespace

TEST_F(ShelfAccountEvents, ALoginOfTheShownAccountOnlyAsksForTodaysPurchasesOnceLoaded) {
    shelfedit::addBook(1, kReader);
    shelfedit::addEntry(BookshelfItem::TypeBook, 1, 10, 0, QVariant(), kReader);
    shelf_ = new LocalBooksVC;
    shelf_->loadViewIfNeeded();
    // The view exists here but the shelf was never put on screen, so its books are not loaded and
    // the event must not start that load.
    postLogin();
    EXPECT_FALSE(shelf_->hasSetupBooksData()) << "a shelf not loaded yet waits for its load";
    // Removed before showShelf() makes another shelf, so that a single one answers the next login
    // message.
    delete shelf_;

    LocalBooksVC& shelf = showShelf();
    // A copy of the list that holds the same item objects. Equality at the end means that no item
    // was replaced, which a reload would have done.
    const LocalBooksVC::Items before = shelf.allItems();
    ASSERT_EQ(before.size(), 1u);
    // Drops the requests made while loading, so the count below covers the login alone.
    ASSERT_TRUE(server_.clearRequestLog());
    postLogin();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        testsupport::processEvents();
        return !sent(kTodayFunction).isEmpty();
    }));
    // Leaves a second for a duplicate request to show up before the count is checked.
    advance(1000);
    EXPECT_EQ(sent(kTodayFunction).size(), 1);
    EXPECT_EQ(shelf.allItems(), before) << "the shelf is not loaded again";
    EXPECT_TRUE(shelf.hasSetupBooksData());
    EXPECT_EQ(shelf.userPin(), kReader);
}

TEST_F(ShelfAccountEvents, AnotherAccountStopsDownloadsAndShowsItsShelfHalfASecondLater) {
    shelfedit::addBook(1, kReader);
    shelfedit::addEntry(BookshelfItem::TypeBook, 1, 10, 0, QVariant(), kReader);
    shelfedit::addBook(7, kOtherReader);
    shelfedit::addEntry(BookshelfItem::TypeBook, 7, 10, 0, QVariant(), kOtherReader);
    LocalBooksVC& shelf = showShelf();
    ASSERT_EQ(shelf.allItems().size(), 1u);

    // A download waiting in the held queue.
    ZODOdevDownloadManager& downloads = ZODOdevDownloadManager::sharedInstance();
    // A suspended queue starts nothing, so the task stays in it and its cancellation can be
    // observed.
    downloads.queue().setSuspended(true);
    downloads._addDownloadTask(shelftest::storeBook(5));
    ASSERT_EQ(downloads.queue().operations().size(), 1u);

    shelftest::logIn(kOtherReader);
    postLogin();
    for (const auto& operation : downloads.queue().operations()) {
        EXPECT_TRUE(operation->isCancelled());
    }
    // The new pin and the empty lists are expected as soon as the post returns, with no time
    // passed: the former user's books must not stay visible during the delay.
    EXPECT_EQ(shelf.userPin(), kOtherReader);
    EXPECT_TRUE(shelf.allItems().empty());
    EXPECT_TRUE(shelf.shelfItems().empty());
    EXPECT_TRUE(shelf.recentBooks().empty());
    EXPECT_FALSE(shelf.hasSetupBooksData());
    EXPECT_FALSE(shelf.isEditing());

    // Checks both sides of the delay: 20 ms before its end nothing is loaded, and 40 ms later, 20
    // ms past it, the other account's book 7 is there and book 1 is not.
    advance(LocalBooksVC::kOtherAccountLoadDelayMs - 20);
    EXPECT_TRUE(shelf.allItems().empty());
    EXPECT_FALSE(shelf.hasSetupBooksData());
    advance(40);
    EXPECT_TRUE(shelf.hasSetupBooksData());
    EXPECT_NE(LocalBooksVC::idxOfEbookWithID(7, shelf.allItems()), LocalBooksVC::kNotFound);
    EXPECT_EQ(LocalBooksVC::idxOfEbookWithID(1, shelf.allItems()), LocalBooksVC::kNotFound);

    // The manager is a shared instance. Resuming lets the cancelled task leave, so neither the
    // suspension nor the task carries over to later tests.
    downloads.queue().setSuspended(false);
    EXPECT_TRUE(testsupport::waitUntil([&] { return downloads.queue().operationCount() == 0; }));
}

TEST_F(ShelfAccountEvents, AnotherAccountClosesTheOpenBook) {
    const std::shared_ptr<BookModel> pdf = importPdf();
    ASSERT_TRUE(pdf);
    shelfedit::addBook(7, kOtherReader);
    shelfedit::addEntry(BookshelfItem::TypeBook, 7, 10, 0, QVariant(), kOtherReader);
    LocalBooksVC& shelf = showShelf();
    open(pdf);
    // Watches the reader without owning it, so the check after the flight can tell that it was
    // really destroyed and not just detached from the shelf.
    const QPointer<BaseReadBookVC> reader = shelf.readVC();

    shelftest::logIn(kOtherReader);
    postLogin();
    EXPECT_EQ(shelf.animationStep(), LocalBooksVC::StepClosing);
    EXPECT_TRUE(shelf.allItems().empty());
    // One step covers two things: the closing flight and the half-second delay after which the new
    // account's books load.
    advance(kCoverFlight);
    EXPECT_FALSE(reader);
    EXPECT_FALSE(shelf.readVC());
    EXPECT_EQ(shelf.userPin(), kOtherReader);
    EXPECT_NE(LocalBooksVC::idxOfEbookWithID(7, shelf.allItems()), LocalBooksVC::kNotFound);
}

TEST_F(ShelfAccountEvents, TheBuyButtonForAnOwnedBookClosesTheReaderAndSaysSo) {
    const std::shared_ptr<BookModel> pdf = importPdf();
    ASSERT_TRUE(pdf);
    const QString title = QStringLiteral("山居笔记");
    const qint64 owned = catalogueBook(title, true);
    // The reader tries the book: a trial copy on the shelf.
    shelfedit::addBook(owned, kReader, BookModel::FormatEPUB, QString(), BookModel::SourceTrial);
    shelfedit::addEntry(BookshelfItem::TypeBook, owned, 10, 0, QVariant(), kReader);
    LocalBooksVC& shelf = showShelf();
    ASSERT_NE(LocalBooksVC::idxOfEbookWithID(owned, shelf.allItems()), LocalBooksVC::kNotFound);
    // Kept from before the purchase is found, to show that the item already on the shelf is
    // updated.
    const LocalBooksVC::Item trial =
        shelf.allItems()[std::size_t(LocalBooksVC::idxOfEbookWithID(owned, shelf.allItems()))];
    open(pdf);

    shelf.onNeedAddBookToBookCart(shelftest::storeBook(owned, title, BookModel::SourceTrial));
    EXPECT_EQ(shelf.idNeedAddBookToBook(), owned);
    // The answer comes over a real loopback connection, so it is waited for and not reached by
    // moving the injected clock. The reader starts to close once the purchase is known.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        testsupport::processEvents();
        return shelf.animationStep() == LocalBooksVC::StepClosing;
    }));
    EXPECT_NE(hudText(), text(LocalBooksVC::kAlreadyBoughtText)) << "not before the reader closed";
    advance(kCoverFlight);
    EXPECT_FALSE(shelf.readVC());
    EXPECT_EQ(hudText(), text(LocalBooksVC::kAlreadyBoughtText));
    EXPECT_EQ(trial->book()->bookSource(), BookModel::SourceBought);
    // The new source has to be in the database as well as in the item, or the trial would come
    // back with the next load.
    EXPECT_EQ(
        RXDBManager::sharedInstance().bookModelAtShelfWithBookID(owned, kReader)->bookSource(),
        BookModel::SourceBought);
    // Shown about 0.5 s into the flight, for 3 s.
    advance(2400);
    EXPECT_EQ(hudText(), text(LocalBooksVC::kAlreadyBoughtText));
    advance(1500);
    EXPECT_EQ(hudText(), QString()) << "shown for 3 s";
    EXPECT_TRUE(cart_->added.empty());
    EXPECT_NE(shownPageName(), QString::fromLatin1(CartScreens::kName));

    const QList<QVariantMap> searches = sent(PersonBuyedSearchDAO::kSearchFunctionId);
    // A single request for the first page of 100 is enough to find the book.
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0].value(QStringLiteral("pageSize")).toString(), QStringLiteral("100"));
    EXPECT_EQ(searches[0].value(QStringLiteral("currentPage")).toString(), QStringLiteral("1"));
}

TEST_F(ShelfAccountEvents, ABookNotOwnedGoesToTheCartAndTheCartOpens) {
    struct Case {
        const char* name;
        bool loggedIn;
        // When false, the case passes a title that matches none of the user's books.
        bool othersFound; // the search finds the user's other books of that title
        // Search requests expected on the server. Zero means that the book went to the cart
        // without asking.
        int searches;
    };
    const Case cases[] = {
        {"other books found", true, true, 1},
        {"nothing found", true, false, 1},
        {"nobody logged in", false, false, 0},
    };
    const QString title = QStringLiteral("边城");
    const qint64 wanted = catalogueBook(title, false);
    // This owned book's title contains the wanted one but its id differs. A search that returns it
    // must not count as owning the wanted book, so ids decide and not titles.
    catalogueBook(title + QStringLiteral(" 续"), true);
    LocalBooksVC& shelf = showShelf();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server_.clearRequestLog());
        cart_->added.clear();
        // Leaves the cart page of the previous case, which would otherwise satisfy the page check
        // before this case did anything.
        navigation_->popToRootViewControllerAnimated(false);
        advance(500);
        // Without a provider nobody counts as logged in. The search is then skipped and the book
        // goes straight to the cart.
        UserPinProvider::install(c.loggedIn ? std::make_shared<SignedIn>() : nullptr);
        shelf.onNeedAddBookToBookCart(shelftest::storeBook(
            wanted, c.othersFound ? title : QStringLiteral("无此书"), BookModel::SourceTrial));
        ASSERT_TRUE(testsupport::waitUntil([&] {
            testsupport::processEvents();
            return !cart_->added.empty();
        }));
        // The id reaches the cart before the page has settled on the stack, hence the extra time
        // before the page name is read.
        advance(500);
        EXPECT_EQ(cart_->added, std::vector<qint64>{wanted});
        EXPECT_EQ(shownPageName(), QString::fromLatin1(CartScreens::kName));
        EXPECT_EQ(sent(PersonBuyedSearchDAO::kSearchFunctionId).size(), c.searches);
    }
}

TEST_F(ShelfAccountEvents, AFailedSearchShowsItsErrorAndAddsNothing) {
    struct Case {
        const char* name;
        QString title;
        bool serverFault;
        const char* message;
    };
    const Case cases[] = {
        {"the gateway's own parameter error", QString(201, QChar(u'书')), false,
         "A connection failure occurred"},
        {"a non-zero code", QStringLiteral("边城"), true, "Server Error"},
    };
    LocalBooksVC& shelf = showShelf();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's message, so the wait below can end only on a message shown by
        // this one.
        platform::ProgressHud::dismiss();
        advance(500);
        // The request log is not cleared between cases, so the count is taken relative to this
        // value.
        const int before = sent(PersonBuyedSearchDAO::kSearchFunctionId).size();
        if (c.serverFault) {
            // Queued for the search function alone, so other requests do not use up the fault.
            ASSERT_TRUE(
                server_.queueFault({{QStringLiteral("function"),
                                     QString::fromLatin1(PersonBuyedSearchDAO::kSearchFunctionId)},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("5")}}));
        }
        shelf.onNeedAddBookToBookCart(shelftest::storeBook(3, c.title, BookModel::SourceTrial));
        const QString expected = platform::localizedString(QString::fromLatin1(c.message));
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                testsupport::processEvents();
                return hudText() == expected;
            },
            15000));
        // Exactly one more request: a failed search is not repeated, and it does not fall through
        // to the cart as an empty result does.
        EXPECT_EQ(sent(PersonBuyedSearchDAO::kSearchFunctionId).size(), before + 1);
        advance(500);
        EXPECT_TRUE(cart_->added.empty());
        EXPECT_NE(shownPageName(), QString::fromLatin1(CartScreens::kName));
    }
}

TEST_F(ShelfAccountEvents, WithoutABookIdNothingGoesToTheCart) {
    LocalBooksVC& shelf = showShelf();
    // With nobody logged in the search is skipped, so the missing id is met at the cart step
    // itself.
    UserPinProvider::install(nullptr);
    shelf.onNeedAddBookToBookCart(shelftest::storeBook(0));
    // Calls the cart step directly as well. The remembered id is still 0, which counts as no book,
    // so neither the cart nor its page may change.
    shelf.addBookStoreCart();
    advance(500);
    EXPECT_TRUE(cart_->added.empty());
    EXPECT_NE(shownPageName(), QString::fromLatin1(CartScreens::kName));
}

} // namespace shelfeventsaccounttest
