#pragma once
// A cart row: the selection box at the left ("Icon_List_Selected" / "Icon_List_Unselected",
// taking no touches: the whole row is the tap target) and the book with its price beside it.
// Tablet sizes where they differ. Main thread.

#include "src/commerce/BookInCartView.h"
#include "src/ui/CustomSeperatorLineCell.h"
#include "src/ui/DuoStateButton.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;

class BookInCartCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kReuseIdentifier[] = "book_in_cart_cell";
    static constexpr char kSelectedImage[] = "Icon_List_Selected";
    static constexpr char kUnselectedImage[] = "Icon_List_Unselected";
    static constexpr qreal kBoxSidePad = 62;
    static constexpr qreal kBoxSidePhone = 54;

    explicit BookInCartCell(CellStyle style = CellStyle::Default,
                            const QString& reuseIdentifier = QString::fromLatin1(kReuseIdentifier));

    // The store row's height: the list cover's height + 32.
    static double cellHeight();
    // The box's side: 62 / 54.
    static qreal boxSide();

    const std::shared_ptr<BookModel>& book() const { return book_; }
    // Another book is kept and shown; the same one again changes nothing.
    void setBook(const std::shared_ptr<BookModel>& book);
    bool bookSelected() const { return bookSelected_; }
    void setBookSelected(bool selected);

    DuoStateButton* actionBtn() const { return actionBtn_; }
    BookInCartView* bookView() const { return bookView_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<DuoStateButton> actionBtn_;
    QPointer<BookInCartView> bookView_;
    std::shared_ptr<BookModel> book_;
    bool bookSelected_ = false;
};
