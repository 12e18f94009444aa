#pragma once
// The table row of store book lists: a book row filling the content view, with the arrow and
// a "纸书" or "Zest" badge on the cover as the list asks.

#include "src/store/BSBookListCellView.h"
#include "src/ui/CustomSeperatorLineCell.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;

class BSBookListTableCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr const char* kReuseIdentifier = "BSBookListTableCell_identifier";

    explicit BSBookListTableCell(CellStyle style = CellStyle::Default,
                                 const QString& reuseIdentifier = QString());

    static double cellHeight();

    BSBookListCellView* bookView() const { return bookView_; }
    bool shouldDrawArrow() const { return shouldDrawArrow_; }
    void setShouldDrawArrow(bool draw);
    bool isShowBookPaperTag() const { return isShowBookPaperTag_; }
    void setIsShowBookPaperTag(bool show) { isShowBookPaperTag_ = show; }
    bool isShowBookZestReadTag() const { return isShowBookZestReadTag_; }
    void setIsShowBookZestReadTag(bool show) { isShowBookZestReadTag_ = show; }
    const std::shared_ptr<BookModel>& book() const;
    // The badge the flags ask for (none clears an earlier one), then the book.
    void setBook(const std::shared_ptr<BookModel>& book);

private:
    QPointer<BSBookListCellView> bookView_;
    bool shouldDrawArrow_ = true;
    bool isShowBookPaperTag_ = false;
    bool isShowBookZestReadTag_ = false;
};
