#pragma once
// The cart toggle and the write-review button of a book's detail page, in one place: which of
// the two shows follows the book (bought: review; for sale: cart; a card product: neither).
// The owner attaches the buttons' actions and sets the cart toggle's state.

#include "src/ui/DuoStateButton.h"

#include "platform/views/Button.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;

class BookDetailCombinationBtn : public platform::View {
    Q_OBJECT

public:
    static constexpr char kCommentImage[] = "Icon_BookReview_Btn";
    static constexpr char kCartOffImage[] = "Icon_Cart_Btn";
    static constexpr char kCartOnImage[] = "Icon_Cart_Remove_Btn";
    static constexpr double kPadButtonX = 109;

    explicit BookDetailCombinationBtn(const QRectF& frame = QRectF());
    ~BookDetailCombinationBtn() override;

    const std::shared_ptr<BookModel>& bookModel() const { return bookModel_; }
    // Keeps the model and chooses the buttons.
    void setBookModel(const std::shared_ptr<BookModel>& book);

    platform::Button* commentBtn() const { return commentBtn_; }
    DuoStateButton* cartBtn() const { return cartBtn_; }
    // Whether the reader may write a review of the book.
    bool isShowCommentBtn() const { return isShowCommentBtn_; }
    void setIsShowCommentBtn(bool show) { isShowCommentBtn_ = show; }

private:
    std::shared_ptr<BookModel> bookModel_;
    QPointer<platform::Button> commentBtn_;
    QPointer<DuoStateButton> cartBtn_;
    bool isShowCommentBtn_ = false;
};
