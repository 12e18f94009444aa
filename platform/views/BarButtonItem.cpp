/*
 * Holds what a bar needs to show one item, and announces changes through changed(). The setters
 * here emit even when the new value equals the old one, so a slot that calls one of them back
 * without a check of its own would recurse. trigger() passes the item itself to the action, and
 * does nothing while the item is disabled or has no action.
 */
#include "platform/views/BarButtonItem.h"

#include "platform/views/View.h"

namespace platform {

BarButtonItem::BarButtonItem(QObject* parent)
    : QObject(parent) {}

BarButtonItem::BarButtonItem(const QString& title, Style style, Action action, QObject* parent)
    : QObject(parent)
    , title_(title)
    , style_(style)
    , action_(std::move(action)) {}

BarButtonItem::BarButtonItem(const Image& image, Style style, Action action, QObject* parent)
    : QObject(parent)
    , image_(image)
    , style_(style)
    , action_(std::move(action)) {}

BarButtonItem::BarButtonItem(View* customView, QObject* parent)
    : QObject(parent) {
    setCustomView(customView);
}

BarButtonItem::BarButtonItem(SystemItem item, Action action, QObject* parent)
    : QObject(parent)
    , style_(item == SystemItem::Done ? Style::Done : Style::Plain)
    , systemItem_(item)
    , action_(std::move(action)) {}

BarButtonItem* BarButtonItem::fixedSpace(qreal width, QObject* parent) {
    auto* item = new BarButtonItem(SystemItem::FixedSpace, {}, parent);
    item->width_ = width;
    return item;
}

void BarButtonItem::setTitle(const QString& title) {
    title_ = title;
    Q_EMIT changed();
}

void BarButtonItem::setImage(const Image& image) {
    image_ = image;
    Q_EMIT changed();
}

void BarButtonItem::setCustomView(View* view) {
    // The old view is deleted only while this item is its parent: one that has moved to another
    // parent is left alone, and setting the same view again keeps it. deleteLater() waits for the
    // event loop, so code still running in the old view can finish.
    if (customView_ && customView_->parent() == this && customView_ != view) {
        customView_->deleteLater();
    }
    customView_ = view;
    if (view && !view->parent()) {
        view->setParent(this);
    }
    Q_EMIT changed();
}

void BarButtonItem::setStyle(Style style) {
    style_ = style;
    Q_EMIT changed();
}

void BarButtonItem::setWidth(qreal width) {
    width_ = width;
    Q_EMIT changed();
}

void BarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    Q_EMIT changed();
}

void BarButtonItem::setTintColor(const QColor& color) {
    tintColor_ = color;
    Q_EMIT changed();
}

void BarButtonItem::trigger() {
    if (enabled_ && action_) {
        // The action may replace the item's action; keep this one alive while it runs.
        const Action action = action_;
        action(this);
    }
}

} // namespace platform
