/*
 * Wraps each category in an image tag item and leaves display and tapping to the base grid. The
 * items are rebuilt only when the categories change, while the tap handler is replaced at every
 * call.
 */
#include "src/enterprise/store/ToB_LGridCell.h"

#include "src/enterprise/ToB_LCatalog.h"
#include "src/store/StoreMetrics.h"
#include "src/util/QEBConstants.h"

namespace {

using CatalogTag = QEBImageTagItem<ToB_LCatalog>;

} // namespace

ToB_LGridCell::ToB_LGridCell(const QRectF& frame)
    : QEBImageTagGridCell(frame) {}

ToB_LGridCell::~ToB_LGridCell() = default;

QSizeF ToB_LGridCell::itemSizeInsize(const QSizeF& size) {
    return QSizeF(size.width(), storemetrics::byIdiom(176, 100));
}

// Zero in both directions whatever text is passed; the real size comes from the overload taking a
// size.
QSizeF ToB_LGridCell::itemSizeInsizeWithShowInfo(const QString&) {
    return QSizeF(0, 0);
}

platform::EdgeInsets ToB_LGridCell::edgeInsets() {
    return platform::EdgeInsets();
}

double ToB_LGridCell::minimumInteritemSpacing() {
    return 0;
}

void ToB_LGridCell::setItems(const Catalogs& catalogs, DidSelectCatalogAction action) {
    // The categories show as image tags; a tapped tag hands its category back.
    Items items = QEBImageTagGridCell::items();
    // The count is compared as well because the base holds its own items: if they no longer match
    // the remembered categories in number, they are rebuilt although the categories are equal.
    if (catalogs != catalogs_ || items.size() != catalogs.size()) {
        catalogs_ = catalogs;
        items.clear();
        for (const auto& catalog : catalogs_) {
            items.append(std::make_shared<const CatalogTag>(catalog));
        }
    }
    DidSelectItemAction tap;
    if (action) {
        // The action is copied into the handler, which outlives this call. With no action the
        // handler stays empty.
        tap = [action](const QEBImageTagHorizontalListView::Item& item) {
            // An item of another kind gives null in the cast, and its tap is ignored.
            if (const auto* tag = dynamic_cast<const CatalogTag*>(item.get())) {
                action(tag->model());
            }
        };
    }
    QEBImageTagGridCell::setItems(items, tap);
}
