// Screenshot entries of the enterprise home's cells and the enterprise book list, on the device
// in use. "enterprise-home-cells" is a sheet of every cell of the family on its own, with the
// headline ticker caught half-way through a step; "enterprise-more-books" shows the list of an
// organisation's popular books against the store server next to the tool (signed in as a
// seeded member) beside its two empty states (a network failure, a module gone).

#include "data/BookModel.h"
#include "data/UserPinProvider.h"
#include "enterprise/ToB_LCatalog.h"
#include "enterprise/store/QEBHeadLineScrollView.h"
#include "enterprise/store/ToB_LBookListStyleCell.h"
#include "enterprise/store/ToB_LGridCell.h"
#include "enterprise/store/ToB_LHeadLine.h"
#include "enterprise/store/ToB_LHeadLinesCell.h"
#include "enterprise/store/ToB_LHorizontalScrollBooksCell.h"
#include "enterprise/store/ToB_LModuleTitleCell.h"
#include "enterprise/store/ToB_LMoreBooksVC.h"
#include "enterprise/store/ToB_LPadHeadLinesCell.h"
#include "enterprise/store/ToB_LPadReadStatisticsCell.h"
#include "enterprise/store/ToB_LReadStatistic.h"
#include "enterprise/store/ToB_LReadStatisticsCell.h"
#include "enterprise/store/ToB_LScrollBannerCell.h"
#include "platform/views/Label.h"
#include "platform/views/Snapshot.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/StoreStage.h"
#include "ui/ListCellStyle.h"

#include <memory>
#include <vector>

namespace enterprisecellsentry {

namespace {

const QColor kDivider(191, 191, 191);
// Used both for the app's pin provider and for the sign-in request, so that app and server agree
// on who is reading.
constexpr char kMember[] = "starmember";

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Covers the app's side of being signed in. The server's side is the separate sign-in request in
// moreBooks.
struct Member : UserPinProvider {
    QString currentUserPin() const override { return QString::fromLatin1(kMember); }
    bool isLoggedIn() const override { return true; }
};

// A column of captioned cells on white, as tall as they need.
class Sheet {
public:
    // The height of 6000 is provisional, giving room to lay cells out while the total is unknown.
    // render() cuts it to the height in use.
    explicit Sheet(double width)
        : root_(std::make_unique<platform::View>(QRectF(0, 0, width, 6000))) {
        root_->setBackgroundColor(Qt::white);
    }
    double width() const { return root_->bounds().width(); }
    // Moves down by 24: 6 above the label, 14 for it and 4 below. The first caption therefore
    // spans 14 to 28, and its cell starts at 32.
    void caption(const QString& text) {
        auto* label = new platform::Label(QRectF(16, y_ + 6, width() - 32, 14));
        label->setFont(platform::systemFont(10));
        label->setTextColor(ListCellStyle::lightGrey());
        label->setText(text);
        root_->addSubview(label);
        y_ += 24;
    }
    // Adds the cell at x with its class's item size; the next row starts under it when `advance`.
    void place(platform::View* view, double x, const QSizeF& size, bool advance = true) {
        // The frame is set before layout so that the cell arranges its content for its real size.
        // Forcing the layout here, not at render time, lets callers adjust inner views as soon as
        // place returns.
        view->setFrame(QRectF(QPointF(x, y_), size));
        root_->addSubview(view);
        view->setNeedsLayout();
        view->layoutIfNeeded();
        // Without the advance the next view starts at the same top edge, so cells can stand side
        // by side. The last cell placed in a row then decides how far the sheet moves down.
        if (advance) {
            y_ += size.height();
        }
    }
    // Shrinks the root to the last used position plus a margin of 16, and lays it out again before
    // the picture is taken. Call it after the last cell is placed.
    QImage render() {
        root_->setFrame(QRectF(0, 0, width(), y_ + 16));
        root_->layoutIfNeeded();
        return platform::Snapshot::image(*root_).qimage();
    }

private:
    std::unique_ptr<platform::View> root_;
    double y_ = 8;
};

// The texts are copied into QStrings, so callers may pass pointers to temporary data. No cover is
// set on the book.
std::shared_ptr<BookModel> sampleBook(qint64 id, const char* title, const char* author,
                                      const char* description) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setTitle(utf8(title));
    book->setAuthor(utf8(author));
    book->setBookDescription(utf8(description));
    return book;
}

QList<std::shared_ptr<ToB_LHeadLine>> sampleHeadLines() {
    QList<std::shared_ptr<ToB_LHeadLine>> lines;
    for (const char* title : {"本周五下午三点读书分享会", "新书《数据之美》已上架",
                              "三月阅读之星评选开始", "团队书单更新：管理与沟通",
                              "阅览室开放时间调整", "请及时归还借阅图书", "年度阅读报告发布"}) {
        auto line = std::make_shared<ToB_LHeadLine>();
        line->setTitle(utf8(title));
        lines << line;
    }
    return lines;
}

// No server takes part: each cell is fed with models built in memory. Sizes come from the cell
// classes' own itemSizeInsize, so a change to those sizes shows up in the sheet.
QImage homeCells() {
    screenshot::StillFrame still;
    const bool pad = ListCellStyle::isPad();
    const QSizeF screen = platform::Screen::mainScreen().bounds().size();
    Sheet sheet(screen.width());
    // The height is the screen's, not the sheet's provisional 6000, so sizes that depend on it
    // match those on the device.
    const QSizeF bounds(sheet.width(), screen.height());

    sheet.caption(QStringLiteral("ToB_LScrollBannerCell (no banners)"));
    sheet.place(new ToB_LScrollBannerCell(), 0, ToB_LScrollBannerCell::itemSizeInsize(bounds));

    sheet.caption(QStringLiteral("ToB_LModuleTitleCell"));
    auto* title = new ToB_LModuleTitleCell();
    title->setTitle(utf8("新书推荐"));
    sheet.place(title, 0, ToB_LModuleTitleCell::itemSizeInsize(bounds));

    const auto headLines = sampleHeadLines();
    if (pad) {
        sheet.caption(QStringLiteral("ToB_LPadReadStatisticsCell and ToB_LPadHeadLinesCell"));
        auto statistic = std::make_shared<ToB_LReadStatistic>();
        statistic->setModuleName(utf8("团队阅读"));
        statistic->setTotalHours(1286);
        auto* statistics = new ToB_LPadReadStatisticsCell();
        statistics->updateWithToB_LReadStatistic(statistic);
        const QSizeF left = ToB_LPadReadStatisticsCell::itemSizeInsize(bounds);
        // Keeps the vertical position, so that the notices can be placed beside the statistics,
        // starting at their width.
        sheet.place(statistics, 0, left, false);
        auto* lines = new ToB_LPadHeadLinesCell();
        lines->setTitle(utf8("通知公告"));
        lines->setHeadLines(headLines);
        sheet.place(lines, left.width(), ToB_LPadHeadLinesCell::itemSizeInsize(bounds));
    } else {
        sheet.caption(QStringLiteral("ToB_LHeadLinesCell (the ticker half-way through a step)"));
        auto* lines = new ToB_LHeadLinesCell();
        lines->setTitle(utf8("通知"));
        lines->setHeadLines(headLines);
        sheet.place(lines, 0, ToB_LHeadLinesCell::itemSizeInsize(bounds));
        // Set after place() has laid the cell out, so the offset is applied to a ticker that
        // already has its size. Half a row's height leaves the view between two headlines.
        lines->scrollView()->scrollView()->setContentOffset(
            QPointF(0, QEBHeadLineScrollView::kRowHeight / 2));
        sheet.caption(QStringLiteral("ToB_LReadStatisticsCell (0 hours, placeholders)"));
        auto* statistics = new ToB_LReadStatisticsCell();
        // A freshly made statistic with no name or hours set, for the cell's look without data.
        statistics->updateWithToB_LReadStatistic(std::make_shared<ToB_LReadStatistic>());
        sheet.place(statistics, 0, ToB_LReadStatisticsCell::itemSizeInsize(bounds));
    }

    sheet.caption(QStringLiteral("ToB_LGridCell (six categories)"));
    ToB_LGridCell::Catalogs catalogs;
    for (const char* name : {"文学", "管理", "科技", "历史", "心理", "经济"}) {
        auto catalog = std::make_shared<ToB_LCatalog>();
        catalog->setCatName(utf8(name));
        catalogs << catalog;
    }
    auto* grid = new ToB_LGridCell();
    grid->setItems(catalogs, nullptr);
    sheet.place(grid, 0, ToB_LGridCell::itemSizeInsize(bounds));

    sheet.caption(QStringLiteral("ToB_LHorizontalScrollBooksCell (eight books)"));
    auto* row = new ToB_LHorizontalScrollBooksCell();
    ToB_LHorizontalScrollBooksCell::Books books;
    // Eight books lie between the two display limits below: a phone's limit of 6 is exceeded,
    // while a tablet's limit of 10 is not reached.
    for (int i = 1; i <= 8; ++i) {
        // The temporary byte array lives until the end of this statement, and sampleBook has
        // copied the text by then.
        books << sampleBook(i, QStringLiteral("好书第%1册").arg(i).toUtf8().constData(), "", "");
    }
    // The limit is set before the books, so it already applies when they arrive.
    row->setMaxDisplayCount(pad ? 10 : 6);
    row->setBooks(books);
    sheet.place(row, 0, ToB_LHorizontalScrollBooksCell::itemSizeInsize(bounds));

    sheet.caption(QStringLiteral("ToB_LBookListStyleCell (a drawn cover; an empty summary)"));
    const QSizeF item = ToB_LBookListStyleCell::itemSizeInsize(bounds);
    int column = 0;
    for (const auto& book : {sampleBook(11, "高效能人士的七个习惯", "史蒂芬·柯维",
                                        "一本关于个人效能与领导力的经典之作，讲述由内而外的成长。"),
                             sampleBook(12, "无描述", "佚名", "")}) {
        auto* cell = new ToB_LBookListStyleCell();
        // On a phone each book ends its own row. On a tablet the first goes to x = 0 without
        // moving down, and the second to x = one item width and ends the row.
        const bool last = !pad || column == 1;
        sheet.place(cell, pad ? column * item.width() : 0, item, last);
        // The book is given after placing, so the cell already has its final size when the content
        // arrives.
        cell->setBook(book);
        ++column;
    }
    return sheet.render();
}

// Takes three snapshots one after another in the same stage and joins them side by side. The order
// matters, because the fault set after the first one must not affect it.
QImage moreBooks() {
    screenshot::StoreStage stage;
    if (!stage.server.isReady()) {
        // Returns an empty image before the pin provider is installed, so there is nothing to undo
        // on this path.
        return {};
    }
    UserPinProvider::install(std::make_shared<Member>());
    stage.server.post(QStringLiteral("/__test/sign-in"),
                      {{QStringLiteral("user_name"), QString::fromLatin1(kMember)}});
    std::vector<QImage> panels;
    const auto show = [&](ToB_LMoreBooksVC* list) {
        stage.showPushed(list);
        // The guarded pointer becomes null if the page is destroyed while events are processed.
        // The wait then ends instead of reading a deleted object.
        QPointer<ToB_LMoreBooksVC> shown(list);
        screenshot::StoreStage::processEventsUntil(
            [&] { return !shown || !shown->netDAO().isLoading(); });
        screenshot::StoreStage::waitForPictures();
        panels.push_back(stage.snapshot());
    };
    show(new ToB_LMoreBooksVC(QStringLiteral("recentHotBooks"), utf8("热门图书")));
    // Names the same function that the lists request, so the second page, otherwise identical to
    // the first, receives a bad reply. The third page is handed an empty book list instead of a
    // function name.
    stage.server.post(QStringLiteral("/__test/faults"),
                      {{QStringLiteral("function"), QStringLiteral("recentHotBooks")},
                       {QStringLiteral("kind"), QStringLiteral("nonjson")}});
    show(new ToB_LMoreBooksVC(QStringLiteral("recentHotBooks"), utf8("热门图书")));
    show(new ToB_LMoreBooksVC(QEBItemListDao::Books(), utf8("推荐图书")));
    // The window and its pages go first, while the member is still installed, so no page outlives
    // the account it was shown for. The panels are images and do not depend on the window.
    stage.window.reset();
    UserPinProvider::install(nullptr);
    return screenshot::sideBySide(panels, kDivider);
}

// Registered during static initialisation with a plain function pointer. The cells are built when
// the entry runs, not here.
const screenshot::Entry cellsEntry("enterprise-home-cells",
                                   "each cell of the enterprise home, the ticker mid-step",
                                   homeCells);
const screenshot::Entry
    moreBooksEntry("enterprise-more-books",
                   "an organisation's popular books: loaded, a network failure, a module gone",
                   moreBooks);

} // namespace

} // namespace enterprisecellsentry
