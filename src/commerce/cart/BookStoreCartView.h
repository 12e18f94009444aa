#pragma once
// The cart bar button: the "Btn_Bar_Cart" picture in the theme colour and, for a cart that
// holds books, a round count badge over the picture's top right (99 for 100 and more). The
// badge fades to a quarter while the button is highlighted or disabled. Main thread.

#include "platform/views/Button.h"

#include <QtCore/QPointer>

#include <memory>

class NotificationIndicator;

class BookStoreCartView : public platform::Button {
    Q_OBJECT

public:
    static constexpr char kCartImage[] = "Btn_Bar_Cart";
    static constexpr long kMaxShownCount = 99;
    static constexpr qreal kBadgeHeight = 18;
    static constexpr qreal kEmptyWidth = 24;
    static constexpr qreal kBadgeWidthOverlap = 9;
    static constexpr qreal kBadgeRaise = 5;
    static constexpr qreal kDimmedBadgeAlpha = 0.25;

    BookStoreCartView();

    // A system button with the picture, sized to fit, then showing `count`.
    static std::unique_ptr<BookStoreCartView> bookStoreCartViewWithCount(long count);

    long count() const { return count_; }
    // A count equal to the one shown changes nothing; else the badge and the width follow.
    void setCount(long count);
    // The width: 24 without books, else the badge's width − 9 + 24.
    void sizeToFitCount();
    // Made on first use, above the picture.
    NotificationIndicator* indicator();
    // The badge's alpha for the highlighted and enabled states.
    void updateState();

protected:
    void layoutSubviews() override;
    void stateDidChange() override;

private:
    long count_ = 0;
    QPointer<NotificationIndicator> indicator_;
};
