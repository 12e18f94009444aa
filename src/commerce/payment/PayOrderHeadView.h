/*
 * Lays out two labels from fixed measures and hands them out, so that the owner sets their texts.
 */
#pragma once
// The tablet payment screen's header: the order's total and, below it, its number, on grey.

#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class PayOrderHeadView : public platform::View {
    Q_OBJECT

public:
    static constexpr int kBackgroundGrey = 242;
    static constexpr int kTotalGrey = 51;
    static constexpr int kNumberGrey = 165;
    static constexpr qreal kTotalFontSize = 18;
    static constexpr qreal kNumberFontSize = 14;
    static constexpr qreal kLeft = 24;
    static constexpr qreal kTotalTop = 48;
    static constexpr qreal kLineHeight = 24;
    // Space between the lines: the number starts at 48 + 24 + 6 = 78 and ends at 102.
    static constexpr qreal kGap = 6;

    explicit PayOrderHeadView(const QRectF& frame = QRectF());
    ~PayOrderHeadView() override;

    platform::Label* totalPrice() const { return totalPrice_; }
    platform::Label* orderNumber() const { return orderNumber_; }

private:
    // Not owning; it turns null if the label is destroyed.
    QPointer<platform::Label> totalPrice_;
    QPointer<platform::Label> orderNumber_;
};
