/*
 * Draws a title row with a clock image, a title, a countdown, a link text and an arrow. The clock
 * and the countdown are replaceable and may be null, so the code that uses them checks first.
 * Layout takes the clock's frame as the base for the title and countdown, and the setters that
 * change a view or text ask for a new layout. The text line formula, link label and arrow come
 * from BSBookSetTitleCell.
 */
#include "src/store/BSBookSetWithImageAndTitleCell.h"

#include "src/store/BSBookSetTitleCell.h"
#include "src/store/RXTimeLabelView.h"
#include "src/store/StoreMetrics.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/SingleLine.h"
#include "src/ui/ThemeImages.h"
#include "src/util/QEBConstants.h"

#include "platform/views/ContentMode.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/ReplaceKeptView.h"

#include <cmath>

namespace {

// Between the clock and the title, and between the title and the countdown.
double clockRowGap() {
    return storemetrics::byIdiom(8, 12);
}

} // namespace

BSBookSetWithImageAndTitleCell::BSBookSetWithImageAndTitleCell(const QRectF& frame)
    : BSBasicCell(frame) {
    setBackgroundColor(Qt::transparent);
    auto* clock = new platform::ImageView(
        ThemeImages::force_TemplateImageNamed(QString::fromLatin1(kClockImageName)));
    clock->setContentMode(platform::ContentMode::Center);
    clock->sizeToFit();
    setImageView(clock);

    auto* title = new platform::Label();
    title->setBackgroundColor(Qt::transparent);
    title->setFont(platform::systemFont(storemetrics::byIdiom(14, 18)));
    contentView()->addSubview(title);
    titleL_ = title;

    auto* time = new RXTimeLabelView(QRectF());
    time->setBackgroundColor(Qt::transparent);
    setTimeL(time);

    moreL_ = BSBookSetTitleCell::makeMoreLabel();
    contentView()->addSubview(moreL_);
    arrow_ = BSBookSetTitleCell::makeArrow();
    contentView()->addSubview(arrow_);

    // Registered after the title exists, because the block uses titleL() without a check. It
    // fetches the image through the cell rather than capturing it, so a replaced clock is the one
    // that gets tinted.
    QEBThemeColor::qeb_updateColorWithBlock<BSBookSetWithImageAndTitleCell>(
        this, [](BSBookSetWithImageAndTitleCell* cell) {
            const QColor theme = QEBConstants::themeMainColor();
            if (cell->imageView()) {
                cell->imageView()->setTintColor(theme);
            }
            cell->titleL()->setTextColor(theme);
        });
}

BSBookSetWithImageAndTitleCell::~BSBookSetWithImageAndTitleCell() = default;

QSizeF BSBookSetWithImageAndTitleCell::itemSizeInsize(const QSizeF& size) {
    return QSizeF(size.width(), storemetrics::byIdiom(46, 90));
}

bool BSBookSetWithImageAndTitleCell::isFullWidth() {
    return true;
}

double BSBookSetWithImageAndTitleCell::textBottomMargin() {
    return storemetrics::margin();
}

void BSBookSetWithImageAndTitleCell::setImageView(platform::ImageView* view) {
    // When replaceKeptView answers false, the view is neither added again nor laid out.
    if (!platform::replaceKeptView(imageView_, view)) {
        return;
    }
    if (view) {
        // The theme block tints the image held when it runs, so a new one needs its tint here.
        view->setTintColor(QEBConstants::themeMainColor());
        contentView()->addSubview(view);
    }
    setNeedsLayout();
}

void BSBookSetWithImageAndTitleCell::setTimeL(RXTimeLabelView* view) {
    if (!platform::replaceKeptView(timeL_, view)) {
        return;
    }
    if (view) {
        contentView()->addSubview(view);
    }
    setNeedsLayout();
}

void BSBookSetWithImageAndTitleCell::setTitle(const QString& title) {
    // Outer spaces would widen the title's frame and push the countdown to the right.
    titleL_->setText(title.trimmed());
    setNeedsLayout();
}

void BSBookSetWithImageAndTitleCell::setDetailText(const QString& text) {
    moreL_->setText(text);
    ListCellStyle::fitLabel(*moreL_);
    setNeedsLayout();
}

void BSBookSetWithImageAndTitleCell::setTime(double seconds) {
    if (!timeL_) {
        return;
    }
    // std::round takes halves away from zero.
    timeL_->setTime(qint64(std::round(seconds)));
    // The time and the stop text are both in place before begin() starts the countdown. Seconds
    // are rounded to whole numbers, so 89.5 counts from 90.
    timeL_->stopLabel()->setText(QString::fromUtf8(kStopText));
    timeL_->begin();
}

void BSBookSetWithImageAndTitleCell::layoutSubviews() {
    BSBasicCell::layoutSubviews();
    const double w = bounds().width();
    const double side = storemetrics::margin();
    const double y = BSBookSetTitleCell::textLineCentre(bounds().height(), textBottomMargin());

    QRectF clock;
    if (imageView_) {
        ListCellStyle::centre(*imageView_, side + imageView_->frame().width() / 2, y);
        clock = imageView_->frame();
    } else {
        // Without a clock an empty rectangle at the left margin stands in, so the title starts one
        // gap after the margin.
        clock = QRectF(side, y, 0, 0);
    }
    // The title takes its full text width; the countdown, not the title, gives way when space is
    // short.
    titleL_->setFrame(QRectF(clock.right() + clockRowGap(), clock.top(),
                             SingleLine::widthThatFitFont(*titleL_), clock.height()));

    const double arrowWidth = arrow_->frame().width();
    ListCellStyle::centre(*arrow_, w - arrowWidth / 2 - side, y);
    // The link text goes after the arrow because it is placed from the arrow's left edge, one
    // arrow width away.
    ListCellStyle::centre(*moreL_,
                          arrow_->frame().left() - arrowWidth - moreL_->frame().width() / 2, y);
    if (timeL_) {
        const double x = titleL_->frame().right() + clockRowGap();
        // With a gap of 8 and a margin of 16, a title ending at 120 and a link text starting at
        // 300 give the countdown x 128 and width 164, so it ends at 292, 8 before the link text. A
        // long title would make the width negative, hence the floor of 0.
        timeL_->setFrame(QRectF(
            x, clock.top(), std::max(0.0, moreL_->frame().left() - titleL_->frame().right() - side),
            titleL_->frame().height()));
    }
}
