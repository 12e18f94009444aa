/*
 * Switches one timer choice between two looks: plain text filling the view, or a small label above
 * the middle with a countdown pill below it. The constructor makes both and ends in the unselected
 * look. Whether the pill is hidden is the whole selection state, read by isSelected. The pill's
 * frames are computed once, from the size at construction, so the creator has to pass the final
 * width.
 */
#include "controller/bookshelf/read/audioplay/TimeSettingBtn.h"

#include "controller/bookshelf/read/audioplay/ReadAloudPanelStyle.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "util/QEBConstants.h"

namespace {
constexpr char kClockIcon[] = "Reader_Btn_Read";
constexpr char kMinuteMark[] = "分";
constexpr qreal kPillTextSize = 10;
constexpr qreal kPillRadius = 6;
} // namespace

TimeSettingBtn::TimeSettingBtn(const QRectF& frame, const QString& title)
    : platform::View(frame) {
    const QSizeF size = bounds().size();
    topLabel_ = new platform::Label(bounds());
    topLabel_->setText(title);
    topLabel_->setBackgroundColor(Qt::transparent);
    addSubview(topLabel_);
    // The pill starts at mid-height and is 12 high, so a radius of 6 rounds its ends fully.
    bottomView_ = new platform::View(QRectF(0, size.height() / 2, size.width(), labelHight_));
    bottomView_->setCornerRadius(kPillRadius);
    bottomView_->setBorderWidth(ReadAloudPanelStyle::kSeparatorWidth);
    bottomView_->setBorderColor(ReadAloudPanelStyle::separator());
    addSubview(bottomView_);
    bottomImageView_ = new platform::ImageView(QRectF(3, 1, 10, 10));
    bottomImageView_->setImage(
        platform::Image::named(QString::fromLatin1(kClockIcon))
            .withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate));
    bottomImageView_->setTintColor(QEBConstants::themeMainColor());
    bottomView_->addSubview(bottomImageView_);
    // Starts where the clock icon ends, 3 + 10 = 13, and leaves 3 free on the right: at a width of
    // 44 it spans 13 to 41.
    bottomLabel_ = new platform::Label(QRectF(13, 1, size.width() - 16, 10));
    bottomLabel_->setTextAlignment(platform::TextAlignment::Center);
    bottomLabel_->setFont(platform::systemFont(kPillTextSize));
    bottomView_->addSubview(bottomLabel_);
    timebutton_ = new platform::Button(platform::Button::Type::Custom, bounds());
    addSubview(timebutton_);
    // Needs the labels and the pill to exist; it also gives the top label its first font,
    // alignment and colour.
    unSelectedTimeSettingBtn();
}

QString TimeSettingBtn::startCountdown() const {
    const QString text = topLabel_->text();
    // "15分钟" has the mark at index 2, so the left two characters give "15:00". Without the mark
    // indexOf returns -1, and left(-1) keeps the whole text.
    return QStringLiteral("%1:%2").arg(text.left(text.indexOf(QString::fromUtf8(kMinuteMark))),
                                       QStringLiteral("00"));
}

void TimeSettingBtn::selectedTimeSettingBtn() {
    const QColor theme = QEBConstants::themeMainColor();
    bottomView_->setHidden(false);
    bottomLabel_->setTextColor(theme);
    topLabel_->setTextColor(theme);
    const QSizeF size = bounds().size();
    // At a height of 50 the label takes 13 to 25 and the pill 25 to 37, so they meet at the
    // middle.
    topLabel_->setFrame(QRectF(0, size.height() / 2 - labelHight_, size.width(), labelHight_));
    topLabel_->setFont(platform::systemFont(kPillTextSize));
}

void TimeSettingBtn::unSelectedTimeSettingBtn() {
    bottomView_->setHidden(true);
    bottomLabel_->setTextColor(ReadAloudPanelStyle::normalText());
    // Puts the full time back, so a choice picked again does not show an old countdown.
    bottomLabel_->setText(startCountdown());
    topLabel_->setFrame(bounds());
    topLabel_->setTextAlignment(platform::TextAlignment::Center);
    topLabel_->setTextColor(ReadAloudPanelStyle::normalText());
    topLabel_->setFont(platform::systemFont(ReadAloudPanelStyle::kTextSize));
}
