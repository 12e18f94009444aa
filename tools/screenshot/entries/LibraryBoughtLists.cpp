// Screenshot entries of the bought-book lists opened from the shelf's menu ("已购"; pushed on a
// phone, a panel on a tablet), against the store server next to this tool: the reader's books
// with rows in every button state (read, waiting, 38%, continue, download), a gift "阿木 赠送"
// and a book of a format the app cannot open ("请在PC上阅读"); the empty list and a search
// without result with their ways to the store; and the device-store purchases ("苹果已购").

#include "src/account/AccountScreenFactory.h"
#include "src/app/RXRightSlide.h"
#include "src/controller/bookshelf/BookShelfVC2.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/data/BookModel.h"
#include "src/data/IAPModel.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"
#include "src/library/BoughtEbooksVC.h"
#include "src/library/IAPBooksInfoDAO.h"
#include "src/library/IAPBoughtBooksVC.h"
#include "src/library/PersonBuyedDAO.h"
#include "src/library/PersonBuyedSearchDAO.h"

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

namespace libraryboughtlistsentry {

namespace {

constexpr int kReplyTimeoutMs = 15000;
// Covers come from the server after the list.
constexpr int kCoversMs = 1500;
constexpr char kNoSuchBook[] = "没有这本书";

enum class Shot { Books, Empty, NoResult, StorePurchases };

void processEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

bool waitFor(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(kReplyTimeoutMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) {
            return true;
        }
    }
    return false;
}

// The top page of the shelf tab: pushed on a phone, in the panel on a tablet.
platform::ViewController* topPage(LocalBooksVC& shelf) {
    platform::NavigationController* navigation = shelf.topTabBarNaviVC();
    if (!navigation) {
        return nullptr;
    }
    platform::ViewController* shown = RXRightSlide::currentRevealVC(*navigation);
    if (auto* panel = qobject_cast<platform::NavigationController*>(shown)) {
        return panel->topViewController();
    }
    return shown ? shown : navigation->topViewController();
}

// A catalogue book of the server; its id.
qint64 addBook(const screenshot::LoopbackStoreServer& server, const char* title,
               const char* author) {
    const QByteArray reply = server.post(QStringLiteral("/__test/catalogue/books"),
                                         {{QStringLiteral("title"), QString::fromUtf8(title)},
                                          {QStringLiteral("author"), QString::fromUtf8(author)}});
    return platform::Json::parseObject(reply).value.value(QStringLiteral("bookId")).toLongLong();
}

// The reader's books, each in another download state.
void seedBooks(const screenshot::LoopbackStoreServer& server, const QString& pin) {
    struct Sample {
        const char* title;
        int state;
        float progress;
    };
    const Sample samples[] = {
        {"论语集注", DownloadAssistant::StateFinished, 100},
        {"道德经译注", DownloadAssistant::StateWaiting, 0},
        {"诗经选", DownloadAssistant::StateRunning, 37.6F},
        {"楚辞今读", DownloadAssistant::StatePaused, 52},
        {"史记故事", DownloadAssistant::StateNone, 0},
    };
    QStringList owned;
    for (const Sample& sample : samples) {
        const qint64 id = addBook(server, sample.title, "佚名");
        owned << QString::number(id);
        auto item = std::make_shared<BookModel>();
        item->setBookID(id);
        item->setUserPin(pin);
        item->setBookSource(BookModel::SourceBought);
        item->setBookFormat(BookModel::FormatEPUB);
        item->setDownloadState(sample.state);
        DownloadAssistant::setDownloadProgress(sample.progress, *item);
        if (sample.state == DownloadAssistant::StateFinished) {
            RXDBManager::sharedInstance().saveBook(item, true);
            RXDBManager::sharedInstance().markBookModelUnzipped(id);
        }
    }
    const qint64 pcOnly = addBook(server, "只在电脑上读的书", "某出版社");
    owned << QString::number(pcOnly);
    server.post(
        QStringLiteral("/__test/bought/books"),
        {{QStringLiteral("user_name"), pin}, {QStringLiteral("book_ids"), owned.join(u',')}});
    server.post(QStringLiteral("/__test/bought/record"),
                {{QStringLiteral("book_id"), QString::number(pcOnly)},
                 {QStringLiteral("format"), QStringLiteral("4")}});
    const qint64 gift = addBook(server, "朋友送的书", "鲁迅");
    server.post(QStringLiteral("/__test/bought/gift"),
                {{QStringLiteral("user_name"), pin},
                 {QStringLiteral("book_id"), QString::number(gift)},
                 {QStringLiteral("sent_nick_name"), QString::fromUtf8("阿木")}});
}

// The page has taken a reply (rows or the empty state) and asks for nothing more.
bool idle(BoughtEbooksVC* page) {
    return page && page->isViewLoaded() && !page->buyedDAO()->loadingData() &&
           !page->searchDAO()->loadingData() && (page->isShowNull() || !page->allBooks().isEmpty());
}

// Opens "已购" from the shelf's menu and brings it to the state of the shot.
void openBought(LocalBooksVC& shelf, Shot shot) {
    auto* root = qobject_cast<BookShelfVC2*>(shelf.parentViewController());
    if (!root) {
        return;
    }
    root->onYiGouPressed();
    BoughtEbooksVC* page = nullptr;
    waitFor([&] {
        page = qobject_cast<BoughtEbooksVC*>(topPage(shelf));
        return idle(page);
    });
    if (!page) {
        return;
    }
    platform::TableView* table = page->tableView();
    if (shot == Shot::NoResult) {
        page->searchBar()->setText(QString::fromUtf8(kNoSuchBook));
        page->searchBarSearchButtonClicked(page->searchBar());
        waitFor([page] { return idle(page); });
    } else if (shot == Shot::StorePurchases) {
        page->navigationController()->pushViewController(new IAPBoughtBooksVC(), false);
        IAPBoughtBooksVC* purchases = nullptr;
        waitFor([&] {
            purchases = qobject_cast<IAPBoughtBooksVC*>(topPage(shelf));
            return purchases && !purchases->allBooks().isEmpty();
        });
        if (purchases) {
            table = purchases->tableView();
        }
    }
    processEventsFor(kCoversMs);
    // The refresh band scrolls away on the app's clock, which stands still here.
    table->setContentOffset(QPointF(0, -table->contentInset().top));
}

QImage boughtList(Shot shot) {
    const char* pin = shot == Shot::Books || shot == Shot::StorePurchases ? shelfstage::kFullPin
                                                                          : shelfstage::kEmptyPin;
    screenshot::LoopbackStoreServer server;
    if (server.isReady()) {
        server.post(QStringLiteral("/__test/sign-in"),
                    {{QStringLiteral("user_name"), QString::fromLatin1(pin)}});
        if (shot == Shot::Books) {
            seedBooks(server, QString::fromLatin1(pin));
        }
        if (shot == Shot::StorePurchases) {
            for (const char* title : {"苹果买的书", "另一本苹果买的书"}) {
                const qint64 id = addBook(server, title, "某作者");
                RXDBManager::sharedInstance().addBuyedIAPWithIAPModel(std::make_shared<IAPModel>(
                    IAPModel{QString::number(id), QStringLiteral("t-%1").arg(id), 0}));
            }
        }
    }
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    ScreenFactory::install(std::make_shared<AccountScreenFactory>());
    const QImage image =
        shelfstage::shelfPage(pin, BookShelfDisplayMode::kCoverMode,
                              [shot](LocalBooksVC& shelf) { openBought(shelf, shot); });
    ScreenFactory::install(nullptr);
    platform::Reachability::shared().setOverride(std::nullopt);
    return image;
}

const bool kRegistered = screenshot::addInBothEditions({
    {"library-bought-books",
     "\"已购\" from the shelf's menu: rows in every button state (阅读, 等待, 38%, 继续, 下载), "
     "a gift (\"阿木 赠送\") and a book for the PC (\"请在PC上阅读\")",
     [] { return boughtList(Shot::Books); }},
    {"library-bought-empty", "\"已购\" without books: the empty state with \"去书城\"",
     [] { return boughtList(Shot::Empty); }},
    {"library-bought-no-result",
     "\"已购\" searched for a title it does not have: the footer with \"去书城搜索\"",
     [] { return boughtList(Shot::NoResult); }},
    {"library-store-purchases",
     "\"苹果已购\" pushed from \"已购\": the device-store purchases this device recorded",
     [] { return boughtList(Shot::StorePurchases); }},
});

} // namespace

} // namespace libraryboughtlistsentry
