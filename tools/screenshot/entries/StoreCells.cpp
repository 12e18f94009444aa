// Screenshot entry of the store's cells on their own, as a page of the device in use shows them:
// the grid and list title rows with a long "更多", the special-price title row counting and
// ended, covers for the display hints "", "author", "qvPrice" and all three, the covers with
// both prices, list cells, special-price and discount rows, the section background for each
// tablet flag set, and the titled section footer. The strip's own cells (tags, cover strip,
// collections) are drawn by the entry store-cells-strip.

#include "data/BookModel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"
#include "platform/views/Snapshot.h"
#include "platform/views/View.h"
#include "store/BSBookCoverCell.h"
#include "store/BSBookCoverWithPricesCell.h"
#include "store/BSBookListCell.h"
#include "store/BSBookListPriceCell.h"
#include "store/BSBookListTitleCell.h"
#include "store/BSBookSetTitleCell.h"
#include "store/BSBookSetWithImageAndTitleCell.h"
#include "store/BSSectionBackgroud.h"
#include "store/BSSectionWithImageAndTitle.h"
#include "store/BookAtStoreListView.h"
#include "store/RXTimeLabelView.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "ui/ListCellStyle.h"

#include <memory>
#include <vector>

namespace storecellsentry {

// Builds one tall picture of store cells without a store page or server: entryBook makes the
// books, the cells are created by hand, and a Sheet stacks them on a grey view. storeCells runs
// titleRows, covers, rows and backgrounds on the same sheet, and each goes on at the height where
// the one before stopped, so the order of calls is the order in the picture. Most cell classes
// supply their own size or height, and the sheet only places them. Rendering comes last, since it
// cuts the view to the height used so far.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

std::shared_ptr<BookModel> entryBook(qint64 id, const char* title, const char* author, float price,
                                     float qvPrice, const char* description = "") {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setTitle(utf8(title));
    book->setAuthor(utf8(author));
    book->setPrice(price);
    book->setQvPrice(qvPrice);
    book->setBookDescription(utf8(description));
    return book;
}

// A column of captioned samples on the page's grey, as tall as they need.
class Sheet {
public:
    // The height of 4000 is provisional: rows are placed by y_ alone, and `render` sets the final
    // height.
    explicit Sheet(double width)
        : root_(std::make_unique<platform::View>(QRectF(0, 0, width, 4000))) {
        root_->setBackgroundColor(ListCellStyle::pageGrey());
    }

    double width() const { return root_->bounds().width(); }
    double y() const { return y_; }
    // Moves the next row down without adding a view: for gaps, and to close a row whose views were
    // placed with `advance` false.
    void skip(double height) { y_ += height; }

    // The label starts 6 below y_ and is 14 high; moving on by 24 leaves 4 between it and the row
    // it describes.
    void caption(const QString& text) {
        auto* label = new platform::Label(QRectF(16, y_ + 6, width() - 32, 14));
        label->setFont(platform::systemFont(10));
        label->setTextColor(ListCellStyle::lightGrey());
        label->setText(text);
        root_->addSubview(label);
        y_ += 24;
    }
    // Adds `view` at (x, y) with `size`; the next row starts under it when `advance`.
    void place(platform::View* view, double x, const QSizeF& size, bool advance = true) {
        // The frame comes before the layout, which works from the view's bounds. Layout is
        // requested explicitly because a cell built with its final size may see no change of size
        // here.
        view->setFrame(QRectF(QPointF(x, y_), size));
        root_->addSubview(view);
        view->setNeedsLayout();
        view->layoutIfNeeded();
        // Without `advance` y_ stays put, so several views can share a row; the caller then has to
        // skip the row's height, or the next row lands on top of it.
        if (advance) {
            y_ += size.height();
        }
    }

    // y_ is the bottom of the last row by now, and the 16 added are the bottom margin. A sheet
    // whose rows end at 900 gives a view 916 high.
    QImage render() {
        root_->setFrame(QRectF(0, 0, width(), y_ + 16));
        root_->layoutIfNeeded();
        return platform::Snapshot::image(*root_).qimage();
    }

private:
    std::unique_ptr<platform::View> root_;
    // Top of the next row; the initial 8 is the margin above the first caption.
    double y_ = 8;
};

void titleRows(Sheet& sheet) {
    // Only the grid titles start at this side margin; the list title and the rows with an image
    // are placed at x 0.
    const double side = ListCellStyle::isPad() ? 24 : 16;
    const QString longMore = utf8("查看更多精彩好书，每周更新，不容错过的经典作品与新书推荐");
    sheet.caption(QStringLiteral("BSBookSetTitleCell (long detail text)"));
    auto* grid = new BSBookSetTitleCell();
    grid->setTitle(utf8("经典名著"));
    grid->setDetailText(longMore);
    sheet.place(grid, side, BSBookSetTitleCell::itemSizeInsize(QSizeF(sheet.width(), 0)));
    // The same cell without a detail text, for comparison with the long one above.
    auto* plain = new BSBookSetTitleCell();
    plain->setTitle(utf8("新书上架"));
    sheet.place(plain, side, BSBookSetTitleCell::itemSizeInsize(QSizeF(sheet.width(), 0)));

    sheet.caption(QStringLiteral("BSBookListTitleCell"));
    auto* list = new BSBookListTitleCell();
    list->setTitle(utf8("畅销榜"));
    list->setDetailText(longMore);
    sheet.place(list, 0, BSBookListTitleCell::itemSizeInsize(QSizeF(sheet.width(), 0)));

    sheet.caption(QStringLiteral("BSBookSetWithImageAndTitleCell (counting, ended)"));
    auto* counting = new BSBookSetWithImageAndTitleCell();
    // The spaces in front and the line break behind are intended: beside the ended row, whose
    // title has neither, they show how the cell treats an untrimmed title.
    counting->setTitle(utf8("  限时特价\n"));
    // Read as seconds, 3725 is 1 h 2 min 5 s, so hours, minutes and seconds are all non-zero and
    // two of them have a single digit to pad.
    counting->setTime(3725);
    sheet.place(counting, 0,
                BSBookSetWithImageAndTitleCell::itemSizeInsize(QSizeF(sheet.width(), 0)));
    auto* ended = new BSBookSetWithImageAndTitleCell();
    ended->setTitle(utf8("限时特价"));
    ended->setTime(0);
    // Stopped after the time is set, so that the countdown does not go on in the row meant to show
    // the ended state.
    ended->timeL()->stopCountDown();
    sheet.place(ended, 0, BSBookSetWithImageAndTitleCell::itemSizeInsize(QSizeF(sheet.width(), 0)));
}

// Lays the covers out in rows by hand: each cover is placed without advancing the sheet, and the
// sheet is moved on once per finished row.
void covers(Sheet& sheet) {
    const double side = ListCellStyle::isPad() ? 24 : 16;
    const double spacing = BSBookSetTitleCell::minimumInteritemSpacing();
    const int perRow = BSBookSetTitleCell::coverCountInRow();
    sheet.caption(QStringLiteral("BSBookCoverCell for the hints \"\", author, qvPrice, "
                                 "author,price,qvPrice"));
    const std::vector<std::pair<const char*, std::shared_ptr<BookModel>>> hinted{
        {"", entryBook(1, "红楼梦", "曹雪芹", 30, 12.5f)},
        {"author", entryBook(2, "西游记（全二册）", "吴承恩", 28, 9.9f)},
        {"qvPrice", entryBook(3, "聊斋志异", "蒲松龄", 18, 6)},
        {"author,price,qvPrice", entryBook(4, "三国演义", "罗贯中", 32, 15)},
    };
    // The size depends on the hint, so covers in one row may differ in height; the tallest one
    // decides where the next row starts.
    double rowHeight = 0;
    for (std::size_t at = 0; at < hinted.size(); ++at) {
        const QString hint = QString::fromLatin1(hinted[at].first);
        const QSizeF size = BSBookCoverCell::itemSizeInsizeWithShowInfo(hint);
        auto* cell = new BSBookCoverCell(QRectF(QPointF(), size));
        cell->setBook(hinted[at].second, hint);
        // With three covers per row, covers 0 to 2 take columns 0 to 2 and cover 3 starts the
        // second row at column 0.
        const int column = int(at) % perRow;
        // The column's x is worked out from this cover's own width, so columns line up as long as
        // the hints change the height and not the width.
        sheet.place(cell, side + column * (size.width() + spacing), size, false);
        rowHeight = std::max(rowHeight, size.height());
        // A row ends at its last column or at the last cover. Without the second test a partly
        // filled last row would not be skipped, and the next caption would be drawn over it.
        if (column == perRow - 1 || at + 1 == hinted.size()) {
            sheet.skip(rowHeight);
            rowHeight = 0;
        }
    }

    sheet.caption(QStringLiteral("BSBookCoverWithPricesCell"));
    const QSizeF size = BSBookCoverWithPricesCell::itemSizeInsize(QSizeF());
    // This row does not wrap: it relies on both covers fitting side by side. The second book has a
    // qvPrice of 0, to show the cell for that value too.
    int column = 0;
    for (const auto& book :
         {entryBook(5, "论语", "孔子", 12.5f, 9.9f), entryBook(6, "道德经", "老子", 20, 0)}) {
        auto* cell = new BSBookCoverWithPricesCell(QRectF(QPointF(), size));
        cell->setBook(book);
        sheet.place(cell, side + column++ * (size.width() + spacing), size, false);
    }
    sheet.skip(size.height());
}

void rows(Sheet& sheet) {
    const bool pad = ListCellStyle::isPad();
    sheet.caption(QStringLiteral("BSBookListCell (the right one with the paper badge)"));
    const QSizeF size = BSBookListCell::itemSizeInsize(QSizeF(sheet.width(), 0));
    const auto descriptions = {
        entryBook(7, "史记", "司马迁", 0, 0,
                  "中国第一部纪传体通史，记载了上自黄帝、下至汉武帝的历史。"),
        entryBook(8, "资治通鉴", "司马光", 0, 0, "编年体通史。")};
    int column = 0;
    for (const auto& book : descriptions) {
        auto* cell = new BSBookListCell(QRectF(QPointF(), size));
        cell->setIsShowBookTag(column == 1);
        // On a tablet the two cells stand side by side as positions 0 and 1; on a phone each fills
        // a row of its own, so both are position 0.
        cell->setListCellPosition(pad ? column : 0);
        cell->setBook(book);
        // On a tablet only column 1 moves the sheet on, which keeps both cells in one row; on a
        // phone each cell does. This holds for exactly two books: a third on a tablet would be
        // placed outside the row.
        const bool last = !pad || column == 1;
        sheet.place(cell, pad ? column * size.width() : 0, size, last);
        ++column;
    }

    const QSizeF row(sheet.width(), BSBookListPriceCell::cellHeight());
    sheet.caption(QStringLiteral("BSBookListPriceCell: special price"));
    auto* special = new BSBookListPriceCell();
    special->setBook(entryBook(9, "孙子兵法", "孙武", 12.5f, 9.9f));
    sheet.place(special, 0, row);
    sheet.caption(QStringLiteral("BSBookListPriceCell: discount, hints \"price,qvPrice\" and "
                                 "\"qvPrice\""));
    auto* both = new BSBookListPriceCell();
    // Unlike setBook above, updateBookInfo takes a display hint, so the two discount rows differ
    // in the hint as well as in the book.
    both->updateBookInfo(entryBook(10, "诗经", "佚名", 25, 15), QStringLiteral("price,qvPrice"));
    sheet.place(both, 0, row);
    auto* selling = new BSBookListPriceCell();
    selling->updateBookInfo(entryBook(11, "楚辞", "屈原", 25, 8), QStringLiteral("qvPrice"));
    sheet.place(selling, 0, row);
}

void backgrounds(Sheet& sheet) {
    sheet.caption(QStringLiteral("BSSectionBackgroud for each bgKind (lines off first)"));
    struct Kind {
        quint8 flags;
        const char* name;
    };
    // The flags are bits and are combined with |, so "1|2" passes 3 and "8|4" passes 12. The names
    // go through fromLatin1 and have to stay within Latin-1.
    const std::vector<Kind> kinds{{0, "no lines (shouldShowLines NO)"},
                                  {1 | 2, "1|2 top, inset bottom"},
                                  {1 | 4, "1|4 top, full bottom"},
                                  {2, "2 inset bottom"},
                                  {4, "4 full bottom"},
                                  {8, "8 list: inset bottom"},
                                  {8 | 4, "8|4 list: full bottom"}};
    for (const Kind& kind : kinds) {
        auto* background = new BSSectionBackgroud();
        // Only the entry with flags 0 switches the lines off.
        background->setShouldShowLines(kind.flags != 0);
        background->setBgKind(kind.flags);
        // The label is a child of the background, so its frame is relative to it: 10 down and 20
        // high centres it in the 40 high sample.
        auto* label = new platform::Label(QRectF(32, 10, sheet.width() - 64, 20));
        label->setFont(platform::systemFont(12));
        label->setTextColor(ListCellStyle::darkGrey());
        label->setText(QString::fromLatin1(kind.name));
        background->addSubview(label);
        sheet.place(background, 0, QSizeF(sheet.width(), 40));
        // Keeps the bottom line of one sample apart from the top line of the next.
        sheet.skip(6);
    }

    sheet.caption(QStringLiteral("BSSectionWithImageAndTitle"));
    const double height = ListCellStyle::isPad() ? 64 : 48;
    auto* footer =
        new BSSectionWithImageAndTitle(QRectF(0, 0, sheet.width(), height), utf8("查看全部"));
    footer->setTitle(utf8("查看全部"));
    sheet.place(footer, 0, QSizeF(sheet.width(), height));
}

QImage storeCells() {
    // Declared before the sheet, so it lasts through the rendering and is destroyed after the
    // sheet's views.
    screenshot::StillFrame still;
    // The page of the store: the window less the tablet's vertical tab bar.
    const double width =
        platform::DeviceProfile::current().screenSize().width() - (ListCellStyle::isPad() ? 64 : 0);
    // On a tablet 768 wide the sheet is 704 wide; a phone 375 wide keeps its full width.
    Sheet sheet(width);
    titleRows(sheet);
    covers(sheet);
    rows(sheet);
    backgrounds(sheet);
    return sheet.render();
}

const bool kStoreCellsRegistered = screenshot::addInBothEditions(
    {{"store-cells",
      "The store's cells: title rows with a long 更多, the special-price title counting and "
      "ended, covers per display hint and with both prices, list cells, special-price and "
      "discount rows, section backgrounds per bgKind and the titled footer",
      storeCells}});

} // namespace storecellsentry
