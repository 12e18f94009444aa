#include "src/enterprise/team/TeamReadBookSenseView.h"

#include "src/data/ServerValue.h"
#include "src/util/PrintfFormat.h"

#include "platform/views/Image.h"

#include <QtGui/QTextCharFormat>

namespace {

constexpr double kSenseLine = 0.5;
constexpr double kSenseTitleGap = 16;
constexpr double kSenseTitleLeft = 20;
constexpr double kSenseTitleHeight = 10;
constexpr double kSenseContentGap = 8;
constexpr double kSenseContentHeight = 22;
constexpr double kSenseSignGap = 8;
const QSizeF kSenseSign(8, 4);
constexpr double kSensePercentageGap = 4;
constexpr double kSensePercentageHeight = 8;

const QColor kSenseLineColor(238, 238, 238);
const QColor kSenseGrey(153, 153, 153);
const QColor kSenseCountColor(32, 32, 32);
const QColor kSensePercentageColor(0, 153, 255);

platform::Label* senseLabel(double fontSize, const QColor& color) {
    auto* made = new platform::Label();
    made->setBackgroundColor(Qt::transparent);
    made->setFont(platform::systemFont(fontSize));
    made->setTextColor(color);
    made->setTextAlignment(platform::TextAlignment::Left);
    return made;
}

} // namespace

TeamReadBookSenseView::TeamReadBookSenseView(const QRectF& frame, const QString& title)
    : platform::View(frame) {
    setBackgroundColor(Qt::transparent);
    for (QPointer<platform::View>* line :
         {&topLineView_, &bottomLineView_, &leftLineView_, &rightLineView_}) {
        auto* made = new platform::View();
        made->setBackgroundColor(kSenseLineColor);
        addSubview(made);
        *line = made;
    }
    titleLab_ = senseLabel(10, kSenseGrey);
    titleLab_->setText(title);
    addSubview(titleLab_);
    contentLab_ = senseLabel(kCountFontSize, kSenseGrey);
    addSubview(contentLab_);
    auto* sign = new platform::ImageView();
    sign->setBackgroundColor(Qt::transparent);
    addSubview(sign);
    imageView_ = sign;
    percentageLab_ = senseLabel(8, kSensePercentageColor);
    addSubview(percentageLab_);
    setPositionType(Left);
}

TeamReadBookSenseView::~TeamReadBookSenseView() = default;

void TeamReadBookSenseView::setPositionType(qint32 position) {
    if (position != Left && position != Middle && position != Right) {
        return;
    }
    positionType_ = position;
    topLineView_->setHidden(false);
    bottomLineView_->setHidden(false);
    leftLineView_->setHidden(false);
    rightLineView_->setHidden(position != Right);
}

void TeamReadBookSenseView::setDataInfo(const QVariantMap& entry) {
    const qint64 count =
        ServerValue::toInt64(ServerValue::at(entry, QString::fromLatin1(kCountKey)));
    const QString text = PrintfFormat::format(kCountFormat, {count});
    // The number at the label's 22 points, its unit at 12, all in the count colour.
    platform::StyledText styled(text);
    QTextCharFormat colour;
    colour.setForeground(kSenseCountColor);
    styled.addFormat(0, int(text.size()), colour);
    QTextCharFormat unit = colour;
    unit.setFont(platform::systemFont(kUnitFontSize));
    styled.addFormat(int(text.size()) - 1, 1, unit);
    contentLab_->setAttributedText(styled);

    const float share =
        ServerValue::toFloat(ServerValue::at(entry, QString::fromLatin1(kPercentageKey)));
    const bool up = share >= 0;
    imageView_->setImage(
        platform::Image::named(QString::fromLatin1(up ? kUpImageName : kDownImageName)));
    // The text shows the size of the change; the sign shows its direction.
    percentageLab_->setText(
        PrintfFormat::format(kPercentageFormat, {double(share) * (up ? 100 : -100)}));
}

void TeamReadBookSenseView::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF b = bounds();
    topLineView_->setFrame(QRectF(0, kSenseLine, b.width(), kSenseLine));
    bottomLineView_->setFrame(QRectF(0, b.height() - kSenseLine, b.width(), kSenseLine));
    leftLineView_->setFrame(QRectF(kSenseLine, 0, kSenseLine, b.height()));
    rightLineView_->setFrame(
        QRectF(b.width() - kSenseLine - kSenseLine, 0, kSenseLine, b.height()));
    const QRectF title(kSenseTitleLeft, 2 * kSenseLine + kSenseTitleGap,
                       std::max(0.0, b.width() - kSenseTitleLeft), kSenseTitleHeight);
    titleLab_->setFrame(title);
    const QRectF content(title.left(), title.bottom() + kSenseContentGap, title.width(),
                         kSenseContentHeight);
    contentLab_->setFrame(content);
    const QRectF sign(QPointF(content.left(), content.bottom() + kSenseSignGap), kSenseSign);
    imageView_->setFrame(sign);
    const double left = sign.right() + kSensePercentageGap;
    percentageLab_->setFrame(QRectF(left, sign.center().y() - kSensePercentageHeight / 2,
                                    std::max(0.0, title.right() - left), kSensePercentageHeight));
}
