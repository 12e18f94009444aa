/*
 * Paints the background of a store section and keeps up to two separator lines in step with it.
 * The setters store their value and ask for a layout; layoutSubviews then creates the lines when
 * they are first needed, hides them when lines are off, and otherwise places them by device and
 * flags.
 */
#include "src/store/BSSectionBackgroud.h"

#include "src/store/StoreMetrics.h"
#include "src/ui/ListCellStyle.h"

BSSectionBackgroud::BSSectionBackgroud(const QRectF& frame)
    : platform::CollectionReusableView(frame) {
    setBackgroundColor(Qt::transparent);
}

BSSectionBackgroud::~BSSectionBackgroud() = default;

void BSSectionBackgroud::setShouldShowLines(bool show) {
    shouldShowLines_ = show;
    setBackgroundColor(show ? ListCellStyle::rowGrey() : QColor(Qt::transparent));
    setNeedsLayout();
}

void BSSectionBackgroud::setBgKind(quint8 kind) {
    if (kind == bgKind_) {
        return;
    }
    bgKind_ = kind;
    setNeedsLayout();
}

platform::View* BSSectionBackgroud::makeLine() {
    auto* line = new platform::View();
    line->setBackgroundColor(ListCellStyle::lineGrey());
    line->setUserInteractionEnabled(false);
    addSubview(line);
    return line;
}

void BSSectionBackgroud::layoutSubviews() {
    platform::CollectionReusableView::layoutSubviews();
    if (!shouldShowLines_) {
        // Either line may not exist yet. Existing ones are hidden, not removed, so a later layout
        // can show them again.
        for (platform::View* line : {horizontalLineTop_.data(), horizontalLineBottom_.data()}) {
            if (line) {
                line->setHidden(true);
            }
        }
        return;
    }
    if (!horizontalLineTop_) {
        horizontalLineTop_ = makeLine();
    }
    if (!horizontalLineBottom_) {
        horizontalLineBottom_ = makeLine();
    }
    platform::View& top = *horizontalLineTop_;
    platform::View& bottom = *horizontalLineBottom_;
    const double w = bounds().width();
    const double h = bounds().height();
    const double p = storemetrics::onePixel();
    const QRectF fullTop(0, 0, w, p);
    const QRectF fullBottom(0, h - p, w, p);
    // With w = 768, h = 100 and p = 0.5, both bottom lines cover y 99.5 to 100; the inset one runs
    // from x 24 to 744.
    const QRectF insetBottom(kLineInset, h - p, w - 2 * kLineInset, p);

    // A phone ignores bgKind_ and draws both lines at full width.
    if (!ListCellStyle::isPad()) {
        top.setHidden(false);
        top.setFrame(fullTop);
        bottom.setHidden(false);
        bottom.setFrame(fullBottom);
        return;
    }
    // The flags in order, each later one overriding the earlier. A background without any
    // bottom flag draws no bottom line, so a reused view keeps none of its last section's.
    top.setHidden(!(bgKind_ & TopLine));
    bottom.setHidden(true);
    if (bgKind_ & TopLine) {
        top.setFrame(fullTop);
    }
    // For ListSection with FullBottomLine, 8 + 4 = 12, this step shows the inset bottom line and
    // the last step then widens it; the top stays hidden.
    if (bgKind_ & ListSection) {
        top.setHidden(true);
        bottom.setHidden(false);
        bottom.setFrame(insetBottom);
    }
    if (bgKind_ & InsetBottomLine) {
        bottom.setHidden(false);
        bottom.setFrame(insetBottom);
    }
    if (bgKind_ & FullBottomLine) {
        bottom.setHidden(false);
        bottom.setFrame(fullBottom);
    }
}
