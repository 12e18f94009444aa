/*
 * Lays out and runs the reader's page slider bar: slider, jump button, option-button row, and the
 * bubble and night button floating above its top edge. A slider move updates the bubble and,
 * during a drag, tells the delegate which page is under the thumb; a release is reported only
 * after a delay, if the thumb has stayed put. Slider values count a cover page as position 0,
 * while the indexes given to the data source have it taken off. show starts following the slider's
 * tracking and hide stops it, so drags drive the bubble's fades only in between.
 */
#include "reader-tools/ARAnnotatedSliderView.h"

#include "controller/bookshelf/read/PagesinfoCaculateProgressView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"
#include "reader-tools/ReaderNavigationBar.h"
#include "ui/VNThemeObj.h"

#include <algorithm>
#include <cmath>

namespace {

// The bar's measures for the device and orientation now (points; W is the bar's width).
struct BarMetrics {
    qreal sliderX; // the slider from here, W - sliderX - sliderRightInset wide
    qreal sliderRightInset;
    qreal sliderHeight;
    QSizeF jumpSize; // the jump button, this far right of the slider
    qreal jumpGap;
    qreal progressInset; // the pagination bar, this far in from both sides
    qreal rowGap;        // from the slider's bottom to the option-button row
    qreal bottomInset;   // under the row
    bool padRow;         // the row spans 360 points in the middle, else 16 from the sides
    qreal bubbleTop;     // from the bubble's top to the bar's top
    qreal nightLift;     // from the night button's centre up to the bar's top
};

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// Read afresh at each use rather than stored, so a layout after a rotation picks up the new phone
// heights. On a phone 375 points wide the slider runs from 32 to 375 - 56 = 319 and the jump
// button from 327 to 367.
BarMetrics metrics() {
    if (isPad()) {
        return {48, 96, 48, QSizeF(48, 44), 12, 24, 16, 8, true, 68, 40};
    }
    const qreal sliderHeight = ReaderNavigationBar::isStatusBarPortrait() ? 44 : 40;
    const qreal rowGap = ReaderNavigationBar::isStatusBarPortrait() ? 8 : 0;
    return {32, 56, sliderHeight, QSizeF(40, 44), 8, 16, rowGap, 0, false, 60, 32};
}

constexpr qreal kPadRowWidth = 360;
constexpr qreal kPhoneRowMargin = 16;
constexpr qreal kNightBtnRightInset = 40;
const QSizeF kPadBubbleSize(320, 64);
constexpr qreal kPhoneBubbleInset = 16;
constexpr qreal kPhoneBubbleHeight = 44;

qreal optionButtonHeight() {
    return ReadOptionBtn::fittingSize().height();
}

// The space on either side of the option row: on a pad bar 768 points wide, (768 - 360) / 2 = 204.
qreal rowMargin(qreal width, const BarMetrics& m) {
    return m.padRow ? (width - kPadRowWidth) / 2 : kPhoneRowMargin;
}

// In the bar's coordinates, where a negative y lies above the bar. On a phone the bubble spans -60
// to -16 and on a pad -68 to -4, so it stays clear of the bar by 16 or 4 points.
QRectF bubbleFrame(qreal width, const BarMetrics& m) {
    if (isPad()) {
        return {(width - kPadBubbleSize.width()) / 2, -m.bubbleTop, kPadBubbleSize.width(),
                kPadBubbleSize.height()};
    }
    return {kPhoneBubbleInset, -m.bubbleTop, width - 2 * kPhoneBubbleInset, kPhoneBubbleHeight};
}

} // namespace

// Adds up the same measures that layoutSubBtns uses to place the row; a change to one must be made
// in the other, or the row no longer fits the bar.
qreal ARAnnotatedSliderView::height() {
    const BarMetrics m = metrics();
    return m.sliderHeight + m.rowGap + optionButtonHeight() + m.bottomInset;
}

ARAnnotatedSliderView::ARAnnotatedSliderView(const QRectF& frame,
                                             std::vector<std::unique_ptr<ReadOptionBtn>> subBtns)
    : ReaderBaseView(frame) {
    // The buttons stay the bar's also when too few to be shown.
    for (auto& button : subBtns) {
        if (button) {
            // The parent is set before the unique_ptr lets go, so the button has an owner
            // throughout. Null entries are dropped.
            button->setParent(this);
            subBtns_.emplace_back(button.release());
        }
    }
    setDrawLineOption(DrawLineTop);
    // The bar starts invisible and stays so until show is called.
    setAlpha(0);
    setContentMode(platform::ContentMode::Redraw);

    VNThemeObjList& bindings = *changeableObjs();
    bindings.push_back(VNThemeObj::target(static_cast<platform::View*>(this),
                                          &platform::View::setBackgroundColor,
                                          ReaderManager::ReaderColorKeyBackground));

    const BarMetrics m = metrics();
    slider_ = new VNSlider(
        QRectF(m.sliderX, 0, frame.width() - m.sliderX - m.sliderRightInset, m.sliderHeight));
    slider_->setContinuous(true);
    slider_->setClipsToBounds(true);
    slider_->addTarget(this, &ARAnnotatedSliderView::sliderValueChanged,
                       platform::Control::ValueChanged);
    addSubview(slider_);
    bindings.push_back(VNThemeObj::target(slider_.data(), &VNSlider::setMinimumTrackTintColor,
                                          ReaderManager::ReaderColorKeyAccent));

    jumpBtn_ = new VNJumpBtn(QRectF(QPointF(0, 0), m.jumpSize));
    addSubview(jumpBtn_);
    bindings.push_back(VNThemeObj::target(static_cast<VNSimpleBtn*>(jumpBtn_.data()),
                                          &VNSimpleBtn::setTintColor,
                                          ReaderManager::ReaderColorKeyText));

    bubbleView_ = new ARAnnotatedSliderBubbleView(bubbleFrame(frame.width(), m));
    addSubview(bubbleView_);
    // Hidden without a fade, so the first drag finds it hidden and fades it in.
    bubbleView_->hide(false);

    // The colours now; joining a window or a theme change applies them again.
    for (const auto& binding : bindings) {
        binding->applyChanges();
    }
    // Needs the slider, the jump button and the bubble in place. It also adds the option buttons,
    // whose colour bindings are applied there and not by the loop above.
    layoutSubviews();
}

ARAnnotatedSliderView::~ARAnnotatedSliderView() {
    setHasAddObservers(false);
}

// Leaves out entries that have become null, so the row is spaced for the buttons that still exist.
std::vector<ReadOptionBtn*> ARAnnotatedSliderView::subBtns() const {
    std::vector<ReadOptionBtn*> buttons;
    for (const auto& button : subBtns_) {
        if (button) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

// Makes the night button on the first call and does nothing on later ones. It starts hidden at the
// origin: the layout requested here moves it into place, and show or a settled slider release
// reveals it.
void ARAnnotatedSliderView::setupNightModeBtn() {
    if (nightBtn_) {
        return;
    }
    nightBtn_ = new NightModeBtn(QRectF(0, 0, kNightBtnSide, kNightBtnSide));
    nightBtn_->setHidden(true);
    addSubview(nightBtn_);
    setNeedsLayout();
}

void ARAnnotatedSliderView::layoutSubviews() {
    ReaderBaseView::layoutSubviews();
    const BarMetrics m = metrics();
    const qreal width = bounds().width();
    const QRectF sliderFrame(m.sliderX, 0, width - m.sliderX - m.sliderRightInset, m.sliderHeight);
    slider_->setFrame(sliderFrame);
    // Centred on the slider's height, not aligned to its top: with a 40-point slider the 44-point
    // button starts at -2.
    jumpBtn_->setFrame(QRectF(QPointF(sliderFrame.right() + m.jumpGap,
                                      sliderFrame.center().y() - m.jumpSize.height() / 2),
                              m.jumpSize));
    if (calcuProgress_) {
        calcuProgress_->setFrame(
            QRectF(m.progressInset, 0, width - 2 * m.progressInset, m.sliderHeight));
    }
    bubbleView_->setFrame(bubbleFrame(width, m));
    if (nightBtn_) {
        nightBtn_->setCenter(QPointF(width - kNightBtnRightInset, -m.nightLift));
    }
    layoutSubBtns();
}

// Spreads the buttons evenly from margin to margin, taking the first one's width for all of them.
// With five buttons 44 wide on a 375-point phone, the spare space is 343 - 220 = 123, the step 44
// + 123 / 4 = 74.75, and the centres run from 38 to 337, which ends the row at 359, 16 from the
// edge.
void ARAnnotatedSliderView::layoutSubBtns() {
    const std::vector<ReadOptionBtn*> buttons = subBtns();
    const auto count = qreal(buttons.size());
    // One button would make the step divide by zero. Fewer than two are neither placed nor added
    // to the bar.
    if (buttons.size() < 2) {
        return;
    }
    const BarMetrics m = metrics();
    const qreal width = bounds().width();
    const qreal margin = rowMargin(width, m);
    const qreal buttonWidth = buttons.front()->frame().width();
    const qreal step = buttonWidth + (width - 2 * margin - buttonWidth * count) / (count - 1);
    // A title's line box reaches below its button on a phone (the line is taller than the
    // text's size): the row rises by that much, so that no title is cut by the screen's edge
    // under the bar.
    const platform::Label* title = buttons.front()->label();
    const qreal overhang =
        title ? std::max<qreal>(0, title->frame().bottom() - buttons.front()->bounds().height())
              : 0;
    const qreal centerY = m.sliderHeight + m.rowGap + optionButtonHeight() / 2 - overhang;
    qreal centerX = margin + buttonWidth / 2;
    for (ReadOptionBtn* button : buttons) {
        // Layout runs many times, but a button is added and bound to the text colour only once;
        // without this test the binding list would grow with each pass.
        if (button->superview() != this) {
            addSubview(button);
            const auto binding =
                VNThemeObj::target(static_cast<VNSimpleBtn*>(button), &VNSimpleBtn::setTintColor,
                                   ReaderManager::ReaderColorKeyText);
            changeableObjs()->push_back(binding);
            binding->applyChanges();
        }
        button->setCenter(QPointF(centerX, centerY));
        centerX += step;
    }
}

// Before the bar is in a superview the source is only stored; reloadData must then be called later
// for the slider's range and the total to be set.
void ARAnnotatedSliderView::setDataSource(ARAnnotatedSliderViewDataSource* dataSource) {
    dataSource_.reset(dataSource);
    if (superview()) {
        reloadData();
    }
}

// How far slider values run ahead of page indexes: 1 with a cover page, 0 without one or without a
// data source.
qint64 ARAnnotatedSliderView::coverCount() const {
    ARAnnotatedSliderViewDataSource* source = dataSource_.get();
    return source && source->hasCoverPage(const_cast<ARAnnotatedSliderView*>(this)) ? 1 : 0;
}

// The slider starts at 0, so the source's number acts as the last page index. If it is 9, the
// bubble's total is 10 and the slider ends at 9, or at 10 with a cover, where index 10 - 1 = 9
// again shows as page 10.
void ARAnnotatedSliderView::reloadData() {
    ARAnnotatedSliderViewDataSource* source = dataSource_.get();
    const quint64 pages = source ? source->numberOfPages(this) : 0;
    bubbleView_->setPageTotal(pages + 1);
    slider_->setMaximumValue(float(pages + quint64(coverCount())));
}

// The index is a slider position, so with a cover page 0 means the cover. It is also what a
// release is compared with to tell whether the page changed.
void ARAnnotatedSliderView::setPageIndex(quint64 index) {
    pageIndex_ = index;
    slider_->setValue(float(index), true);
    // Moving the thumb from code sends no value change: the bubble would keep the lines of
    // the page left (after a jump from the catalogue, say). Under a finger the drag owns them.
    if (!slider_->isTracking()) {
        updateBubbleForSliderValue();
    }
}

// The slider moves continuously, so its value is taken to the nearest position: 4.4 gives 4 and
// 4.5 gives 5.
qint64 ARAnnotatedSliderView::roundedValue() const {
    return slider_ ? qint64(std::lround(slider_->value())) : 0;
}

void ARAnnotatedSliderView::sliderValueChanged(platform::Control* sender) {
    if (sender != slider_) {
        return;
    }
    updateBubbleForSliderValue();
}

void ARAnnotatedSliderView::updateBubbleForSliderValue() {
    const qint64 index = roundedValue() - coverCount();
    if (ARAnnotatedSliderViewDataSource* source = dataSource_.get()) {
        // No value means the source has nothing to say for this index, and the previous detail
        // text stays.
        if (const std::optional<QString> text =
                source->annotationForPageIdxInPageScrubblerView(this, index)) {
            bubbleView_->setDetailDesc(*text);
        }
    }
    // Only the cover gives a negative index: position 0 less 1. Its title goes straight into the
    // label, leaving the bubble's stored page number alone, and the next setPageNumber or
    // setPageTotal writes over it.
    if (index < 0) {
        bubbleView_->pageNumberLabel()->setText(QString::fromUtf8(kCoverTitle));
    } else {
        bubbleView_->setPageNumber(quint64(index) + 1);
    }
    // Reported only under a finger; moves made by setPageIndex refresh the bubble without reaching
    // the delegate.
    if (slider_->isTracking()) {
        if (ARAnnotatedSliderViewDelegate* delegate = delegate_.get()) {
            delegate->pageScrubberViewWillSelectPageAtIndex(this, index);
        }
    }
}

void ARAnnotatedSliderView::setHasAddObservers(bool observing) {
    // Repeated calls to show must not connect twice: the slot would run twice per change, and only
    // the latest connection could be undone.
    if (observing == hasAddObservers_) {
        return;
    }
    hasAddObservers_ = observing;
    if (observing) {
        trackingConnection_ = connect(slider_, &platform::Control::trackingChanged, this,
                                      &ARAnnotatedSliderView::sliderTrackingChanged);
    } else {
        disconnect(trackingConnection_);
    }
}

void ARAnnotatedSliderView::sliderTrackingChanged(bool tracking) {
    if (tracking) {
        // A bubble already fully shown is left alone, since show starts again from alpha 0 and
        // would make it blink.
        if (bubbleView_->isHidden() || bubbleView_->isFadingOut()) {
            bubbleView_->show(true);
        }
        if (nightBtn_) {
            nightBtn_->setHidden(true);
        }
        return;
    }
    // The release is reported once the thumb has stayed put for a moment: a new drag in the
    // meantime, or a thumb that moved on, reports nothing.
    const qint64 released = roundedValue();
    platform::Clock::current().schedule(
        kSelectDelayMs,
        [this, released] {
            if (slider_->isTracking() || roundedValue() != released) {
                return;
            }
            // Not over a bar hidden since the release.
            if (nightBtn_ && alpha() > 0) {
                nightBtn_->setHidden(false);
            }
            // A thumb dragged away and brought back to the current page reports nothing. The value
            // passed on is the slider position, with any cover still counted.
            if (qint64(pageIndex_) != released) {
                if (ARAnnotatedSliderViewDelegate* delegate = delegate_.get()) {
                    delegate->pageScrubberViewDidSelectPageAtIndex(this, released);
                }
            }
            if (alwaysShowBubbleView_) {
                return;
            }
            platform::Clock::current().schedule(
                kBubbleHideDelayMs,
                [this, released] {
                    // Checked again because a drag or a page change may have come during this
                    // second wait; the bubble then stays for the newer move to deal with.
                    if (!slider_->isTracking() && roundedValue() == released) {
                        bubbleView_->hide(true);
                    }
                },
                this);
        },
        this);
}

void ARAnnotatedSliderView::show(bool animated) {
    if (nightBtn_) {
        nightBtn_->setHidden(false);
        // The mode may have changed while the bar was hidden, so the switch is set again at each
        // show.
        nightBtn_->setIsOn(ReaderManager::sharedManager().isInNightMode());
    }
    setAlpha(0);
    if (animated) {
        platform::View::animate(kFadeDuration, [this] { setAlpha(1); });
    } else {
        setAlpha(1);
    }
    if (alwaysShowBubbleView_) {
        // The lines are refreshed before the bubble appears, so it does not come up with an old
        // page's text.
        updateBubbleForSliderValue();
        bubbleView_->show(animated);
    }
    setHasAddObservers(true);
}

void ARAnnotatedSliderView::hide(bool animated) {
    setAlpha(1);
    if (nightBtn_) {
        // The night button goes at once and does not wait for the bar's fade.
        nightBtn_->setHidden(true);
    }
    if (!animated) {
        setAlpha(0);
        bubbleView_->hide(false);
        setHasAddObservers(false);
        return;
    }
    const QPointer<ARAnnotatedSliderView> self(this);
    platform::View::animate(
        kFadeDuration,
        [this] {
            setAlpha(0);
            bubbleView_->hide(true);
        },
        [self](bool) {
            // A show since the fade began keeps following the slider.
            if (!self || self->alpha() > 0) {
                return;
            }
            self->setHasAddObservers(false);
            if (self->nightBtn_) {
                self->nightBtn_->setHidden(true);
            }
        });
}

// Not a plain getter: the first call makes the pagination bar and puts it in place of the slider
// and jump button, which stay hidden until setCalcuProgress is given null. Use it only when that
// bar should show.
PagesinfoCaculateProgressView* ARAnnotatedSliderView::calcuProgress() {
    if (!calcuProgress_) {
        const BarMetrics m = metrics();
        calcuProgress_ = new PagesinfoCaculateProgressView(
            QRectF(m.progressInset, 0, bounds().width() - 2 * m.progressInset, m.sliderHeight));
        insertSubviewBelow(calcuProgress_, slider_);
        slider_->setHidden(true);
        jumpBtn_->setHidden(true);
    }
    return calcuProgress_;
}

// Only null has an effect: it takes the pagination bar away and brings back the slider and jump
// button. Any other value is ignored, because calcuProgress makes the bar itself.
void ARAnnotatedSliderView::setCalcuProgress(PagesinfoCaculateProgressView* progress) {
    if (progress) {
        return;
    }
    if (calcuProgress_) {
        calcuProgress_->removeFromSuperview();
        calcuProgress_ = nullptr;
    }
    slider_->setHidden(false);
    jumpBtn_->setHidden(false);
}

// The night button's centre lies 32 or 40 points above the bar's top, outside its bounds, so it is
// tried before the usual search. It takes no touches when the bar is hidden, disabled or nearly
// transparent; if it yields no view, the usual search goes on.
platform::View* ARAnnotatedSliderView::hitTest(const QPointF& point, platform::Event* event) {
    const bool barTakesTouches = !isHidden() && isUserInteractionEnabled() && alpha() >= 0.01;
    if (barTakesTouches && nightBtn_ && !nightBtn_->isHidden() &&
        nightBtn_->frame().contains(point)) {
        if (platform::View* hit =
                nightBtn_->hitTest(nightBtn_->convertPointFromView(point, this), event)) {
            return hit;
        }
    }
    return ReaderBaseView::hitTest(point, event);
}
