/*
 * Shows the week's total between a fixed heading and a comment line. setDataDic() fills the labels
 * and measures the day number, the one box whose width varies; the resulting row width is stored,
 * and layoutSubviews() uses it to centre the row. Before the first data that width is 0, so the
 * time row takes up no width.
 */
#include "src/enterprise/team/TeamReadTimeInfoView.h"

#include "src/enterprise/team/TeamFigures.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/RXLayout.h"
#include "src/util/ObjectForKeyReturnNil.h"
#include "src/util/PrintfFormat.h"

namespace teamreadtimeinfoview {

qint64 integer(const QVariantMap& data, const char* name) {
    return teamIntegerValue(
        ObjectForKeyReturnNil::objectForKeyNotNull(data, QString::fromLatin1(name)));
}

} // namespace teamreadtimeinfoview

TeamReadTimeInfoView::TeamReadTimeInfoView(const QRectF& frame)
    : platform::View(frame) {
    auto* subTitle = new platform::Label();
    // The text is Chinese, so it is read as UTF-8; Latin-1, enough for the ASCII dictionary keys,
    // would garble it.
    subTitle->setText(QString::fromUtf8(kSubTitle));
    subTitle->setFont(platform::boldSystemFont(kTextHeight));
    subTitle->setTextColor(kSubTitleColor);
    subTitle->setTextAlignment(platform::TextAlignment::Center);
    subTitle->setBackgroundColor(Qt::transparent);
    addSubview(subTitle);
    subTitleLab_ = subTitle;

    auto* time = new TeamReadTimeShowView();
    time->setBackgroundColor(Qt::transparent);
    addSubview(time);
    timeShowView_ = time;

    auto* describe = new platform::Label();
    describe->setFont(platform::boldSystemFont(kTextHeight));
    describe->setTextColor(kDescribeColor);
    describe->setTextAlignment(platform::TextAlignment::Center);
    describe->setBackgroundColor(Qt::transparent);
    addSubview(describe);
    describeLab_ = describe;
}

TeamReadTimeInfoView::~TeamReadTimeInfoView() = default;

double TeamReadTimeInfoView::teamReadTimeInfoViewHeight() {
    return 80;
}

double TeamReadTimeInfoView::sideInset() {
    return ListCellStyle::isPad() ? 24 : 16;
}

void TeamReadTimeInfoView::setDataDic(const QVariantMap& data) {
    using teamreadtimeinfoview::integer;
    platform::Label* day = timeShowView_->dayShowLab();
    day->setText(PrintfFormat::format(kDayFormat, {integer(data, "day")}));
    // Measured whole: a fit within the last width would keep a longer number as narrow.
    RXLayout::resetSizeWidth(*day, 0);
    day->sizeToFit();
    // Fitting can change the height as well, so the fixed row height is set again afterwards.
    RXLayout::resetSizeHeight(*day, TeamReadTimeShowView::kRowHeight);
    // The extra is 84 + 60 - 8 = 136, so a day number 30 wide makes a row of 166.
    timeShowWidth_ = day->frame().width() + kTimeRowExtra;
    timeShowView_->setNeedsLayout();
    timeShowView_->hourShowLab()->setText(
        PrintfFormat::format(kNumberFormat, {integer(data, "hour")}));
    timeShowView_->minutesShowLab()->setText(
        PrintfFormat::format(kNumberFormat, {integer(data, "minutes")}));
    describeLab_->setText(
        ObjectForKeyReturnNil::objectForKeyNotNull(data, QStringLiteral("description")).toString());
    setNeedsLayout();
}

void TeamReadTimeInfoView::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF b = bounds();
    const double inset = sideInset();
    // A view narrower than both insets gets texts of width 0 instead of a negative width.
    const QRectF subTitle(inset, 0, std::max(0.0, b.width() - 2 * inset), kTextHeight);
    subTitleLab_->setFrame(subTitle);
    // In a view 375 wide, a row of 166 runs from 104.5 to 270.5.
    const QRectF time(b.center().x() - timeShowWidth_ / 2, subTitle.bottom() + kTimeGap,
                      timeShowWidth_, TeamReadTimeShowView::kRowHeight);
    timeShowView_->setFrame(time);
    // The day box may have changed while the row's frame did not, so the row's own layout is
    // requested explicitly.
    timeShowView_->setNeedsLayout();
    // Texts and gaps take 10 + 10 + 15 + 10 = 45, so the block keeps to its height of 80 while
    // kRowHeight is at most 35.
    describeLab_->setFrame(
        QRectF(subTitle.left(), time.bottom() + kDescribeGap, subTitle.width(), kTextHeight));
}
