// Screenshot entry of the try-and-borrow page ("试读·借阅") side by side in its states: loading,
// lenders (with the trial half's bar at 42%), no lender, a failed count, borrowing, borrowed
// and taken, for a reader of the store server that runs next to this tool (its seeded lender
// lends 西游记, id 5; nobody lends 红楼梦, id 6).

#include "src/app/NKNavigationController.h"
#include "src/data/BookModel.h"
#include "src/download/DownloadAssistant.h"
#include "src/subscription/BorrowAndTryReadProcessVC.h"

#include "platform/net/Reachability.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"
#include "tools/screenshot/entries/SignedInReader.h"

#include <QtCore/QDeadlineTimer>

namespace borrowpageentries {

namespace {

// Upper limit for the lender count to arrive. When it runs out, the panel is drawn in whatever
// state the page has reached.
constexpr int kReplyTimeoutMs = 15000;
constexpr char kReader[] = "zozuru";
constexpr qint64 kLentBook = 5;
constexpr qint64 kQuietBook = 6;
// The fraction is below one half, so the bar's label reads 42% whether the value is rounded or
// cut.
constexpr float kTrialProgress = 42.4f;

using Page = BorrowAndTryReadProcessVC;

QString borrowEntryText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The states are reached in different ways: None by the choice of book, Loading, CountFailed and
// Borrowing by a fault set on the server, and Lenders, Borrowed and Taken by calls on the page
// once the count has arrived.
enum class State { Loading, Lenders, None, CountFailed, Borrowing, Borrowed, Taken };

// Any id other than the lent book's gets the second title, so a further sample book would need its
// own case here.
std::shared_ptr<BookModel> borrowEntryBook(qint64 id) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setEbookId(id);
    book->setTitle(borrowEntryText(id == kLentBook ? "西游记" : "红楼梦"));
    book->setBookFormat(BookModel::FormatEPUB);
    book->setIsTryRead(true);
    book->setTryDownLoadUrl(QStringLiteral("/catalogue/trial?id=%1").arg(id));
    book->setCanBuyBorrowDays(7);
    book->setCurrentTime(QDateTime::currentDateTime());
    return book;
}

// The fault has to be set before the page sends the named request. The code field goes along with
// each kind, including a hold.
void faultOnce(const screenshot::LoopbackStoreServer& server, const char* function,
               const char* kind) {
    server.post(QStringLiteral("/__test/faults"),
                {{QStringLiteral("function"), QString::fromLatin1(function)},
                 {QStringLiteral("kind"), QString::fromLatin1(kind)},
                 {QStringLiteral("code"), QStringLiteral("5")}});
}

QImage borrowPagePanel(const screenshot::LoopbackStoreServer& server, State state) {
    screenshot::StillFrame still;
    // All states except None use the lent book, so their count request is for a book that has a
    // lender.
    const std::shared_ptr<BookModel> book =
        borrowEntryBook(state == State::None ? kQuietBook : kLentBook);
    if (state == State::Loading) {
        faultOnce(server, "getLendUserCount", "hold");
    } else if (state == State::CountFailed) {
        faultOnce(server, "getLendUserCount", "code");
    } else if (state == State::Borrowing) {
        faultOnce(server, "buyBorrow", "hold");
    }
    // The image outlives the inner block, while the window ends with it. A held request is
    // therefore released after the window is gone and cannot change the picture.
    QImage image;
    {
        platform::Window window;
        auto* page = new Page(book);
        auto* navigation = new NKNavigationController(page);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        window.layoutIfNeeded();
        // On a tablet the page is a slide-in panel as wide as it asks to be.
        const qreal pageWidth = page->borrowView()->frame().width();
        // A page width of zero, or one that fills the window, leaves the frame alone.
        if (pageWidth > 0 && pageWidth < window.bounds().width()) {
            QRectF panel = navigation->view()->frame();
            panel.setWidth(pageWidth);
            navigation->view()->setFrame(panel);
            window.layoutIfNeeded();
        }
        QCoreApplication::processEvents();
        // In the Loading state the reply is held back, so the title is not expected to change and
        // a short wait is enough. The other states wait for the real answer.
        const QDeadlineTimer deadline(state == State::Loading ? 300 : kReplyTimeoutMs);
        // The title leaving its loading text is the sign that the count was answered, whether with
        // lenders, with none or with a failure.
        while (page->titleLabel()->text() == borrowEntryText(Page::kLoadingText) &&
               !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        switch (state) {
        case State::Lenders:
            // Source, state and progress are all set before the refresh, so the page has them to
            // read when it redraws the trial half.
            book->setBookSource(BookModel::SourceTrial);
            DownloadAssistant::setDownloadState(Page::DownloadRunning, *book);
            DownloadAssistant::setDownloadProgress(kTrialProgress, *book);
            page->refreshDownloadProgress();
            break;
        case State::Borrowing:
            // The borrow request sent from here meets the hold set above, which keeps the page in
            // its borrowing state for the snapshot.
            page->_sureToBorrowThisBook();
            break;
        case State::Borrowed:
            // The result is handed to the page directly, so no borrow is made on the server and
            // the book stays free for the next panel.
            page->dealWithBorrowResultType(0);
            break;
        case State::Taken:
            page->dealWithBorrowResultType(22);
            break;
        default:
            break;
        }
        QCoreApplication::processEvents();
        image = screenshot::snapshot(window);
        if (pageWidth > 0 && pageWidth < window.bounds().width()) {
            // The snapshot is measured in pixels and the page in window units. A 2048-pixel image
            // of a 1024-wide window gives a scale of 2, so a 400-wide page is cut at 800 pixels.
            const qreal scale = image.width() / window.bounds().width();
            image = image.copy(0, 0, qRound(pageWidth * scale), image.height());
        }
        if (state == State::Lenders) {
            // The setter is static and later panels use the same book id, so the running state is
            // cleared before they are drawn.
            DownloadAssistant::setDownloadState(Page::DownloadNone, *book);
        }
    }
    // These are the two states that set a hold. It is lifted here, before the next panel sends its
    // own requests to the same server.
    if (state == State::Loading || state == State::Borrowing) {
        server.post(QStringLiteral("/__test/release"), {});
    }
    return image;
}

// One server serves all the panels in turn. The reader is built on it and so is declared after it,
// and the provider and the network override are both taken back once the last panel is drawn.
QImage borrowPage() {
    screenshot::LoopbackStoreServer server;
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    const auto reader = std::make_shared<screenshot::SignedInReader>(server, kReader);
    UserPinProvider::install(reader);
    std::vector<QImage> panels;
    for (State state : {State::Loading, State::Lenders, State::None, State::CountFailed,
                        State::Borrowing, State::Borrowed, State::Taken}) {
        panels.push_back(borrowPagePanel(server, state));
    }
    UserPinProvider::install(nullptr);
    platform::Reachability::shared().setOverride(std::nullopt);
    return screenshot::sideBySide(panels, Qt::darkGray);
}

// The constant exists for the call that initialises it, which registers the entry during static
// initialisation.
const bool kRegistered = screenshot::addInBothEditions({
    {"borrow-page",
     "\"试读·借阅\" side by side: loading, lenders (the trial half's bar at 42%), no lender, the "
     "count failed, borrowing, borrowed, taken",
     borrowPage},
});

} // namespace

} // namespace borrowpageentries
