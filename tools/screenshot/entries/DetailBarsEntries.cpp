// Screenshot entry of the book detail page's action bars: on a phone one bottom bar per kind of
// book (free, card reading, plain sale, outside the card catalogue, not for sale, borrowing,
// a running download); on a tablet the head bar for the same books, with the cart and review
// group. A plain page hosts them, one under the other, each with its caption.

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"

#include "data/BookModel.h"
#include "download/DownloadAssistant.h"
#include "store/detail/BookDetailCombinationBtn.h"
#include "store/detail/BookDetailHeadBar.h"
#include "store/detail/BookDetailToolBar.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <functional>
#include <vector>

namespace detailbarsentriesentry {

namespace {

// Each row pairs a caption with a callback that turns one common book into the case to show. The
// drawing walks the rows from top to bottom: it places the caption, has the book built with the
// row's callback applied, then adds the bar for the device and hands it the book. A running y
// coordinate carries the layout from row to row, and a running id gives each book its own number.
// The finished window is drawn once, after the last row.
struct BarRow {
    const char* caption;
    std::function<void(BookModel&)> state;
};

// The defaults describe an e-book on sale at 5.6 that belongs to the card library. The row's
// callback runs last so that it can override any of them, even the id: the seventh row replaces
// 990007 with 30104683.
std::shared_ptr<BookModel> barBook(qint64 id, const BarRow& row) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setTitle(QStringLiteral("Book %1").arg(id));
    book->setIsEBook(true);
    book->setBookFormat(BookModel::FormatEPUB);
    book->setIsCanBuy(true);
    book->setQvPrice(5.6f);
    book->setIsFluentRead(true);
    row.state(*book);
    return book;
}

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const std::vector<BarRow>& barRows() {
    static const std::vector<BarRow> rows{
        {"免费或已购：阅读", [](BookModel& b) { b.setIsFreeBook(true); }},
        {"可用Zest卡，可借阅14天",
         [](BookModel& b) {
             b.setIsUserCanFluentRead(true);
             b.setIsStoreBorrow(true);
             b.setCanStoreBorrowDays(14);
         }},
        {"不可用Zest卡，可试读·借阅", [](BookModel& b) { b.setIsBuyBorrow(true); }},
        {"不在Zest卡书库，可试读",
         [](BookModel& b) {
             b.setIsFluentRead(false);
             b.setIsTryRead(true);
             b.setTryDownLoadUrl(QStringLiteral("https://example.invalid/try.epub"));
         }},
        {"不可购买",
         [](BookModel& b) {
             b.setIsCanBuy(false);
             b.setIsUserCanFluentRead(true);
         }},
        {"暂无报价", [](BookModel& b) { b.setQvPrice(0); }},
        {"Zest卡商品", [](BookModel& b) { b.setBookID(30104683); }},
        {"下载中 37%",
         [](BookModel& b) {
             // The id is already set when this runs, so state and progress are recorded for the
             // very book the bar is given afterwards. The progress of 37.4 is meant to read as
             // 37%, as the caption says.
             DownloadAssistant::setDownloadState(DownloadAssistant::StateRunning, b);
             DownloadAssistant::setDownloadProgress(37.4f, b);
         }},
    };
    return rows;
}

// The label is 16 high and the caller moves down by 20, which leaves a gap of 4 above the bar.
platform::Label* barCaption(const char* text, qreal y, qreal width) {
    auto* label = new platform::Label(QRectF(16, y, width - 32, 16));
    label->setFont(platform::systemFont(12));
    label->setTextColor(QColor(120, 120, 120));
    label->setText(QString::fromUtf8(text));
    return label;
}

QImage detailBars() {
    screenshot::StillFrame still;
    const bool pad = platform::DeviceProfile::current().isPad();
    auto* page = new platform::ViewController();
    auto window = std::make_unique<platform::Window>();
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    platform::View* view = page->view();
    view->setBackgroundColor(QColor(242, 242, 242));
    const qreal width = view->bounds().width();
    qreal y = 28;
    qint64 id = 990001;
    for (const BarRow& row : barRows()) {
        view->addSubview(barCaption(row.caption, y, width));
        y += 20;
        const auto book = barBook(id++, row);
        if (pad) {
            auto* bar =
                new BookDetailHeadBar(QRectF(24, y, 400, BookDetailHeadBar::kHeadBarHeight));
            view->addSubview(bar);
            bar->refreshWithBookModel(book);
            // Sits on the same line as the head bar, its right edge 24 from the page's edge: on a
            // page 768 wide it starts at 544, while the head bar ends at 424.
            auto* group = new BookDetailCombinationBtn(QRectF(width - 24 - 200, y, 200, 25));
            view->addSubview(group);
            group->setBookModel(book);
            y += BookDetailHeadBar::kHeadBarHeight + 18;
        } else {
            auto* bar = new BookDetailToolBar(QRectF(0, y, width, BookDetailToolBar::kBarHeight));
            view->addSubview(bar);
            bar->refreshWithBookModel(book);
            y += BookDetailToolBar::kBarHeight + 12;
        }
    }
    // Lets events already queued by the refreshes run before the window is drawn.
    QCoreApplication::processEvents();
    return screenshot::snapshot(*window);
}

const bool kDetailBarsRegistered = screenshot::addInBothEditions({
    {"detail-bars", "the detail page's action bars (phone) or head bars (tablet) per kind of book",
     detailBars},
});

} // namespace

} // namespace detailbarsentriesentry
