/*
 * Creates a label and an arrow once, then places both from the current bounds on each layout pass.
 */
#include "src/enterprise/store/ToB_LModuleTitleView.h"

#include "src/store/StoreMetrics.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Image.h"

ToB_LModuleTitleView::ToB_LModuleTitleView(const QRectF& frame)
    : platform::View(frame) {
    auto* title = new platform::Label();
    title->setBackgroundColor(Qt::transparent);
    title->setFont(platform::systemFont(storemetrics::byIdiom(14, 16)));
    title->setTextColor(QColor::fromRgbF(0.2, 0.2, 0.2));
    addSubview(title);
    titleLabel_ = title;

    auto* indicator =
        new platform::ImageView(platform::Image::named(QString::fromLatin1(kArrowImageName)));
    // layoutSubviews reads this size back from the frame, so it must be set before the first
    // layout.
    indicator->sizeToFit();
    addSubview(indicator);
    indicator_ = indicator;
}

ToB_LModuleTitleView::~ToB_LModuleTitleView() = default;

void ToB_LModuleTitleView::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF b = bounds();
    const double left = storemetrics::byIdiom(16, 20);
    const double right = storemetrics::byIdiom(32, 40);
    // With margins 16 and 32, a row 375 wide gives a label 327 wide, ending at 343, while the
    // arrow's right edge is at 359. The maximum stops the width going negative on rows narrower
    // than both margins.
    titleLabel_->setFrame(QRectF(left, 0, std::max(0.0, b.width() - left - right), b.height()));
    const QSizeF arrow = indicator_->frame().size();
    const double arrowRight = storemetrics::byIdiom(16, 20);
    indicator_->setFrame(QRectF(b.width() - arrowRight - arrow.width(),
                                (b.height() - arrow.height()) / 2, arrow.width(), arrow.height()));
}
