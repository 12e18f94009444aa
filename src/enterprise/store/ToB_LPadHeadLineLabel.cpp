/*
 * Builds a headline row from a small grey square and a text label. The constructor creates both
 * views and sets their look; layoutSubviews places them from the row's bounds, so a caller only
 * sets the row's frame and the label's text.
 */
#include "src/enterprise/store/ToB_LPadHeadLineLabel.h"

#include "src/store/StoreMetrics.h"
#include "src/util/QEBConstants.h"

namespace {

constexpr double kBulletSide = 2;

} // namespace

ToB_LPadHeadLineLabel::ToB_LPadHeadLineLabel(const QRectF& frame)
    : platform::View(frame) {
    auto* bullet = new platform::View(QRectF(0, 0, kBulletSide, kBulletSide));
    bullet->setBackgroundColor(QColor::fromRgbF(0.4, 0.4, 0.4));
    addSubview(bullet);
    bullet_ = bullet;

    auto* text = new platform::Label();
    text->setBackgroundColor(Qt::transparent);
    text->setFont(platform::systemFont(storemetrics::byIdiom(12, 14)));
    text->setTextColor(QColor::fromRgbF(0.2, 0.2, 0.2));
    addSubview(text);
    textLabel_ = text;
}

ToB_LPadHeadLineLabel::~ToB_LPadHeadLineLabel() = default;

// In a row 30 high the bullet's top is (30 - 2) / 2 = 14, which centres it. The width clamp keeps
// the text from going negative in a row narrower than the indent.
void ToB_LPadHeadLineLabel::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF b = bounds();
    bullet_->setFrame(QRectF(0, (b.height() - kBulletSide) / 2, kBulletSide, kBulletSide));
    const double left = storemetrics::byIdiom(12, 14);
    textLabel_->setFrame(QRectF(left, 0, std::max(0.0, b.width() - left), b.height()));
}
