// Screenshot entries of the card-read book list opened from the shelf's menu ("Zest"; pushed on
// a phone, a panel on a tablet), against the store server next to this tool: the reader's card
// books with rows in every button state (read, waiting, 38%, continue, download), a search with
// results, and the four empty views (the reader's list and the team's, plain and searched).

#include "src/account/AccountScreenFactory.h"
#include "src/app/AppManager.h"
#include "src/app/RXRightSlide.h"
#include "src/controller/bookshelf/BookShelfVC2.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/data/BookModel.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"
#include "src/subscription/PersonZestReadDAO.h"
#include "src/subscription/PersonZestReadSearchDAO.h"
#include "src/subscription/ZestReadBooksVC.h"

#include "platform/core/Json.h"
#include "platform/net/Reachability.h"
#include "platform/views/NavigationController.h"
#include "platform/views/SearchBar.h"
#include "platform/views/TableView.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/ShelfStage.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <functional>

namespace cardbooksentries {

namespace {

// Upper limit for one wait on the list. A search shot waits twice, so it can take up to double
// this.
constexpr int kCardReplyTimeoutMs = 15000;
// Covers come from the server after the list.
constexpr int kCardCoversMs = 1500;
// None of the seeded titles contains this text, and the empty reader has no books at all, so the
// search ends in the empty view.
constexpr char kNoSuchCardBook[] = "没有这本书";
// Found in two of the five seeded titles, 诗经选 and 道德经译注, so the result is visibly shorter than the
// full list.
constexpr char kFoundWord[] = "经";

// Each shot fixes three things: which reader is signed in, whether the team edition is on, and
// whether a search follows the first list. A new value has to be placed in each of those checks.
enum class CardShot { Books, Search, Empty, NoResult, TeamEmpty, TeamNoResult };

bool isTeamShot(CardShot shot) {
    return shot == CardShot::TeamEmpty || shot == CardShot::TeamNoResult;
}

// Runs for the full time with no early end, for work such as covers that gives no sign here of
// being finished.
void processCardEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// The condition is tested after a round of events, so at least one round runs even if it already
// holds. A timeout returns false, and the callers here carry on with what is on screen.
bool waitForCards(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(kCardReplyTimeoutMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) {
            return true;
        }
    }
    return false;
}

// The top page of the shelf tab: pushed on a phone, in the panel on a tablet.
platform::ViewController* shelfTopPage(LocalBooksVC& shelf) {
    platform::NavigationController* navigation = shelf.topTabBarNaviVC();
    if (!navigation) {
        return nullptr;
    }
    // Three cases follow: a navigation shown in the panel gives its own top page, any other
    // controller in the panel is the page itself, and with no panel the tab's navigation gives its
    // top page.
    platform::ViewController* shown = RXRightSlide::currentRevealVC(*navigation);
    if (auto* panel = qobject_cast<platform::NavigationController*>(shown)) {
        return panel->topViewController();
    }
    return shown ? shown : navigation->topViewController();
}

// The reader's card books, each in another download state.
void seedCardBooks(const screenshot::LoopbackStoreServer& server, const QString& pin) {
    // The samples run in the reverse of the order in which the entry's description names the
    // button states, from not downloaded to finished. The progress of 37.6 is the one shown as
    // 38%.
    struct Sample {
        const char* title;
        const char* author;
        int state;
        float progress;
    };
    const Sample samples[] = {
        {"史记故事", "司马迁", DownloadAssistant::StateNone, 0},
        {"楚辞今读", "屈原", DownloadAssistant::StatePaused, 52},
        {"诗经选", "佚名", DownloadAssistant::StateRunning, 37.6F},
        {"道德经译注", "老子", DownloadAssistant::StateWaiting, 0},
        {"论语集注", "朱熹", DownloadAssistant::StateFinished, 100},
    };
    for (const Sample& sample : samples) {
        const QByteArray reply =
            server.post(QStringLiteral("/__test/catalogue/books"),
                        {{QStringLiteral("title"), QString::fromUtf8(sample.title)},
                         {QStringLiteral("author"), QString::fromUtf8(sample.author)}});
        // The server assigns the id, so it is read from the reply and used for both the reading
        // record and the local model. A reply without it gives 0.
        const qint64 id =
            platform::Json::parseObject(reply).value.value(QStringLiteral("bookId")).toLongLong();
        // Adding a book to the catalogue does not make it one of the reader's; this second request
        // records the reading under the reader's name.
        server.post(
            QStringLiteral("/__test/card-reading/reads"),
            {{QStringLiteral("user_name"), pin}, {QStringLiteral("book_id"), QString::number(id)}});
        // The local model carries the same id and reader as the server's record, so the download
        // state belongs to the same book that the list receives.
        auto item = std::make_shared<BookModel>();
        item->setBookID(id);
        item->setUserPin(pin);
        item->setBookSource(BookModel::SourceSubscription);
        item->setBookFormat(BookModel::FormatEPUB);
        item->setDownloadState(sample.state);
        DownloadAssistant::setDownloadProgress(sample.progress, *item);
        // The finished book is also saved in the local database. Marking it unzipped goes by id
        // alone, so the save has to come first.
        if (sample.state == DownloadAssistant::StateFinished) {
            RXDBManager::sharedInstance().saveBook(item, true);
            RXDBManager::sharedInstance().markBookModelUnzipped(id);
        }
    }
}

// The list has taken a reply (rows or the empty view) and asks for nothing more.
bool cardListIdle(ZestReadBooksVC* page) {
    // Before the first request starts, nothing is loading and the list is still empty. The last
    // condition keeps that moment from passing as finished. A null page counts as not idle, so
    // callers may pass the result of a failed cast.
    return page && page->isViewLoaded() && !page->buyedDAO()->loadingData() &&
           !page->searchDAO()->loadingData() && (page->isShowNull() || !page->allBooks().isEmpty());
}

// Opens "Zest" (or the team's reading) from the shelf's menu in the state of the shot.
void openCardBooks(LocalBooksVC& shelf, CardShot shot) {
    // The menu actions belong to the shelf's parent. If the parent is of another type, nothing is
    // opened and the shot shows the plain shelf.
    auto* root = qobject_cast<BookShelfVC2*>(shelf.parentViewController());
    if (!root) {
        return;
    }
    if (isTeamShot(shot)) {
        root->onTeamZestReadPressed();
    } else {
        root->onZestReadPressed();
    }
    // The page is looked up again on each round, because it may come up some time after the menu
    // action. It stays null if no such page is on top when the wait ends.
    ZestReadBooksVC* page = nullptr;
    waitForCards([&] {
        page = qobject_cast<ZestReadBooksVC*>(shelfTopPage(shelf));
        return cardListIdle(page);
    });
    if (!page) {
        return;
    }
    // The plain shots skip this step and keep the first list or its empty view. Of the three that
    // search, one uses the word that is found and the other two the missing title.
    if (shot == CardShot::Search || shot == CardShot::NoResult || shot == CardShot::TeamNoResult) {
        page->searchBar()->setText(
            QString::fromUtf8(shot == CardShot::Search ? kFoundWord : kNoSuchCardBook));
        page->searchBarSearchButtonClicked(page->searchBar());
        // The first list may still be on the page when this wait begins, so the loading flags are
        // what hold it until the search is answered.
        waitForCards([page] { return cardListIdle(page); });
    }
    processCardEventsFor(kCardCoversMs);
    // An offset of minus the top inset puts the first row just below the inset: an inset of 44
    // gives a y of -44.
    platform::TableView* table = page->tableView();
    // The refresh band scrolls away on the app's clock, which stands still here.
    table->setContentOffset(QPointF(0, -table->contentInset().top));
}

// Everything the list depends on is set up before the shelf is built: the signed-in reader, the
// books, the team, the network state and the screen factory. The shelf is then drawn with a hook
// that opens the list.
QImage cardBooks(CardShot shot) {
    const bool withBooks = shot == CardShot::Books || shot == CardShot::Search;
    const char* pin = withBooks ? shelfstage::kFullPin : shelfstage::kEmptyPin;
    screenshot::LoopbackStoreServer server;
    // Without a ready server the sign-in and the seeding are skipped, and a picture is still
    // returned.
    if (server.isReady()) {
        server.post(QStringLiteral("/__test/sign-in"),
                    {{QStringLiteral("user_name"), QString::fromLatin1(pin)}});
        if (withBooks) {
            seedCardBooks(server, QString::fromLatin1(pin));
        }
    }
    // For a personal shot the team stays null, and setting it below also clears any team left in
    // the shared manager.
    std::shared_ptr<QVTeamInfoModel> team;
    if (isTeamShot(shot)) {
        team = std::make_shared<QVTeamInfoModel>();
        team->setIsCompanyVersion(true);
    }
    AppManager::sharedManager().setTeamInfo(team);
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    ScreenFactory::install(std::make_shared<AccountScreenFactory>());
    const QImage image =
        shelfstage::shelfPage(pin, BookShelfDisplayMode::kCoverMode,
                              [shot](LocalBooksVC& shelf) { openCardBooks(shelf, shot); });
    // The shared settings are undone in reverse order once the picture is taken, so the next entry
    // does not inherit the team, the network override or the factory.
    ScreenFactory::install(nullptr);
    platform::Reachability::shared().setOverride(std::nullopt);
    AppManager::sharedManager().setTeamInfo(nullptr);
    return image;
}

// Each row wraps cardBooks in a lambda with its own shot, since an entry's function takes no
// arguments. A new CardShot needs a row here to be drawn.
const bool kRegistered = screenshot::addInBothEditions({
    {"card-books",
     "\"Zest\" from the shelf's menu: card books with rows in every button state (阅读, 等待, "
     "38%, 继续, 下载)",
     [] { return cardBooks(CardShot::Books); }},
    {"card-books-search", "\"Zest\" searched for \"经\": the card books whose title holds it",
     [] { return cardBooks(CardShot::Search); }},
    {"card-books-empty",
     "\"Zest\" without books: the empty view with \"去书城\" and \"了解Zest卡\"",
     [] { return cardBooks(CardShot::Empty); }},
    {"card-books-no-result",
     "\"Zest\" searched for a title it does not have: the empty view with \"去书城搜索\"",
     [] { return cardBooks(CardShot::NoResult); }},
    {"card-books-team-empty",
     "\"团队阅读记录\" in the team edition without books: the empty view with \"去书城\"",
     [] { return cardBooks(CardShot::TeamEmpty); }},
    {"card-books-team-no-result",
     "\"团队阅读记录\" searched for a title it does not have: the empty view with \"去书城搜索\"",
     [] { return cardBooks(CardShot::TeamNoResult); }},
});

} // namespace

} // namespace cardbooksentries
