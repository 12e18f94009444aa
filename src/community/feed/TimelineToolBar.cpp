/*
 * Lays out one equal button per title and draws the bottom line with its notch, both following
 * selectedIndex_. A tap is turned from the button's tag into an index and goes through
 * setSelectedIndex, as does a selection made by the owner, so colours, notch and delegate change
 * together.
 */
#include "src/community/feed/TimelineToolBar.h"

#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Button.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

QColor timelineBarGrey(int level) {
    return QColor(level, level, level);
}

} // namespace

TimelineToolBar::TimelineToolBar(const QRectF& frame, const QStringList& titles)
    : platform::View(frame)
    , totalButtons_(int(titles.size())) {
    setBackgroundColor(timelineBarGrey(kBackgroundGrey));
    const qreal h = frame.height();
    // Guards the division when there are no titles. At width 320 two titles get 160 each, and the
    // separator covers 159.5 to 160, inside the first button's right edge; the last button has
    // none.
    const qreal width = totalButtons_ > 0 ? frame.width() / totalButtons_ : frame.width();
    qreal x = 0;
    for (int i = 0; i < totalButtons_; ++i) {
        auto* button = new platform::Button(platform::Button::Type::Custom, QRectF(x, 0, width, h));
        button->titleLabel()->setFont(platform::systemFont(kTitleFontSize));
        button->setTitleColor(timelineBarGrey(kTitleGrey));
        button->setTitle(titles.at(i));
        button->setTag(kButtonTagBase + i);
        button->addTarget(this, &TimelineToolBar::tapTitleBtn, platform::Control::TouchUpInside);
        addSubview(button);
        x += width;
        if (i + 1 < totalButtons_) {
            auto* separator = new platform::View(QRectF(x - kSeparatorWidth, kSeparatorInset,
                                                        kSeparatorWidth, h - 2 * kSeparatorInset));
            separator->setBackgroundColor(timelineBarGrey(kLineGrey));
            addSubview(separator);
        }
    }
    // Registered after the buttons are in place, so the block finds them whenever it runs. The
    // theme colour is read anew on each call.
    QEBThemeColor::qeb_updateColorWithBlock<TimelineToolBar>(
        this, [](TimelineToolBar* bar) { bar->resetSelectedBtn(); });
}

TimelineToolBar::~TimelineToolBar() = default;

platform::Button* TimelineToolBar::buttonAt(int index) {
    return qobject_cast<platform::Button*>(viewWithTag(kButtonTagBase + index));
}

void TimelineToolBar::resetSelectedBtn() {
    // The separators are subviews too; the cast passes over them.
    for (platform::View* view : subviews()) {
        if (auto* button = qobject_cast<platform::Button*>(view)) {
            button->setTitleColor(button->tag() == selectedIndex_ + kButtonTagBase
                                      ? QEBConstants::themeMainColor()
                                      : timelineBarGrey(kTitleGrey));
        }
    }
}

void TimelineToolBar::draw(QPainter& painter, const QRectF& rect) {
    platform::View::draw(painter, rect);
    const qreal width = bounds().width();
    const qreal h = bounds().height();
    const qreal slot = totalButtons_ > 0 ? width / totalButtons_ : width;
    // For width 320, height 44, two titles and index 1, the slot is 160 and x is 240: the line
    // leaves the bottom at 235, peaks at (240, 39) and returns at 245.
    const qreal x = selectedIndex_ * slot + slot * 0.5;
    QPainterPath path;
    path.moveTo(0, h);
    path.lineTo(x - kNotchHalfWidth, h);
    path.lineTo(x, h - kNotchHeight);
    path.lineTo(x + kNotchHalfWidth, h);
    path.lineTo(width, h);
    painter.save();
    painter.setPen(QPen(timelineBarGrey(kLineGrey), 1));
    painter.setBrush(timelineBarGrey(kNotchFillGrey));
    painter.drawPath(path);
    painter.restore();
}

void TimelineToolBar::setSelectedIndex(int index) {
    // Besides saving a redraw, this ends the round trip when a delegate sets the same index again
    // from its callback.
    if (index == selectedIndex_) {
        return;
    }
    // Stored before the delegate is told, so selectedIndex() already gives the new value inside
    // the callback.
    selectedIndex_ = index;
    resetSelectedBtn();
    setNeedsDisplay();
    if (delegate_) {
        delegate_->tapTimelineToolBarWithButtonIndex(index);
    }
}

void TimelineToolBar::tapTitleBtn(platform::Button* button) {
    setSelectedIndex(button->tag() - kButtonTagBase);
}
