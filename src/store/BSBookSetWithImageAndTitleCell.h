#pragma once
// The title row of the home page's special-price strip: a clock in the theme colour, the title,
// the time left of the offer counting down, "更多" and an arrow.

#include "src/store/BSBasicCell.h"
#include "src/store/RXTimeLabelView.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QString>

class BSBookSetWithImageAndTitleCell : public BSBasicCell {
    Q_OBJECT

public:
    static constexpr const char* kClockImageName = "clock_36";
    static constexpr const char* kStopText = "本轮特价已结束";

    explicit BSBookSetWithImageAndTitleCell(const QRectF& frame = QRectF());
    ~BSBookSetWithImageAndTitleCell() override;

    // (w, 90 / 46).
    static QSizeF itemSizeInsize(const QSizeF& size);
    static bool isFullWidth();
    static double textBottomMargin();

    // The title without white space and line breaks at its ends.
    void setTitle(const QString& title);
    // Replaces "更多".
    void setDetailText(const QString& text);
    // Counts down from `seconds` rounded to the nearest whole second, ending in kStopText.
    void setTime(double seconds);

    platform::Label* titleL() const { return titleL_; }
    platform::Label* moreL() const { return moreL_; }
    platform::ImageView* arrow() const { return arrow_; }
    platform::ImageView* imageView() const { return imageView_; }
    void setImageView(platform::ImageView* view);
    RXTimeLabelView* timeL() const { return timeL_; }
    void setTimeL(RXTimeLabelView* view);

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::Label> titleL_;
    QPointer<platform::Label> moreL_;
    QPointer<platform::ImageView> arrow_;
    QPointer<platform::ImageView> imageView_;
    QPointer<RXTimeLabelView> timeL_;
};
