/*
 * Holds what a navigation bar shows for one controller and emits changed() when a part is set, so
 * a listener needs just one signal. Bar button items pass through take(), which adopts those
 * without a parent and forwards their own changed() as this object's. Views and items are kept as
 * QPointer, since something else may own and delete them.
 */
#include "platform/views/NavigationItem.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/View.h"

namespace platform {

namespace {

// Drops items deleted since they were set, so the list can be shorter than the one passed in.
std::vector<BarButtonItem*> alive(const std::vector<QPointer<BarButtonItem>>& items) {
    std::vector<BarButtonItem*> list;
    for (const auto& item : items) {
        if (item) {
            list.push_back(item);
        }
    }
    return list;
}

} // namespace

NavigationItem::NavigationItem(const QString& title, QObject* parent)
    : QObject(parent)
    , title_(title) {}

void NavigationItem::setTitle(const QString& title) {
    // Setting the same title again emits nothing; the other setters emit even when the value stays
    // the same.
    if (title != title_) {
        title_ = title;
        Q_EMIT changed();
    }
}

void NavigationItem::setTitleView(View* view) {
    // A view that already has a parent keeps it, and its owner decides how long it lives.
    if (view && !view->parent()) {
        view->setParent(this);
    }
    titleView_ = view;
    Q_EMIT changed();
}

void NavigationItem::setPrompt(const QString& prompt) {
    prompt_ = prompt;
    Q_EMIT changed();
}

void NavigationItem::setBackBarButtonItem(BarButtonItem* item) {
    // A null item is fine here: take() skips it, and the back item is cleared.
    take({item});
    backItem_ = item;
    Q_EMIT changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    hidesBackButton_ = hides;
    Q_EMIT changed();
}

void NavigationItem::setLeftItemsSupplementBackButton(bool supplement) {
    leftItemsSupplementBackButton_ = supplement;
    Q_EMIT changed();
}

std::vector<BarButtonItem*> NavigationItem::leftBarButtonItems() const {
    return alive(left_);
}

void NavigationItem::setLeftBarButtonItems(const std::vector<BarButtonItem*>& items) {
    take(items);
    left_.assign(items.begin(), items.end());
    Q_EMIT changed();
}

BarButtonItem* NavigationItem::leftBarButtonItem() const {
    // The first item still alive: if the first of two has been deleted, this returns the second.
    const auto items = leftBarButtonItems();
    return items.empty() ? nullptr : items.front();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem* item) {
    // Null becomes an empty list, which clears this side, rather than a list holding a null.
    setLeftBarButtonItems(item ? std::vector<BarButtonItem*>{item} : std::vector<BarButtonItem*>{});
}

std::vector<BarButtonItem*> NavigationItem::rightBarButtonItems() const {
    return alive(right_);
}

void NavigationItem::setRightBarButtonItems(const std::vector<BarButtonItem*>& items) {
    take(items);
    right_.assign(items.begin(), items.end());
    Q_EMIT changed();
}

BarButtonItem* NavigationItem::rightBarButtonItem() const {
    const auto items = rightBarButtonItems();
    return items.empty() ? nullptr : items.front();
}

void NavigationItem::setRightBarButtonItem(BarButtonItem* item) {
    setRightBarButtonItems(item ? std::vector<BarButtonItem*>{item}
                                : std::vector<BarButtonItem*>{});
}

// Adopted items are deleted together with this object, as QObject children are.
void NavigationItem::take(const std::vector<BarButtonItem*>& items) {
    for (BarButtonItem* item : items) {
        if (item && !item->parent()) {
            item->setParent(this);
        }
        if (item) {
            // Unique, so an item set twice, or used on both sides, still leads to one changed()
            // for one change of its own.
            connect(item, &BarButtonItem::changed, this, &NavigationItem::changed,
                    Qt::UniqueConnection);
        }
    }
}

} // namespace platform
