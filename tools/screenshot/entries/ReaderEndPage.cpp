// The end-of-book page over the reading screen, on the device in use (phone: presented;
// tablet: slid in): a store book with the reader's data and, once the store server answers,
// its lists; a trial with the buy button above the share button; an imported document with
// its header alone. Without ZOZURU_SERVER the entries start the built store server next to
// this tool for themselves, with a reader signed in who bought the book, some reading data for
// it, three more books by its author and the seeded books as recommendations; the page is drawn
// once every reply and cover is in.

#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "data/UserPinProvider.h"
#include "reader-tools/ReadBookEndVC.h"
#include "tools/reader/RepliesSettled.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include "platform/net/Reachability.h"
#include "platform/views/EventInjector.h"
#include "platform/views/TableView.h"

#include <QtCore/QElapsedTimer>

namespace readerendpageentry {

namespace {

// StoreLists: the store book's page scrolled down to the recommendations and the reviews (no
// screen holds the header and all three lists).
enum class Kind { Store, StoreLists, Trial, Document, SharePanel };

const QString kReader = QStringLiteral("reader");
// The store server's first catalogue book.
constexpr qint64 kCatalogueBookID = 1;
constexpr char kCatalogueTitle[] = "论语";
constexpr char kCatalogueAuthor[] = "孔子";
// More books by the author, so the author's list shows three rows and "更多".
constexpr const char* kMoreAuthorTitles[] = {"孝经", "春秋", "孔子家语"};
// The other books of the seeded catalogue.
constexpr char kRecommendedIDs[] = "2,3,4";
// The page's section of recommendations, after the author's books.
constexpr int kRecommendSection = 1;
constexpr int kRepliesTimeoutMs = 10000;

struct SignedInReader : UserPinProvider {
    QString currentUserPin() const override { return kReader; }
    bool isLoggedIn() const override { return true; }
};

// The built store server on loopback with its test hooks, a reader signed in and the reader's
// data for the catalogue book (bought, for a `buyer`) and more books by its author; nothing when
// ZOZURU_SERVER already names a server or the server cannot be started.
class LoopbackStore {
public:
    explicit LoopbackStore(bool buyer) {
        if (!server_.started()) {
            if (!server_.isReady()) {
                QTextStream(stderr) << "reader end page: no store server, the lists stay empty\n";
            }
            return;
        }
        post(QStringLiteral("/__test/sign-in"), {{QStringLiteral("user_name"), kReader}});
        post(QStringLiteral("/__test/reading-data"),
             {{QStringLiteral("user_name"), kReader},
              {QStringLiteral("book_id"), QString::number(kCatalogueBookID)},
              {QStringLiteral("total_time_in_seconds"), QStringLiteral("5400")},
              {QStringLiteral("notes_count"), QStringLiteral("12")},
              {QStringLiteral("rating"), QStringLiteral("4")}});
        // A buyer sees "写书评" in the reviews' title row.
        post(QStringLiteral("/__test/catalogue/holding"),
             {{QStringLiteral("user_name"), kReader},
              {QStringLiteral("book_id"), QString::number(kCatalogueBookID)},
              {QStringLiteral("bought"), buyer ? QStringLiteral("1") : QStringLiteral("0")}});
        // The seeded catalogue's other books, a full set of covers.
        post(QStringLiteral("/__test/catalogue/recommends"),
             {{QStringLiteral("book_id"), QString::number(kCatalogueBookID)},
              {QStringLiteral("ids"), QString::fromLatin1(kRecommendedIDs)}});
        for (const char* title : kMoreAuthorTitles) {
            post(QStringLiteral("/__test/catalogue/books"),
                 {{QStringLiteral("title"), QString::fromUtf8(title)},
                  {QStringLiteral("author"), QString::fromUtf8(kCatalogueAuthor)},
                  {QStringLiteral("price"), QStringLiteral("600")}});
        }
    }

private:
    void post(const QString& path, const screenshot::LoopbackStoreServer::Fields& fields) const {
        server_.post(path, fields);
    }

    screenshot::LoopbackStoreServer server_;
};

std::shared_ptr<BookModel> catalogueBook(bool trial) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(kCatalogueBookID);
    book->setTitle(QString::fromUtf8(kCatalogueTitle));
    book->setAuthor(QString::fromUtf8(kCatalogueAuthor));
    book->setIsEBook(true);
    book->setBookSource(trial ? BookModel::SourceTrial : BookModel::SourceBought);
    return book;
}

// Runs the event loop and the test clock until the page is set up and its replies and
// covers are in (or the time is up).
void settleReplies(const QPointer<ReadBookEndVC>& page) {
    QElapsedTimer clock;
    clock.start();
    qint64 advanced = 0;
    readertool::waitUntilSettled(
        [&page] {
            return page && page->isViewLoaded() && !page->request() &&
                   readertool::repliesSettled(*page->view());
        },
        kRepliesTimeoutMs,
        [&](int ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
            platform::EventInjector::advance(clock.elapsed() - advanced);
            advanced = clock.elapsed();
        });
}

QImage endPage(Kind kind) {
    screenshot::StillFrame still;
    const LoopbackStore store(kind != Kind::Trial);
    UserPinProvider::install(std::make_shared<SignedInReader>());
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    QImage image;
    {
        readershots::ReaderScreenStage stage;
        generatedbook::Options options;
        options.chinese = true;
        ReadBookViewController* screen = stage.open(options);
        if (screen) {
            const std::shared_ptr<BookModel> book = kind == Kind::Document
                                                        ? screen->currentEbook()
                                                        : catalogueBook(kind == Kind::Trial);
            QPointer<ReadBookEndVC> page = new ReadBookEndVC(book);
            ReadBookEndVC::presentOver(*screen, page);
            settleReplies(page);
            if (kind == Kind::StoreLists && page) {
                // The recommendations at the top, the reviews below them.
                platform::TableView* table = page->tableView();
                if (table->numberOfSections() > kRecommendSection &&
                    table->numberOfRows(kRecommendSection) > 0) {
                    table->scrollToRow(platform::IndexPath(kRecommendSection, 0),
                                       platform::TableView::ScrollPosition::Top, false);
                    // The rows scrolled in load their pictures.
                    settleReplies(page);
                }
            }
            if (kind == Kind::SharePanel && page) {
                page->onTapShareBtn();
            }
            stage.settlePages();
            image = stage.snapshot();
        }
    }
    platform::Reachability::shared().setOverride(std::nullopt);
    UserPinProvider::install(nullptr);
    return image;
}

const screenshot::Entry kStore("reader-end-page-store",
                               "The end page of a store book: \"阅读结束\", an hour and a half "
                               "with 12 notes, the filled share button, then the author's other "
                               "books with \"更多\" (the other lists below them: "
                               "reader-end-page-store-lists)",
                               [] { return endPage(Kind::Store); });
const screenshot::Entry kStoreLists("reader-end-page-store-lists",
                                    "The end page of a store book scrolled down to the "
                                    "recommended covers and the reviews under \"书评\" with "
                                    "\"写书评\"",
                                    [] { return endPage(Kind::StoreLists); });
const screenshot::Entry kTrial("reader-end-page-trial",
                               "The end page of a trial: \"试读结束\", the filled buy button "
                               "above the bordered share button",
                               [] { return endPage(Kind::Trial); });
const screenshot::Entry kSharePanel("reader-end-page-share",
                                    "The share panel of the end page: \"新浪微博\" and \"社区\" "
                                    "(the messaging client is not installed), in a bottom bar on "
                                    "a phone and a sheet on a tablet",
                                    [] { return endPage(Kind::SharePanel); });
const screenshot::Entry kDocument("reader-end-page-document",
                                  "The end page of an imported document: \"阅读结束\" as title "
                                  "and prompt, the local reading data, no buttons, no lists",
                                  [] { return endPage(Kind::Document); });

} // namespace

} // namespace readerendpageentry
