/*
 * Places a module name and a headline ticker side by side in a row of fixed height. One
 * constructor builds both views; the other builds none, so the methods that touch them check for
 * null first. Headlines are cut to the ticker's maximum before they are stored and passed on.
 */
#include "src/enterprise/store/ToB_LHeadLinesCell.h"

#include "src/enterprise/store/ToB_LHeadLine.h"
#include "src/store/StoreMetrics.h"
#include "src/util/QEBConstants.h"

namespace {

// Used for both the row's size and the ticker's frame, so the two stay equal.
constexpr double kHeight = 44;

double sideMargin() {
    return 16;
}

} // namespace

ToB_LHeadLinesCell::ToB_LHeadLinesCell(const QRectF& frame)
    : BSBasicCell(frame) {
    _setupSubviews();
}

ToB_LHeadLinesCell::ToB_LHeadLinesCell(const QRectF& frame, NoSubviews)
    : BSBasicCell(frame) {}

ToB_LHeadLinesCell::~ToB_LHeadLinesCell() = default;

QSizeF ToB_LHeadLinesCell::itemSizeInsize(const QSizeF& size) {
    return QSizeF(size.width(), kHeight);
}

void ToB_LHeadLinesCell::_setupSubviews() {
    auto* title = new platform::Label();
    title->setBackgroundColor(Qt::transparent);
    title->setFont(platform::boldSystemFont(storemetrics::byIdiom(15, 17)));
    title->setTextColor(QEBConstants::themeMainColor());
    contentView()->addSubview(title);
    titleLabel_ = title;

    // The full cell width is only a starting size; the layout narrows the ticker to the space
    // beside the title.
    auto* ticker = new QEBHeadLineScrollView(QRectF(0, 0, bounds().width(), kHeight));
    contentView()->addSubview(ticker);
    scrollView_ = ticker;
}

void ToB_LHeadLinesCell::layoutSubviews() {
    BSBasicCell::layoutSubviews();
    // True for a cell made without subviews, whose subclass lays out its own content.
    if (!titleLabel_ || !scrollView_) {
        return;
    }
    const QRectF b = contentView()->bounds();
    const double titleWidth = storemetrics::byIdiom(70, 80);
    const double titleHeight = platform::fontLineHeight(titleLabel_->font());
    const QRectF title(sideMargin(), (b.height() - titleHeight) / 2, titleWidth, titleHeight);
    titleLabel_->setFrame(title);
    // On a phone the title spans 16 to 86, so a row 375 wide leaves the ticker 375 - 16 - 86 =
    // 273. The clamp covers rows too narrow for both.
    scrollView_->setFrame(
        QRectF(title.right(), 0, std::max(0.0, b.width() - sideMargin() - title.right()), kHeight));
}

void ToB_LHeadLinesCell::setTitle(const QString& title) {
    if (titleLabel_) {
        titleLabel_->setText(title);
    }
}

void ToB_LHeadLinesCell::setHeadLines(const HeadLines& headLines) {
    // Given seven headlines, the first five are kept, and the getter returns those five too. The
    // size test comes first because first(n) needs at least n elements.
    headLines_ =
        headLines.size() <= kMaxTickerHeadLines ? headLines : headLines.first(kMaxTickerHeadLines);
    if (scrollView_) {
        scrollView_->setItems(headLines_);
    }
}
