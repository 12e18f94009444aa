/*
 * Builds a row of six centred labels, numbers alternating with their units, and lays them out from
 * left to right. The constructor gives the unit labels their fixed text and leaves the number
 * labels empty for the caller to fill through the accessors. layoutSubviews then places everything
 * from the width the day label has at that moment.
 */
#include "src/enterprise/team/TeamReadTimeShowView.h"

TeamReadTimeShowView::TeamReadTimeShowView(const QRectF& frame)
    : platform::View(frame) {
    dayShowLab_ = addLabel(kNumberFontSize, true);
    dayLab_ = addLabel(kUnitFontSize, false, kDayText);
    hourShowLab_ = addLabel(kNumberFontSize, true);
    hourLab_ = addLabel(kUnitFontSize, false, kHourText);
    minutesShowLab_ = addLabel(kNumberFontSize, true);
    minutesLab_ = addLabel(kUnitFontSize, false, kMinutesText);
}

TeamReadTimeShowView::~TeamReadTimeShowView() = default;

platform::Label* TeamReadTimeShowView::addLabel(double fontSize, bool boxed, const char* text) {
    auto* label = new platform::Label();
    label->setTextColor(kTextColor);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(platform::boldSystemFont(fontSize));
    if (boxed) {
        label->setCornerRadius(kCornerRadius);
        label->setBorderWidth(1);
        label->setBorderColor(kTextColor);
    }
    if (text) {
        label->setText(QString::fromUtf8(text));
    }
    addSubview(label);
    return label;
}

void TeamReadTimeShowView::layoutSubviews() {
    platform::View::layoutSubviews();
    // The day box keeps the width its text gave it; the rest follow it at fixed widths.
    const double height = bounds().height();
    // Nothing here fits the day label to its text, so whoever sets that text must also size the
    // label before layout runs.
    const double dayWidth = dayShowLab_->frame().width();
    dayShowLab_->setFrame(QRectF(0, 0, dayWidth, height));
    double x = dayWidth;
    // With a day box 40 wide, the labels after it start at 40, 68, 98, 126 and 156, and the row
    // ends at 184.
    for (const auto& [label, width] :
         {std::pair{dayLab_.data(), kUnitWidth}, std::pair{hourShowLab_.data(), kNumberWidth},
          std::pair{hourLab_.data(), kUnitWidth}, std::pair{minutesShowLab_.data(), kNumberWidth},
          std::pair{minutesLab_.data(), kUnitWidth}}) {
        label->setFrame(QRectF(x, 0, width, kRowHeight));
        x += width;
    }
}
