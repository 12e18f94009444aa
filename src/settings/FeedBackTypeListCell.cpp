/*
 * Lays out a one-line choice row whose look follows two flags. The setters only store a flag and
 * ask for a layout pass; layoutSubviews then turns both flags into the mark's visibility and
 * place, the title's colour and the separator insets. The constructor sets the parts that stay the
 * same and leaves the mark hidden.
 */
#include "src/settings/FeedBackTypeListCell.h"

#include "src/ui/QEBThemeColor.h"
#include "src/ui/ThemeImages.h"
#include "src/util/QEBConstants.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

FeedBackTypeListCell::FeedBackTypeListCell(CellStyle, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Value1, reuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    textLabel()->setFont(
        platform::fontWithSize(QFont(QString::fromLatin1(kFontFamily)), kFontSize));
    textLabel()->setTextColor(QColor(kTextGrey, kTextGrey, kTextGrey));
    textLabel()->setBackgroundColor(Qt::transparent);
    auto* mark = new platform::ImageView(
        ThemeImages::force_TemplateImageNamed(QString::fromLatin1(kCheckmarkImageName)));
    mark->setFrame(QRectF(0, 0, kCheckmarkWidth, kCheckmarkHeight));
    mark->setBackgroundColor(Qt::transparent);
    mark->setHidden(true);
    QEBThemeColor::qeb_updateColorWithBlock<platform::ImageView>(
        mark,
        [](platform::ImageView* view) { view->setTintColor(QEBConstants::themeMainColor()); });
    setAccessoryView(mark);
    // checkMark_ is a QPointer and can turn null when the accessory view is replaced and deleted,
    // hence the test in layoutSubviews.
    checkMark_ = mark;
    setSeparatorLineInset(kSeparatorInset);
    setSeparatorLineTailInset(kSeparatorInset);
}

void FeedBackTypeListCell::setShowCheckMark(bool show) {
    showCheckMark_ = show;
    setNeedsLayout();
}

void FeedBackTypeListCell::setShowWholeSeparatorLine(bool whole) {
    showWholeSeparatorLine_ = whole;
    setNeedsLayout();
}

void FeedBackTypeListCell::layoutSubviews() {
    // The base class goes first, so that the frames set below have the last word.
    CustomSeperatorLineCell::layoutSubviews();
    const qreal height = bounds().height();
    platform::Label* title = textLabel();
    title->sizeToFit();
    const QRectF titleFrame = title->frame();
    // Centres the title: with a row 44 high and a title 20 high, y is (44 - 20) / 2 = 12.
    title->setFrame(QRectF(kTitleInset, (height - titleFrame.height()) / 2, titleFrame.width(),
                           titleFrame.height()));
    if (checkMark_) {
        checkMark_->setHidden(!showCheckMark_);
        if (showCheckMark_) {
            // In a row 320 wide and 44 high the mark starts at x = 320 - 45 = 275 and y = (44 -
            // 16) / 2 = 14.
            checkMark_->setFrame(QRectF(bounds().width() - kCheckmarkRightOffset,
                                        (height - kCheckmarkHeight) / 2, kCheckmarkWidth,
                                        kCheckmarkHeight));
        }
    }
    title->setTextColor(showCheckMark_ ? QEBConstants::themeMainColor()
                                       : QColor(kTextGrey, kTextGrey, kTextGrey));
    const qreal inset = showWholeSeparatorLine_ ? 0 : kSeparatorInset;
    setSeparatorLineInset(inset);
    setSeparatorLineTailInset(inset);
}
