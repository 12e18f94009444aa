/*
 * Shows a detail text over a page line and fades both in and out together. The setters store their
 * value and rewrite the label it belongs to; the page line's format depends on whether the total
 * is known. show and hide both raise fadeGeneration_, so the end handler of an overtaken fade-out
 * sees a different number and leaves the bubble alone.
 */
#include "reader-tools/ARAnnotatedSliderBubbleView.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/AnimationOptions.h"

#include <QtCore/QVariantList>

namespace {

const QColor kFieldColor(0, 0, 0, 204); // black at 0.8
const QColor kTextColor(252, 252, 252);
constexpr qreal kCornerRadius = 5;

// The labels' places by device: the detail line at (inset, top), the page line under it.
struct BubbleMetrics {
    qreal inset;
    qreal top;
    qreal detailFont;
    qreal pageFont;
    qreal gap;
};

// With the bubble heights the slider bar uses, the text sits centred: on a phone 8 + 14 + 4 + 10 =
// 36 of 44 points leaves 8 below, on a pad 12 + 18 + 8 + 14 = 52 of 64 leaves 12, the same as
// above it.
BubbleMetrics metrics() {
    if (platform::DeviceProfile::current().isPad()) {
        return {24, 12, 18, 14, 8};
    }
    return {16, 8, 14, 10, 4};
}

platform::Label* makeLabel(qreal fontSize) {
    auto* label = new platform::Label();
    label->setFont(platform::systemFont(fontSize));
    label->setTextColor(kTextColor);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

} // namespace

ARAnnotatedSliderBubbleView::ARAnnotatedSliderBubbleView(const QRectF& frame)
    : ReaderBaseView(frame) {
    setBackgroundColor(kFieldColor);
    setCornerRadius(kCornerRadius);
    setClipsToBounds(true);
    const BubbleMetrics m = metrics();
    detailLabel_ = makeLabel(m.detailFont);
    addSubview(detailLabel_);
    pageNumberLabel_ = makeLabel(m.pageFont);
    addSubview(pageNumberLabel_);
    // Must come after both labels are made, because layoutSubviews dereferences them.
    layoutSubviews();
    updatePageLabel();
}

void ARAnnotatedSliderBubbleView::layoutSubviews() {
    ReaderBaseView::layoutSubviews();
    const BubbleMetrics m = metrics();
    const qreal width = bounds().width() - 2 * m.inset;
    detailLabel_->setFrame(QRectF(m.inset, m.top, width, m.detailFont));
    pageNumberLabel_->setFrame(QRectF(m.inset, m.top + m.detailFont + m.gap, width, m.pageFont));
}

void ARAnnotatedSliderBubbleView::setPageNumber(quint64 number) {
    pageNumber_ = number;
    updatePageLabel();
}

void ARAnnotatedSliderBubbleView::setPageTotal(quint64 total) {
    pageTotal_ = total;
    updatePageLabel();
}

void ARAnnotatedSliderBubbleView::setDetailDesc(const QString& text) {
    if (text == detailDesc_) {
        return;
    }
    detailDesc_ = text;
    detailLabel_->setText(text);
}

// A total of 0 means not known: page 3 then gives "Page 3", and with a total of 10 "3 / 10", when
// untranslated. This replaces any text written straight into the label from outside.
void ARAnnotatedSliderBubbleView::updatePageLabel() {
    if (pageTotal_ != 0) {
        pageNumberLabel_->setText(platform::localizedFormat(QString::fromLatin1(kPageOfTotalFormat),
                                                            QVariantList{pageNumber_, pageTotal_}));
    } else {
        pageNumberLabel_->setText(
            platform::localizedFormat(QString::fromLatin1(kPageFormat), QVariantList{pageNumber_}));
    }
}

void ARAnnotatedSliderBubbleView::show(bool animated) {
    ++fadeGeneration_;
    fadingOut_ = false;
    // Alpha is 1 after a finished fade-out, so it goes to 0 before the view is unhidden; otherwise
    // the bubble would appear at full strength before fading in.
    setAlpha(0);
    setHidden(false);
    if (animated) {
        platform::View::animate(kFadeDuration, 0, platform::AnimationOptions::CurveEaseInOut,
                                [this] { setAlpha(1); });
    } else {
        setAlpha(1);
    }
}

void ARAnnotatedSliderBubbleView::hide(bool animated) {
    ++fadeGeneration_;
    fadingOut_ = false;
    // Nothing is visible to fade, so the bubble is hidden at once and its alpha put back to 1, the
    // state a finished fade-out also leaves.
    if (alpha() == 0 || isHidden()) {
        setHidden(true);
        setAlpha(1);
        return;
    }
    if (!animated) {
        setAlpha(0);
        setHidden(true);
        return;
    }
    setAlpha(1);
    fadingOut_ = true;
    const quint64 generation = fadeGeneration_;
    // The end handler may run after the bubble is destroyed, so it goes through a guarded pointer.
    const QPointer<ARAnnotatedSliderBubbleView> self(this);
    platform::View::animate(
        kFadeDuration, 0, platform::AnimationOptions::CurveEaseInOut, [this] { setAlpha(0); },
        [self, generation](bool) {
            // A show since the fade began keeps the bubble.
            if (!self || self->fadeGeneration_ != generation) {
                return;
            }
            self->fadingOut_ = false;
            self->setHidden(true);
            self->setAlpha(1);
        });
}
