/*
 * Builds two overlapping buttons, a system button for reviews and a two-state cart toggle, and
 * switches their visibility each time a book is set. The constructor leaves both hidden, so
 * nothing shows until setBookModel has classified a book. That method also sets the flag read
 * through isShowCommentBtn, which can be true while the cart is the button on show.
 */
#include "src/store/detail/BookDetailCombinationBtn.h"

#include "src/data/BookModel.h"
#include "src/ui/DuoStateButton.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/ThemeImages.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"

namespace {

// Both buttons take this same frame, so showing them together would draw one over the other.
const QRectF kCombinationButtonFrame(0, 0, 65, 25);

} // namespace

BookDetailCombinationBtn::BookDetailCombinationBtn(const QRectF& frame)
    : View(frame) {
    commentBtn_ = new platform::Button(platform::Button::Type::System, kCombinationButtonFrame);
    commentBtn_->setBackgroundImage(
        ThemeImages::force_TemplateImageNamed(QString::fromLatin1(kCommentImage)));
    QEBThemeColor::qeb_updateColorWithBlock<platform::Button>(
        commentBtn_,
        [](platform::Button* button) { button->setTintColor(QEBConstants::themeMainColor()); });
    commentBtn_->setHidden(true);
    addSubview(commentBtn_);

    cartBtn_ = DuoStateButton::buttonWithOffStateBackgroundImageOnStateBackgroundImage(
                   QString::fromLatin1(kCartOffImage), QString::fromLatin1(kCartOnImage))
                   .release();
    cartBtn_->setFrame(kCombinationButtonFrame);
    // The callback ignores its argument and reads the theme colour when it is called, so no colour
    // is fixed here.
    cartBtn_->setTintColorForOffState([](bool) { return QEBConstants::themeMainColor(); });
    cartBtn_->update2ImageForStates();
    cartBtn_->setHidden(true);
    addSubview(cartBtn_);
}

BookDetailCombinationBtn::~BookDetailCombinationBtn() = default;

void BookDetailCombinationBtn::setBookModel(const std::shared_ptr<BookModel>& book) {
    bookModel_ = book;
    // Passing null drops the model and leaves the buttons and the flag as they were.
    if (!book) {
        return;
    }
    // A book whose id is not positive, or equals its paper id, skips this choice and keeps the
    // current visibility.
    if (book->bookID() > 0 && book->bookID() != book->paperBookId()) {
        if (book->isFreeBook()) {
            cartBtn_->setHidden(true);
            commentBtn_->setHidden(!book->isAlreadyBuy());
            isShowCommentBtn_ = book->isAlreadyBuy();
        } else if (book->isAlreadyBuy()) {
            cartBtn_->setHidden(true);
            commentBtn_->setHidden(false);
            isShowCommentBtn_ = true;
        } else {
            cartBtn_->setHidden(false);
            commentBtn_->setHidden(true);
            // When both card checks hold, the flag is true even though the review button itself
            // stays hidden.
            isShowCommentBtn_ = book->isUserCanFluentRead() && book->isUserFluentReadAddToCard();
        }
    }
    if (book->isZestReadCard()) {
        cartBtn_->setHidden(true);
        isShowCommentBtn_ = false;
    }
    if (platform::DeviceProfile::current().isPad()) {
        for (platform::View* button : {static_cast<platform::View*>(cartBtn_.data()),
                                       static_cast<platform::View*>(commentBtn_.data())}) {
            QRectF frame = button->frame();
            frame.moveLeft(kPadButtonX);
            button->setFrame(frame);
        }
    }
}
