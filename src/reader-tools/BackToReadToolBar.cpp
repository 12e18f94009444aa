/*
 * Lays out bar items by hand: those before the first flexible space run from the left edge, those
 * after it from the right. setItems becomes the parent of the items, puts their custom views on
 * the bar and asks for a layout pass, in which layoutSubviews places the views. The items are held
 * by weak pointers, so one destroyed elsewhere drops out of the next layout.
 */
#include "reader-tools/BackToReadToolBar.h"

#include "platform/core/EdgeInsets.h"

#include <algorithm>

using platform::BarButtonItem;
using platform::View;

BackToReadToolBar::BackToReadToolBar(const QRectF& frame)
    : ImageView(frame) {
    setUserInteractionEnabled(true);
    setImage(platform::Image::named(QString::fromLatin1(kBackgroundImage)));
}

void BackToReadToolBar::setBGImage(const platform::Image& image) {
    setImage(image.resizableImage(platform::EdgeInsets(kCapTop, kCapLeft, kCapBottom, kCapRight),
                                  platform::Image::ResizingMode::Stretch));
}

std::vector<BarButtonItem*> BackToReadToolBar::items() const {
    std::vector<BarButtonItem*> shown;
    for (const QPointer<BarButtonItem>& item : items_) {
        if (item) {
            shown.push_back(item);
        }
    }
    return shown;
}

void BackToReadToolBar::setItems(const std::vector<BarButtonItem*>& items) {
    // Taken first: a new item may hold the custom view of an old one.
    for (BarButtonItem* item : items) {
        item->setParent(this);
        if (View* view = item->customView()) {
            addSubview(view);
            item->setView(view);
        }
    }
    for (const QPointer<BarButtonItem>& old : items_) {
        if (old && std::find(items.begin(), items.end(), old.data()) == items.end()) {
            if (View* view = old->customView(); view && view->superview() == this) {
                // The same button can come back wrapped in a new item, as when a screen builds its
                // items again. Removing the view then would take the new item's button off the
                // bar.
                const bool reused = std::any_of(items.begin(), items.end(), [view](auto* item) {
                    return item->customView() == view;
                });
                if (!reused) {
                    view->removeFromSuperview();
                }
            }
            old->deleteLater();
        }
    }
    items_.assign(items.begin(), items.end());
    setNeedsLayout();
}

void BackToReadToolBar::layoutSubviews() {
    ImageView::layoutSubviews();
    const std::vector<BarButtonItem*> shown = items();
    const auto flexible = std::find_if(shown.begin(), shown.end(), [](BarButtonItem* item) {
        return item->systemItem() == BarButtonItem::SystemItem::FlexibleSpace;
    });
    const qreal height = bounds().height();
    auto place = [height](BarButtonItem* item, qreal x) {
        if (View* view = item->customView()) {
            const QSizeF size = view->frame().size();
            view->setFrame(QRectF(x, (height - size.height()) / 2, size.width(), size.height()));
        }
    };
    auto widthOf = [](BarButtonItem* item) {
        if (View* view = item->customView()) {
            return view->frame().width();
        }
        return item->systemItem() == BarButtonItem::SystemItem::FixedSpace ? item->width() : 0.0;
    };
    qreal x = kMargin;
    for (auto it = shown.begin(); it != flexible; ++it) {
        place(*it, x);
        x += widthOf(*it) + kMargin;
    }
    // Without a flexible space the first loop has placed everything, and flexible + 1 below would
    // run past the end.
    if (flexible == shown.end()) {
        return;
    }
    qreal right = bounds().width() - kMargin;
    // Goes backwards from the last item. On a bar 320 wide with one button 50 wide after the
    // space, right drops from 312 to 262, where the button is placed.
    for (auto it = shown.end(); it != flexible + 1;) {
        --it;
        right -= widthOf(*it);
        place(*it, right);
        right -= kMargin;
    }
}
