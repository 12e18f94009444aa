/*
 * Extends the cart's book view with a button that carries the reader's name and icon. The
 * constructor sets the button's looks, updateViewWithEbook() fills in the content and asks for
 * layout, and layoutSubviews() places the button from the frames of the cover and title.
 */
#include "src/community/people/UARBookView.h"

#include "src/data/BookModel.h"
#include "src/data/RXUser.h"
#include "src/ui/BookCover.h"
#include "src/ui/BookCoverButton.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Label.h"

namespace {

const QColor kNameGrey(165, 165, 165);
const QColor kNameHighlightedGrey(191, 191, 191);
// The reader icon's height; the image insets centre it on the name's line.
constexpr qreal kIconHeight = 12;
constexpr qreal kTitleLeftInset = 8;

} // namespace

UARBookView::UARBookView(const QRectF& frame)
    : BookInCartView(frame) {
    auto* button = new platform::Button(platform::Button::Type::Custom);
    button->setImage(platform::Image::named(QString::fromLatin1(kReaderIconName)));
    button->setImage(platform::Image::named(QString::fromLatin1(kReaderIconHighlightedName)),
                     platform::Button::StateHighlighted);
    button->setTitleColor(kNameGrey);
    button->setTitleColor(kNameHighlightedGrey, platform::Button::StateHighlighted);
    button->titleLabel()->setFont(platform::systemFont(QEBConstants::labelFontSize()));
    button->setContentHorizontalAlignment(platform::Control::ContentHorizontalAlignment::Left);
    addSubview(button);
    nameBtn_ = button;
}

// Either argument may be null; the texts that depend on it are then emptied. The closing layout
// request is needed because the name button's height and insets are measured from its label.
void UARBookView::updateViewWithEbook(const std::shared_ptr<BookModel>& ebook,
                                      const std::shared_ptr<RXUser>& user) {
    if (ebook && !ebook->coverURL().isEmpty()) {
        cover()->setImageWithURLPlaceholderImage(
            QUrl(ebook->coverURL()),
            platform::Image::named(QString::fromLatin1(kPlaceholderCoverName)));
    } else if (ebook) {
        // No address: a picture still loading for an earlier book must not land here.
        cover()->setImageWithURLPlaceholderImage(
            QUrl(), BookCover::imageWithBookNameAndSize(ebook->title(), cover()->frame().size()));
    }
    title()->setText(ebook ? ebook->title() : QString());
    author()->setText(ebook ? ebook->author() : QString());
    nameBtn_->setTitle(user ? user->nickName() : QString());
    setNeedsLayout();
}

// The base class lays out first, because the button is placed from the title's and cover's frames.
void UARBookView::layoutSubviews() {
    BookInCartView::layoutSubviews();
    platform::Label* name = nameBtn_->titleLabel();
    name->sizeToFit();
    const qreal h = name->bounds().height();
    const qreal c = QEBConstants::cellInterval();
    // The button is h + c high, and equal insets above and below leave the icon exactly
    // kIconHeight: with h 14 and c 10 the inset is 6, and 24 - 12 leaves 12.
    const qreal iconInset = (h + c - kIconHeight) / 2;
    nameBtn_->setImageEdgeInsets(platform::EdgeInsets(iconInset, 0, iconInset, 0));
    nameBtn_->setTitleEdgeInsets(platform::EdgeInsets(c / 2, kTitleLeftInset, c / 2, 0));
    const QRectF titleFrame = title()->frame();
    // The name's middle lies half an interval plus half a label font size above the cover's bottom
    // edge. The button is then centred on that height and takes the title's left edge and width.
    const qreal centreY = cover()->frame().bottom() - c / 2 - QEBConstants::labelFontSize() / 2;
    nameBtn_->setFrame(QRectF(titleFrame.center().x() - titleFrame.width() / 2,
                              centreY - (h + c) / 2, titleFrame.width(), h + c));
}
