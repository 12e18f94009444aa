/*
 * Draws the bar's marks, time and battery, and keeps its frame, alpha and hidden flag in step with
 * the application and the device profile. Drawing reads the style, the clock and the battery level
 * afresh, so a change of style needs no more than a redraw. A draw made while a graphics view is
 * visible also arms a one-shot timer for the next full minute; when it fires it asks for another
 * draw, which arms the next one.
 */
#include "platform/views/StatusBar.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr qreal kSideMargin = 6;
constexpr qreal kTextSize = 12;
constexpr qreal kSignalDot = 5.5;
constexpr qreal kSignalGap = 1;
constexpr int kSignalDots = 5;
constexpr qreal kWifiRadius = 10;
constexpr QSizeF kBatterySize{24, 11};
constexpr qreal kBatteryNub = 1.5;
constexpr qreal kBatteryCorner = 2.5;
constexpr qreal kBatteryLine = 1;
constexpr qreal kGap = 4;
const QColor kDarkContent(0, 0, 0);
const QColor kLightContent(255, 255, 255);

QFont barFont() {
    return systemFont(kTextSize, QFont::DemiBold);
}

// A fan of three rings about its bottom point, as the Wi-Fi mark is drawn.
void drawWifi(QPainter& painter, const QPointF& bottom, const QColor& color) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // A step is a third of the radius, so the rings end at about 3.3, 6.7 and 10 points. The outer
    // two are 0.6 of a step, 2 points, thick; the innermost is a solid wedge.
    const qreal step = kWifiRadius / 3;
    for (int ring = 0; ring < 3; ++ring) {
        const qreal outer = step * (ring + 1);
        const qreal inner = ring == 0 ? 0 : outer - step * 0.6;
        const QRectF outerBox(bottom.x() - outer, bottom.y() - outer, 2 * outer, 2 * outer);
        QPainterPath wedge;
        wedge.moveTo(bottom);
        // Qt counts arc angles counter-clockwise from three o'clock, so a start of 45 and a sweep
        // of 90 open the wedge upwards.
        wedge.arcTo(outerBox, 45, 90);
        wedge.closeSubpath();
        if (inner > 0) {
            QPainterPath hole;
            hole.addEllipse(bottom, inner, inner);
            wedge = wedge.subtracted(hole);
        }
        painter.drawPath(wedge);
    }
    painter.restore();
}

void drawBattery(QPainter& painter, const QRectF& box, qreal level, const QColor& color) {
    painter.save();
    QPen outline(color, kBatteryLine);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path, so the outline is drawn half a line further in to stay within the
    // box.
    const qreal half = kBatteryLine / 2;
    painter.drawRoundedRect(box.adjusted(half, half, -half, -half), kBatteryCorner, kBatteryCorner);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal nubHeight = box.height() / 2.5;
    painter.drawRoundedRect(
        QRectF(box.right() + 0.5, box.center().y() - nubHeight / 2, kBatteryNub, nubHeight), 0.5,
        0.5);
    // The charge sits 2 points in from each side: a 24 by 11 box leaves 20 by 7, and a level of
    // 0.5 fills 10 points of that. The clamp keeps an out-of-range level within the outline.
    const QRectF inside = box.adjusted(2, 2, -2, -2);
    const qreal fill = std::clamp(level, 0.0, 1.0);
    painter.drawRoundedRect(
        QRectF(inside.topLeft(), QSizeF(inside.width() * fill, inside.height())), 1, 1);
    painter.restore();
}

} // namespace

StatusBar::StatusBar()
    : View(DeviceProfile::current().statusBarFrame()) {
    setUserInteractionEnabled(false);
    // Without animation the bar takes its place and hidden state at once.
    followApplication(Application::StatusBarAnimation::None);
}

StatusBar::~StatusBar() {
    if (minuteTimer_ != 0) {
        // The pending callback uses this bar, so it is cancelled before the bar goes away.
        Clock::current().cancel(minuteTimer_);
    }
}

QColor StatusBar::contentColor() const {
    return Application::shared().statusBarStyle() == Application::StatusBarStyle::LightContent
               ? kLightContent
               : kDarkContent;
}

QString StatusBar::timeText(const QDateTime& now) {
    return now.toLocalTime().toString(QStringLiteral("H:mm"));
}

View* StatusBar::hitTest(const QPointF&, Event*) {
    return nullptr;
}

void StatusBar::followScreen() {
    const QRectF shown = DeviceProfile::current().statusBarFrame();
    if (bounds().size() != shown.size()) {
        performWithoutAnimation([&] {
            // A frame above the top edge means the bar has slid out, so it stays just out of sight
            // at its new height: growing from 20 to 44 points moves its top from -20 to -44.
            const qreal top = frame().top() < 0 ? -shown.height() : 0;
            setFrame(QRectF(QPointF(0, top), shown.size()));
        });
    }
}

void StatusBar::followApplication(Application::StatusBarAnimation animation) {
    // Asked for even when the hidden state stays the same, since the style may have changed.
    setNeedsDisplay();
    const bool animated = animation != Application::StatusBarAnimation::None;
    const bool hide = Application::shared().isStatusBarHidden();
    const QRectF shown = DeviceProfile::current().statusBarFrame();
    const bool slide = animation == Application::StatusBarAnimation::Slide;
    // Hiding a 20-point bar by a slide aims at top -20 with alpha 1; by a fade, at top 0 with
    // alpha 0. Showing aims at top 0 and alpha 1 either way, which undoes both.
    const QRectF target = hide && slide ? shown.translated(0, -shown.height()) : shown;
    const qreal targetAlpha = hide && !slide ? 0 : 1;
    if (!animated || !areAnimationsEnabled()) {
        // Animations still under way are dropped before the end values are set directly.
        removeAllAnimations();
        performWithoutAnimation([&] {
            setFrame(hide ? shown.translated(0, -shown.height()) : shown);
            setAlpha(hide ? 0 : 1);
        });
        setHidden(hide);
        return;
    }
    if (!hide) {
        // Comes back from where a slide or a fade left it.
        setHidden(false);
    }
    animate(
        kAnimationDuration, 0, AnimationOptions(AnimationOptions::BeginFromCurrentState),
        [&] {
            setFrame(target);
            setAlpha(targetAlpha);
        },
        [this](bool finished) {
            // The bar is hidden only after the animation, so that it can be seen leaving. The
            // state is asked for again because the application may have shown the bar in the
            // meantime.
            if (finished && Application::shared().isStatusBarHidden()) {
                setHidden(true);
            }
        });
}

void StatusBar::scheduleMinuteTick() {
    // An id of 0 means no tick is waiting. Further draws within the same minute add no second
    // timer.
    if (minuteTimer_ != 0) {
        return;
    }
    const QDateTime now = Clock::current().now();
    // The wait runs to the next full minute: 12,500 ms into the minute leaves 47,500 ms.
    const qint64 intoMinute = now.toMSecsSinceEpoch() % 60'000;
    minuteTimer_ = Clock::current().schedule(
        60'000 - intoMinute,
        [this] {
            // Cleared first, so that the draw asked for here can arm the next tick.
            minuteTimer_ = 0;
            setNeedsDisplay();
        },
        this);
}

void StatusBar::draw(QPainter& painter, const QRectF&) {
    // The time moves on only while someone looks at the screen.
    if (QGraphicsScene* s = scene()) {
        const auto views = s->views();
        if (std::any_of(views.begin(), views.end(),
                        [](const QGraphicsView* v) { return v->isVisible(); })) {
            scheduleMinuteTick();
        }
    }
    const QRectF area(QPointF(0, 0), bounds().size());
    const QColor color = contentColor();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(barFont());
    painter.setPen(color);

    // Left: signal dots, then the Wi-Fi mark.
    qreal x = kSideMargin;
    const qreal middle = area.center().y();
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < kSignalDots; ++i) {
        painter.drawEllipse(QRectF(x, middle - kSignalDot / 2, kSignalDot, kSignalDot));
        x += kSignalDot + kSignalGap;
    }
    x += kGap;
    // Five dots of 5.5 points with gaps of 1 bring x from 6 to 38.5, and the wider gap to 42.5, so
    // the fan's bottom point lies at 52.5.
    drawWifi(painter, QPointF(x + kWifiRadius, middle + kWifiRadius / 2 + 1), color);

    // Middle: the time.
    painter.setPen(color);
    painter.drawText(area, Qt::AlignCenter, timeText(Clock::current().now()));

    // Right: the battery with its percentage.
    const qreal known = DeviceProfile::current().batteryLevel();
    // A negative level counts as unknown and is shown as a full battery.
    const qreal level = known < 0 ? 1 : known;
    // Counted from the right edge: margin 6, nub 1.5 and body 24 put the battery's left side 31.5
    // points in.
    const QRectF battery(area.right() - kSideMargin - kBatteryNub - kBatterySize.width(),
                         middle - kBatterySize.height() / 2, kBatterySize.width(),
                         kBatterySize.height());
    drawBattery(painter, battery, level, color);
    const QString percent = QStringLiteral("%1%").arg(std::lround(level * 100));
    // The box ends one gap left of the battery, so the text keeps its right end there whether it
    // reads 5% or 100%.
    const QRectF textBox(0, 0, battery.left() - kGap, area.height());
    painter.drawText(textBox, Qt::AlignRight | Qt::AlignVCenter, percent);
    painter.restore();
}

} // namespace platform
