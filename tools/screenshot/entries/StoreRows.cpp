// Screenshot entry of the store's rows on their own: two book list rows (one with the paper
// badge), the recommendation strip with its change button, and two review rows.

#include "data/BookModel.h"
#include "data/RXUser.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "store/BSBookListTableCell.h"
#include "store/BookCommentCell.h"
#include "store/BookCommentCellFrameModel.h"
#include "store/BookCommentInfo.h"
#include "store/BookDetailRecommendCell.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "ui/ListCellStyle.h"

#include <QtCore/QDateTime>

namespace storerowsentry {

namespace {

using namespace platform;

// Stacks sample rows in a window and takes one snapshot of it. In storeRows the lambdas `caption`
// and `add` share the running y and move it on, so the order of calls is the order from top to
// bottom. Books and reviews come from small builders; a review is wrapped in a frame model, which
// supplies the cell's content as well as its height.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

std::shared_ptr<BookModel> book(qint64 id, const char* title, const char* author,
                                const char* description) {
    auto made = std::make_shared<BookModel>();
    made->setBookID(id);
    made->setTitle(text(title));
    made->setAuthor(text(author));
    made->setBookDescription(text(description));
    return made;
}

// The model gets the width on construction and the review afterwards; the caller reads the row
// height only once both are in.
std::shared_ptr<BookCommentCellFrameModel> reviewRow(double width, const char* name, float score,
                                                     const char* body, qint64 secondsAgo) {
    auto info = std::make_shared<BookCommentInfo>();
    info->setNickName(text(name));
    info->setScore(score);
    info->setContents(text(body));
    // Counted back from now, so the review's age, not its date, is the same on each run: 300 is
    // five minutes ago and 90000 is 25 hours, just over a day.
    info->setCreationTime(QDateTime::currentDateTime().addSecs(-secondsAgo));
    auto row = std::make_shared<BookCommentCellFrameModel>(width);
    row->setCommentInfo(info);
    return row;
}

QImage storeRows() {
    // Declared before the window, so it is still in place when the snapshot is taken and when the
    // window is destroyed.
    screenshot::StillFrame still;
    Window window;
    window.setBackgroundColor(ListCellStyle::pageGrey());
    window.makeKeyAndVisible();
    const double width = window.bounds().width();
    double y = 24;
    // Captures y by reference. The label is 14 high and y moves by 18, which leaves 4 above the
    // row. Names are read as Latin-1, so Chinese text has to go through `text` instead.
    const auto caption = [&](const char* name) {
        auto* label = new Label(QRectF(16, y, width - 32, 14));
        label->setFont(systemFont(10));
        label->setTextColor(ListCellStyle::lightGrey());
        label->setText(QString::fromLatin1(name));
        window.addSubview(label);
        y += 18;
    };
    // Gives the view the full window width at the current y; the height comes from the caller,
    // since fixed rows take it from their class and reviews from their model.
    const auto add = [&](View* view, double height) {
        view->setFrame(QRectF(0, y, width, height));
        window.addSubview(view);
        y += height;
    };

    caption("BSBookListTableCell");
    auto* first = new BSBookListTableCell();
    first->setDrawHeadLine(true);
    first->setBook(
        book(1, "论语", "孔子", "孔子及其弟子的言行录，儒家经典之一，记录了孔子的思想与言谈。"));
    add(first, BSBookListTableCell::cellHeight());
    auto* second = new BSBookListTableCell();
    second->setIsShowBookPaperTag(true);
    second->setSeparatorLineInset(0);
    second->setBook(book(2, "道德经", "老子", "道家的根本经典。"));
    add(second, BSBookListTableCell::cellHeight());
    y += 12;

    caption("BookDetailRecommendCell");
    auto* strip =
        new BookDetailRecommendCell(width, text(BookDetailRecommendCell::kReuseIdentifier));
    // Four books with empty descriptions fill the strip before it is framed; its width was already
    // given to the constructor.
    strip->updateBookModels({book(3, "傲慢与偏见", "简·奥斯汀", ""),
                             book(4, "爱丽丝漫游奇境", "刘易斯·卡罗尔", ""),
                             book(5, "庄子", "庄周", ""), book(6, "孟子", "孟轲", "")});
    add(strip, BookDetailRecommendCell::cellHeight());
    y += 12;

    caption("BookCommentCell");
    // The first body holds a paragraph tag and an escaped ampersand and has a half-point score;
    // the second is one plain line with a whole score. Together they show how markup and both
    // kinds of score come out.
    for (const auto& row :
         {reviewRow(width, "书页间的猫", 4.5f,
                    "<p>读了三遍，每一遍都有新的体会。&amp; 推荐给所有人。</p>", 300),
          reviewRow(width, "远行的人", 3, "一行字的书评。", 90000)}) {
        auto* cell = new BookCommentCell(0, width, text(BookCommentCell::kReuseIdentifier));
        cell->setAccessoryType(TableViewCell::AccessoryType::None);
        cell->setCellFarmeModel(row);
        cell->setSeparatorLineInset(16);
        // The height comes from the same model the cell was given, so frame and content agree.
        add(cell, row->rowHeight());
    }
    return screenshot::snapshot(window);
}

const screenshot::Entry kStoreRows("store-rows",
                                   "The store's rows: book list rows (one with the paper badge), "
                                   "the recommendation strip and review rows",
                                   storeRows);

} // namespace

} // namespace storerowsentry
