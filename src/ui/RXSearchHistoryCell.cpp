/*
 * Adds a delete button to the simple list row and fits the title beside it. The constructor
 * installs the button through setDeleteBtn, which also handles a later replacement, and
 * layoutSubviews adjusts what the base class has placed.
 */
#include "ui/RXSearchHistoryCell.h"

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/ListCellStyle.h"

RXSearchHistoryCell::RXSearchHistoryCell(CellStyle style, const QString& reuseIdentifier)
    : RXSimpleListCell(style, reuseIdentifier) {
    if (accessoryView()) {
        accessoryView()->setHidden(true);
    }
    imageView()->setImage(platform::Image::named(QString::fromLatin1(kIconImageName)));
    auto* button = new platform::Button(platform::Button::Type::Custom);
    const platform::Image clear = platform::Image::named(QString::fromLatin1(kDeleteImageName));
    button->setImage(clear, platform::Control::StateNormal);
    button->setImage(clear, platform::Control::StateHighlighted);
    setDeleteBtn(button);
}

void RXSearchHistoryCell::setDeleteBtn(platform::Button* button) {
    // Setting the same button again must not take it out of the row and add it back.
    if (deleteBtn_ == button) {
        return;
    }
    if (deleteBtn_) {
        deleteBtn_->removeFromSuperview();
    }
    deleteBtn_ = button;
    // Null leaves the row without a delete button, and layout then skips it.
    if (button) {
        addSubview(button);
    }
    setNeedsLayout();
}

void RXSearchHistoryCell::layoutSubviews() {
    RXSimpleListCell::layoutSubviews();
    layoutLeadingIcon();
    const qreal w = bounds().width();
    const QRectF t = textLabel()->frame();
    // Position and height come from the base layout; only the width changes. In a row 320 wide the
    // title gets 240 and the button covers 270 to 320, so the two stay apart if the title starts
    // at 30 or less.
    textLabel()->setFrame(QRectF(t.topLeft(), QSizeF(w - kTitleInset, t.height())));
    if (deleteBtn_) {
        deleteBtn_->setFrame(QRectF(w - kDeleteWidth, 0, kDeleteWidth, bounds().height()));
    }
}
