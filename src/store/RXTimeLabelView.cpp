/*
 * Shows a time as hours, minutes and seconds in boxes and counts it down by a repeating timer.
 * setTime sets the number and begin starts the count; each tick goes back through setTime with one
 * second less. At zero the timer is dropped and a stop label takes the place of the boxes. Pausing
 * keeps the timer and only moves its next tick, so continuing needs a timer that begin has made.
 */
#include "src/store/RXTimeLabelView.h"

#include "platform/core/Clock.h"
#include "platform/core/Timer.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"

#include <algorithm>

namespace {

constexpr qint64 kTickMs = 1000;
// A pause moves the next tick this far away: out of reach, yet far from overflowing the clock.
constexpr qint64 kPausedMs = qint64(100) * 365 * 24 * 3600 * 1000;

const QColor kTextGrey(51, 51, 51);
const QColor kBoxBorderGrey(165, 165, 165);
// The left edge is only a start value, since layoutSubviews moves each label; the top and the size
// stay as given here.
constexpr QRectF kBoxFrame(0, 2, 20, 20);
constexpr QRectF kColonFrame(0, 2, 6, 20);
constexpr qreal kFontSize = 13;
constexpr qreal kBoxCornerRadius = 2;

QFont helveticaNeue() {
    return platform::fontWithSize(QFont(QStringLiteral("Helvetica Neue")), kFontSize);
}

QString twoDigits(qint64 value) {
    // Two digits are the least, not the limit: 5 gives "05" and 100 gives "100".
    return QString::asprintf("%02lld", static_cast<long long>(value));
}

platform::Label* makeLabel(const QRectF& frame, const QFont& font) {
    auto* label = new platform::Label(frame);
    label->setFont(font);
    label->setTextColor(kTextGrey);
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setAutoresizingMask(platform::View::FlexibleRightMargin |
                               platform::View::FlexibleBottomMargin);
    return label;
}

platform::Label* makeBox() {
    auto* box = makeLabel(kBoxFrame, helveticaNeue());
    // One device pixel: half a point on a screen with a scale of 2.
    box->setBorderWidth(1 / platform::Screen::mainScreen().scale());
    box->setBorderColor(kBoxBorderGrey);
    box->setCornerRadius(kBoxCornerRadius);
    box->setClipsToBounds(true);
    return box;
}

platform::Label* makeColon() {
    auto* colon = makeLabel(kColonFrame, platform::systemFont(kFontSize));
    colon->setText(QStringLiteral(":"));
    return colon;
}

} // namespace

RXTimeLabelView::RXTimeLabelView(const QRectF& frame)
    : View(frame) {
    setBackgroundColor(Qt::white);

    stopLabel_ = makeLabel(frame, helveticaNeue());
    stopLabel_->setHidden(true);
    addSubview(stopLabel_);

    countdownHourLabel_ = makeBox();
    colonLabel1_ = makeColon();
    countdownMinuteLabel_ = makeBox();
    colonLabel2_ = makeColon();
    countdownSecondLabel_ = makeBox();
    // The order of this list is the order from left to right; layoutSubviews repeats it.
    for (platform::Label* label :
         {countdownHourLabel_.data(), colonLabel1_.data(), countdownMinuteLabel_.data(),
          colonLabel2_.data(), countdownSecondLabel_.data()}) {
        addSubview(label);
    }
    // The boxes take their places at the first layout, whatever frame the owner gives.
    setNeedsLayout();
}

RXTimeLabelView::~RXTimeLabelView() {
    invalidateTimer();
}

void RXTimeLabelView::setTime(qint64 seconds) {
    time_ = seconds;
    showTime();
    // A new offer after an ended one counts in the boxes again.
    if (seconds > 0) {
        setBoxesHidden(false);
    }
}

void RXTimeLabelView::begin() {
    // Without this, a second begin would leave two timers running and the time would fall two
    // seconds at a time.
    invalidateTimer();
    // The platform timer fires on the clock whatever the user does, also while a list scrolls.
    countdownTimer_ = platform::Timer::scheduled(
        kTickMs, true, [this](platform::Timer&) { tick(); }, this);
}

void RXTimeLabelView::stopCountDown() {
    invalidateTimer();
    setBoxesHidden(true);
}

void RXTimeLabelView::pauseCountDown() {
    // Does nothing before begin or after the count has ended. The remaining time is not touched.
    if (countdownTimer_) {
        countdownTimer_->fireAfter(kPausedMs);
    }
}

void RXTimeLabelView::continueCountDown() {
    if (countdownTimer_) {
        // The next tick is due at once, not a full second later.
        countdownTimer_->setFireDate(platform::Clock::current().now());
    }
}

void RXTimeLabelView::layoutSubviews() {
    stopLabel_->setFrame(kStopLabelFrame);
    qreal x = 0;
    for (platform::Label* label :
         {countdownHourLabel_.data(), colonLabel1_.data(), countdownMinuteLabel_.data(),
          colonLabel2_.data(), countdownSecondLabel_.data()}) {
        QRectF frame = label->frame();
        frame.moveLeft(x);
        label->setFrame(frame);
        // QRectF's right edge is left plus width, so the labels touch without gaps: they start at
        // 0, 20, 26, 46 and 52, and the row ends at 72.
        x = frame.right();
    }
}

void RXTimeLabelView::tick() {
    setTime(time_ - 1);
    // From 1 the step gives 0: the zeros are set first, then the boxes give way to the stop label.
    // A count begun at 0 ends at its first tick.
    if (time_ <= 0) {
        stopCountDown();
    }
}

void RXTimeLabelView::showTime() {
    // A time already past shows zeros until the next tick ends the count.
    const qint64 t = std::max<qint64>(time_, 0);
    // 3725 seconds give 3725 / 3600 = 1, 62 - 60 = 2 and 3725 % 60 = 5, shown as 01:02:05. Hours
    // do not wrap into days, so 90000 seconds show 25.
    countdownHourLabel_->setText(twoDigits(t / 3600));
    countdownMinuteLabel_->setText(twoDigits(t / 60 - (t / 3600) * 60));
    countdownSecondLabel_->setText(twoDigits(t % 60));
}

void RXTimeLabelView::setBoxesHidden(bool hidden) {
    // The stop label always takes the opposite state, so it and the boxes are never shown
    // together.
    stopLabel_->setHidden(!hidden);
    for (platform::Label* label :
         {countdownHourLabel_.data(), colonLabel1_.data(), countdownMinuteLabel_.data(),
          colonLabel2_.data(), countdownSecondLabel_.data()}) {
        label->setHidden(hidden);
    }
}

void RXTimeLabelView::invalidateTimer() {
    if (countdownTimer_) {
        countdownTimer_->invalidate();
        // Dropping the pointer as well makes a second call harmless and tells pause and continue
        // that no count is running.
        countdownTimer_.reset();
    }
}
