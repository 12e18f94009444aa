/*
 * Divides the bar into equal slots and uses the same slot geometry to draw the tabs, place their
 * badges and find the tab under a finger. Items are held weakly, and a change in one of them, or a
 * new selection, colour or background, asks for a redraw. Touch down remembers a slot and touch up
 * reports it to the handler; the selection itself changes only through its setter, apart from
 * clearing when the item is deleted.
 */
#include "platform/views/TabBar.h"

#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/TabBarItem.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace platform {

namespace {

const QColor kDefaultBarColor(247, 247, 247, 240);
const QColor kHairlineColor(0, 0, 0, 77);
const QColor kBadgeColor(255, 59, 48);
constexpr qreal kImageSide = 30;
constexpr qreal kImageTop = 4;
constexpr qreal kTitleBaselineFromBottom = 4;

} // namespace

TabBar::TabBar(const QRectF& frame)
    : View(frame) {
    // Keeps the bar as wide as its parent allows and at the bottom when the parent changes size.
    setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
}

std::vector<TabBarItem*> TabBar::items() const {
    std::vector<TabBarItem*> list;
    // Items deleted since they were set are skipped, so indexes count the live ones: of three with
    // the middle one gone, the last has index 1. Slots, badges, touches and drawing all go by this
    // list, which keeps them in agreement.
    for (const auto& item : items_) {
        if (item) {
            list.push_back(item);
        }
    }
    return list;
}

void TabBar::setItems(const std::vector<TabBarItem*>& items) {
    // Old items are disconnected first, so that one left out no longer causes redraws and one kept
    // is not connected twice.
    for (const auto& old : items_) {
        if (old) {
            disconnect(old, nullptr, this, nullptr);
        }
    }
    items_.assign(items.begin(), items.end());
    for (TabBarItem* item : items) {
        connect(item, &TabBarItem::changed, this, [this] { setNeedsDisplay(); });
    }
    setNeedsDisplay();
}

void TabBar::setSelectedItem(TabBarItem* item) {
    selected_ = item;
    setNeedsDisplay();
}

void TabBar::setBarTintColor(const QColor& color) {
    barTintColor_ = color;
    setNeedsDisplay();
}

void TabBar::setUnselectedItemTintColor(const QColor& color) {
    unselectedTint_ = color;
    setNeedsDisplay();
}

QRectF TabBar::itemRect(int index) const {
    const int count = static_cast<int>(items().size());
    // This check also rules out a division by zero when there are no items.
    if (index < 0 || index >= count) {
        return {};
    }
    const QRectF b = bounds();
    // With 4 items, a bar 320 points wide has slots of 80, and item 2 starts at 160. The slot
    // height is fixed, so a taller bar has a strip below the slots that belongs to no tab.
    const qreal width = b.width() / count;
    return QRectF(b.left() + index * width, b.top(), width, kHeight);
}

int TabBar::indexAt(const QPointF& point) const {
    const int count = static_cast<int>(items().size());
    for (int i = 0; i < count; ++i) {
        // QRectF counts its edges as inside, so a point on the line between two slots goes to the
        // left one.
        if (itemRect(i).contains(point)) {
            return i;
        }
    }
    return -1;
}

QRectF TabBar::badgeRect(int index) const {
    const auto list = items();
    if (index < 0 || index >= static_cast<int>(list.size()) ||
        list[index]->badgeValue().isEmpty()) {
        return {};
    }
    const QFontMetricsF metrics(systemFont(kBadgeFontSize));
    // The text gets 10 points of padding, but the badge is never narrower than it is high: text 7
    // points wide would give 17 and is raised to 18, a circle.
    const qreal width =
        std::max(kBadgeHeight, metrics.horizontalAdvance(list[index]->badgeValue()) + 10);
    const QRectF slot = itemRect(index);
    // The badge overlaps the image's upper right corner, starting 8 points before its right edge
    // and 2 above its top. A slot from 0 to 80 puts it at 40 + 15 - 8 = 47.
    return QRectF(slot.center().x() + kImageSide / 2 - 8, kImageTop - 2, width, kBadgeHeight);
}

void TabBar::touchesBegan(const TouchSet& touches, Event*) {
    Touch* touch = anyTouch(touches);
    pressed_ = touch ? indexAt(touch->locationInView(this)) : -1;
}

void TabBar::touchesEnded(const TouchSet& touches, Event*) {
    Touch* touch = anyTouch(touches);
    const int index = touch ? indexAt(touch->locationInView(this)) : -1;
    const auto list = items();
    // The finger must lift on the slot where it went down. The index is tested first because -1
    // must not reach the list. A tap on the tab already selected is reported too.
    if (index >= 0 && index == pressed_ && list[index]->isEnabled() && handler_) {
        handler_(index);
    }
    pressed_ = -1;
}

void TabBar::setBackgroundImage(const Image& image) {
    backgroundImage_ = image;
    setNeedsDisplay();
}

void TabBar::setSelectedImageTintColor(const QColor& color) {
    selectedImageTint_ = color;
    setNeedsDisplay();
}

void TabBar::draw(QPainter& painter, const QRectF&) {
    const QRectF b = bounds();
    if (backgroundImage_.isNull()) {
        painter.fillRect(b, barTintColor_.isValid() ? barTintColor_ : kDefaultBarColor);
    } else {
        backgroundImage_.draw(painter, b);
    }
    // One device pixel in points, 0.5 at scale 2, for the thinnest line the screen can show.
    const qreal pixel = 1 / Screen::mainScreen().scale();
    painter.fillRect(QRectF(b.left(), b.top(), b.width(), pixel), kHairlineColor);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const auto list = items();
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        TabBarItem* item = list[i];
        const bool selected = item == selected_;
        QColor color = selected ? tintColor() : unselectedTint_;
        if (selected && item->selectedTitleColor().isValid()) {
            color = item->selectedTitleColor();
        }
        // Title and image are coloured apart: an item's selected title colour affects just its
        // title, and the bar's selected image tint just the image.
        QColor imageColor =
            selected && selectedImageTint_.isValid() ? selectedImageTint_ : tintColor();
        if (!selected) {
            imageColor = unselectedTint_;
        }
        // Comes after the colours are chosen, so that it dims whichever was picked. It replaces
        // the colour's alpha rather than scaling it.
        if (!item->isEnabled()) {
            color.setAlphaF(0.4);
            imageColor.setAlphaF(0.4);
        }
        const QRectF slot = itemRect(i);
        const Image image = selected ? item->selectedImage() : item->image();
        if (!image.isNull()) {
            const QRectF imageRect(slot.center().x() - kImageSide / 2, slot.top() + kImageTop,
                                   kImageSide, kImageSide);
            // Tab images are templates unless made to keep their own colours.
            const Image shown = image.renderingMode() == Image::RenderingMode::AlwaysOriginal
                                    ? image
                                    : image.withRenderingMode(Image::RenderingMode::AlwaysTemplate);
            shown.draw(painter, imageRect, 1, imageColor);
        }
        painter.setPen(color);
        painter.setFont(systemFont(kTitleFontSize));
        const QRectF titleRect(slot.left(), slot.top(), slot.width(),
                               slot.height() - kTitleBaselineFromBottom);
        painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignBottom, item->title());
        const QRectF badge = badgeRect(i);
        // An item without badge text gives an empty rectangle and is skipped. The badge is drawn
        // after the image so that it lies on top.
        if (!badge.isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kBadgeColor);
            painter.drawRoundedRect(badge, kBadgeHeight / 2, kBadgeHeight / 2);
            painter.setPen(QColor(255, 255, 255));
            painter.setFont(systemFont(kBadgeFontSize));
            painter.drawText(badge, Qt::AlignCenter, item->badgeValue());
        }
    }
}

} // namespace platform
