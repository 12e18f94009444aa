#pragma once
// The cart's amounts above its list: three lines (before the cashback, the cashback, the
// total) on every phone and on a tablet cart with a promotion, else the total alone. The form
// is chosen once, when the view is made. Tablet sizes where they differ. Main thread.

#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class BookCartHeadView : public platform::View {
    Q_OBJECT

public:
    static constexpr qreal kLineHeightPad = 28;
    static constexpr qreal kLineHeightPhone = 16;
    static constexpr qreal kFontSizePad = 18;
    static constexpr qreal kFontSizePhone = 16;
    static constexpr qreal kFirstLinePad = 48;
    static constexpr qreal kFirstLinePhone = 31;
    static constexpr qreal kGapAfterOrigin = 7;
    static constexpr qreal kGapAfterReturn = 8;

    // `isNeedHeadView`: the cart shown holds a promotion.
    BookCartHeadView(const QRectF& frame, bool isNeedHeadView);

    bool isNeedHeadView() const { return isNeedHeadView_; }
    // Null in the one-line form.
    platform::Label* originPrice() const { return originPrice_; }
    platform::Label* returnPrice() const { return returnPrice_; }
    platform::Label* totalPrice() const { return totalPrice_; }

protected:
    void layoutSubviews() override;

private:
    bool threeLines() const;
    platform::Label* makeLine();

    bool isNeedHeadView_ = false;
    QPointer<platform::Label> originPrice_;
    QPointer<platform::Label> returnPrice_;
    QPointer<platform::Label> totalPrice_;
};
