// The book detail page against the store server next to the tool, in both editions, on the
// device in use: "detail-page" is a sheet of its states side by side (loading; a discounted book
// a card reader may read on the card or borrow for 14 days; a bought book with the read bar; its
// download at 37 %; a free book; the reviews with "更多书评"; a withdrawn book), "detail-big-cover"
// the large cover over the window after a tap on the cover.

#include "app/NKNavigationController.h"
#include "data/BookModel.h"
#include "data/UserPinProvider.h"
#include "download/DownloadAssistant.h"
#include "store/BookCommentListDao.h"
#include "store/BookDetailDao.h"
#include "store/SearchAuthorBooksDao.h"
#include "store/detail/BookDetailHeadBar.h"
#include "store/detail/BookDetailHeadView.h"
#include "store/detail/BookDetailToolBar.h"
#include "store/detail/BookSlideVC2.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "platform/views/TableView.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace detailpageentriesentry {

namespace {

const QString kReader = QStringLiteral("reader");
const QColor kDivider(191, 191, 191);
// A download running at 37.4 %.
constexpr int kDownloadRunning = 2;
constexpr float kDownloadPercent = 37.4f;

struct SignedInReader : UserPinProvider {
    QString currentUserPin() const override { return kReader; }
    bool isLoggedIn() const override { return true; }
    qint64 currentUserID() const override { return 1; }
};

using Fields = screenshot::LoopbackStoreServer::Fields;

// A catalogue book made through the server's hooks at `fen` (its list price twice that); its id
// (0 without a server).
qint64 addBook(const screenshot::LoopbackStoreServer& server, const char* title, int fen) {
    const QByteArray reply = server.post(
        QStringLiteral("/__test/catalogue/books"),
        {{QStringLiteral("title"), QString::fromUtf8(title)},
         {QStringLiteral("author"), QString::fromUtf8("孔子")},
         {QStringLiteral("summary"), QString::fromUtf8("一部记录言行的书，<br />共二十篇。")},
         {QStringLiteral("publisher"), QString::fromUtf8("中华书局")},
         {QStringLiteral("price"), QString::number(fen)}});
    return QJsonDocument::fromJson(reply).object().value(QStringLiteral("bookId")).toInteger();
}

enum class State { Loading, Discount, Bought, Downloading, Free, Reviews, Withdrawn, BigCover };

// Shows the page of a book prepared for `state` and draws it.
QImage drawState(State state) {
    screenshot::StoreStage stage;
    const screenshot::LoopbackStoreServer& server = stage.server;
    UserPinProvider::install(std::make_shared<SignedInReader>());
    server.post(QStringLiteral("/__test/sign-in"), {{QStringLiteral("user_name"), kReader}});
    const bool free = state == State::Free;
    const qint64 id = addBook(server, free ? "孝经" : "论语", free ? 0 : 560);
    const QString bookId = QString::number(id);
    server.post(QStringLiteral("/__test/catalogue/detail"),
                {{QStringLiteral("book_id"), bookId},
                 {QStringLiteral("ad_words"), QString::fromUtf8("儒家经典，常读常新")},
                 {QStringLiteral("catalog"), QString::fromUtf8("学而第一\n为政第二")},
                 {QStringLiteral("author_info"), QString::fromUtf8("春秋时期思想家")},
                 {QStringLiteral("borrow_days"), QStringLiteral("14")},
                 {QStringLiteral("withdrawn"),
                  state == State::Withdrawn ? QStringLiteral("1") : QStringLiteral("0")}});
    server.post(QStringLiteral("/__test/catalogue/holding"),
                {{QStringLiteral("user_name"), kReader},
                 {QStringLiteral("book_id"), bookId},
                 {QStringLiteral("bought"), state == State::Bought || state == State::Downloading
                                                ? QStringLiteral("1")
                                                : QStringLiteral("0")},
                 {QStringLiteral("card_reader"), QStringLiteral("1")}});
    server.post(QStringLiteral("/__test/catalogue/reviews"),
                {{QStringLiteral("book_id"), bookId},
                 {QStringLiteral("count"),
                  state == State::Reviews ? QStringLiteral("5") : QStringLiteral("0")}});
    server.post(
        QStringLiteral("/__test/catalogue/recommends"),
        {{QStringLiteral("book_id"), bookId}, {QStringLiteral("ids"), QStringLiteral("2,3,4,5")}});

    stage.window = std::make_unique<platform::Window>();
    auto* made = new BookSlideVC2(id);
    QPointer<BookSlideVC2> page(made);
    stage.window->setRootViewController(new NKNavigationController(made));
    stage.window->makeKeyAndVisible();
    stage.window->layoutIfNeeded();
    if (state != State::Loading) {
        screenshot::StoreStage::processEventsUntil([&] {
            if (!page) {
                return true;
            }
            const auto idle = [](const auto& dao) { return !dao || !dao->loadingData(); };
            return !page->bookDao().loadingData() && idle(page->ebookCommentListDao()) &&
                   idle(page->paperBookCommentListDao()) && idle(page->searchAuthorBooksDao()) &&
                   (state == State::Withdrawn || page->stateDao());
        });
        screenshot::StoreStage::waitForPictures();
    }
    if (page && state == State::Reviews) {
        page->tableView()->scrollToRow(platform::IndexPath(BookSlideVC2::ReviewSection, 0),
                                       platform::TableView::ScrollPosition::Top, false);
        screenshot::StoreStage::waitForPictures();
    }
    if (page && state != State::Downloading && page->bookModel()) {
        // A download state an earlier drawing left for the same book id is not this panel's.
        DownloadAssistant::clearDownloadStateWithBookModel(*page->bookModel());
        DownloadAssistant::clearDownloadProgressWithBookModel(*page->bookModel());
        page->refreshToolBar();
    }
    if (page && state == State::Downloading && page->bookModel()) {
        // The bar follows the book's download: 37.4 % shows as 37%.
        page->bookModel()->setDownloadState(kDownloadRunning);
        DownloadAssistant::setDownloadProgress(kDownloadPercent, *page->bookModel());
        if (BookDetailHeadBar* bar = page->headView() ? page->headView()->headBar() : nullptr) {
            bar->updateLoading();
        } else if (page->toolBar()) {
            page->toolBar()->updateLoading();
        }
    }
    if (page && state == State::BigCover && page->headView()) {
        page->headView()->onTapBookCover();
        screenshot::StoreStage::waitForPictures();
    }
    stage.window->layoutIfNeeded();
    QImage image = stage.snapshot();
    if (page && state == State::Downloading && page->bookModel()) {
        // The state is kept by book id; the next panel's book must not inherit it.
        DownloadAssistant::clearDownloadStateWithBookModel(*page->bookModel());
        DownloadAssistant::clearDownloadProgressWithBookModel(*page->bookModel());
    }
    UserPinProvider::install(nullptr);
    return image;
}

QImage detailPage() {
    std::vector<QImage> panels;
    for (const State state : {State::Loading, State::Discount, State::Bought, State::Downloading,
                              State::Free, State::Reviews, State::Withdrawn}) {
        panels.push_back(drawState(state));
    }
    return screenshot::sideBySide(panels, kDivider);
}

QImage bigCover() {
    return drawState(State::BigCover);
}

const bool kDetailRegistered = screenshot::addInBothEditions(
    {{"detail-page",
      "The book detail page, side by side: loading; a discounted book (5.60 of 11.20 Kora币, "
      "\"5.0折\") "
      "for a card reader with \"Zest\" and \"借阅 14天\"; a bought book with the read bar; its "
      "download at 37%; a free book; the reviews with \"更多书评\"; a withdrawn book "
      "(\"该图书不存在或者已下柜!\")",
      detailPage},
     {"detail-big-cover", "The large cover over the window after a tap on the detail's cover",
      bigCover}});

} // namespace

} // namespace detailpageentriesentry
