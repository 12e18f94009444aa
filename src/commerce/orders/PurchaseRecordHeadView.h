#pragma once
// The head of a purchase record: what was spent and when, over the caption of the list of
// books bought with it. The page fills the two values.

#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class PurchaseRecordHeadView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kAmountCaption[] = "支出金额:";
    static constexpr char kTimeCaption[] = "支出时间:";
    static constexpr char kListCaption[] = "商品详情";
    static constexpr qreal kMargin = 16;
    static constexpr qreal kTop = 20;
    static constexpr qreal kCaptionWidth = 96;
    static constexpr qreal kRowHeight = 24;
    static constexpr qreal kListGap = 10;
    static constexpr qreal kListHeight = 22;

    explicit PurchaseRecordHeadView(const QRectF& frame);

    platform::Label* orderAmount() const { return orderAmount_; }
    platform::Label* orderOfTime() const { return orderOfTime_; }

private:
    platform::Label* addLabel(const QRectF& frame, qreal fontSize, const QColor& color,
                              const QString& text = {});

    QPointer<platform::Label> orderAmount_;
    QPointer<platform::Label> orderOfTime_;
};
