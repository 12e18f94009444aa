/*
 * Shows one statistic as a bordered box with a title, a count, a direction sign and a percentage.
 * The constructor creates the parts with only the title filled in; setDataInfo supplies the rest
 * from an entry map, and setPositionType decides which border lines are visible. Those two touch
 * separate state, so they may be called in either order and repeatedly. layoutSubviews derives
 * each text's frame from the one above it.
 */
#include "src/enterprise/team/TeamReadBookSenseView.h"

#include "src/data/ServerValue.h"
#include "src/util/PrintfFormat.h"

#include "platform/views/Image.h"

#include <QtGui/QTextCharFormat>

namespace {

constexpr double kBoxLine = 0.5;
constexpr double kBoxTitleGap = 16;
constexpr double kBoxTitleLeft = 20;
constexpr double kBoxTitleHeight = 10;
constexpr double kBoxContentGap = 8;
constexpr double kBoxContentHeight = 22;
constexpr double kBoxSignGap = 8;
const QSizeF kBoxSign(8, 4);
constexpr double kBoxPercentageGap = 4;
constexpr double kBoxPercentageHeight = 8;

const QColor kBoxLineColor(238, 238, 238);
const QColor kBoxGrey(153, 153, 153);
const QColor kBoxCountColor(32, 32, 32);
const QColor kBoxPercentageColor(0, 153, 255);

platform::Label* boxLabel(double fontSize, const QColor& color) {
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
        made->setBackgroundColor(kBoxLineColor);
        addSubview(made);
        *line = made;
    }
    titleLab_ = boxLabel(10, kBoxGrey);
    titleLab_->setText(title);
    addSubview(titleLab_);
    contentLab_ = boxLabel(kCountFontSize, kBoxGrey);
    addSubview(contentLab_);
    auto* sign = new platform::ImageView();
    sign->setBackgroundColor(Qt::transparent);
    addSubview(sign);
    imageView_ = sign;
    percentageLab_ = boxLabel(8, kBoxPercentageColor);
    addSubview(percentageLab_);
    // Brings the lines in step with the default positionType_, so a box whose owner sets no place
    // still hides its right line.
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
    // Written on every accepted call, so a box that moves away from the right end loses this line
    // again; the left line of its neighbour closes it.
    rightLineView_->setHidden(position != Right);
}

void TeamReadBookSenseView::setDataInfo(const QVariantMap& entry) {
    const qint64 count =
        ServerValue::toInt64(ServerValue::at(entry, QString::fromLatin1(kCountKey)));
    const QString text = PrintfFormat::format(kCountFormat, {count});
    // The number at the label's 22 points, its unit at 12, all in the count colour.
    platform::StyledText styled(text);
    // The label itself was created in grey, so the count colour has to come from this format,
    // which covers the whole text.
    QTextCharFormat colour;
    colour.setForeground(kBoxCountColor);
    styled.addFormat(0, int(text.size()), colour);
    QTextCharFormat unit = colour;
    unit.setFont(platform::systemFont(kUnitFontSize));
    // Restyles the last character only: "112条" has length 4, so the range starts at 3. This relies
    // on kCountFormat ending in a unit of one character; a longer unit needs a longer range.
    styled.addFormat(int(text.size()) - 1, 1, unit);
    contentLab_->setAttributedText(styled);

    const float share =
        ServerValue::toFloat(ServerValue::at(entry, QString::fromLatin1(kPercentageKey)));
    // A share of exactly 0 counts as up. The same flag picks the factor for the text, so -0.0995 *
    // -100 shows 9.95% and the minus of a fall is left to the sign image.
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
    topLineView_->setFrame(QRectF(0, kBoxLine, b.width(), kBoxLine));
    bottomLineView_->setFrame(QRectF(0, b.height() - kBoxLine, b.width(), kBoxLine));
    leftLineView_->setFrame(QRectF(kBoxLine, 0, kBoxLine, b.height()));
    // Mirrors the left line, half a point inside the edge: in a box 100 wide it runs from 99 to
    // 99.5.
    rightLineView_->setFrame(QRectF(b.width() - kBoxLine - kBoxLine, 0, kBoxLine, b.height()));
    // From here down the title takes 17 to 27, the count 35 to 57 and the sign 65 to 69, all
    // within the box height of 88.
    const QRectF title(kBoxTitleLeft, 2 * kBoxLine + kBoxTitleGap,
                       std::max(0.0, b.width() - kBoxTitleLeft), kBoxTitleHeight);
    titleLab_->setFrame(title);
    const QRectF content(title.left(), title.bottom() + kBoxContentGap, title.width(),
                         kBoxContentHeight);
    contentLab_->setFrame(content);
    const QRectF sign(QPointF(content.left(), content.bottom() + kBoxSignGap), kBoxSign);
    imageView_->setFrame(sign);
    const double left = sign.right() + kBoxPercentageGap;
    // Centred on the sign, whose middle is at 67, so the text takes 63 to 71. Its width ends where
    // the title's does and is held at 0 in a narrow box.
    percentageLab_->setFrame(QRectF(left, sign.center().y() - kBoxPercentageHeight / 2,
                                    std::max(0.0, title.right() - left), kBoxPercentageHeight));
}
