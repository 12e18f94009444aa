/*
 * Answers layout questions about a cell class from its name alone, through function pointers held
 * in a map. The size, inset, spacing and dequeue calls all go through cellClass(), which falls
 * back on the BSBasicCell entry, so they agree on what an unknown name means. registerCells() has
 * to run on a collection before dequeueCell() is used with it, since the two meet only in the
 * reuse identifier.
 */
#include "src/store/BSCellClassTable.h"

#include "src/enterprise/store/ToB_LBookListStyleCell.h"
#include "src/enterprise/store/ToB_LGridCell.h"
#include "src/enterprise/store/ToB_LHeadLinesCell.h"
#include "src/enterprise/store/ToB_LHorizontalScrollBooksCell.h"
#include "src/enterprise/store/ToB_LModuleTitleCell.h"
#include "src/enterprise/store/ToB_LPadHeadLinesCell.h"
#include "src/enterprise/store/ToB_LPadReadStatisticsCell.h"
#include "src/enterprise/store/ToB_LReadStatisticsCell.h"
#include "src/enterprise/store/ToB_LScrollBannerCell.h"
#include "src/store/BSBasicCell.h"
#include "src/store/BSBookCoverCell.h"
#include "src/store/BSBookCoverWithPricesCell.h"
#include "src/store/BSBookListCell.h"
#include "src/store/BSBookListTitleCell.h"
#include "src/store/BSBookSetTitleCell.h"
#include "src/store/BSBookSetWithImageAndTitleCell.h"
#include "src/store/BSFatTagCell.h"
#include "src/store/BSScrollBannerCell.h"
#include "src/store/BSScrollBookCoverCell.h"
#include "src/store/BSSpecialCollectionCell.h"
#include "src/store/BSTagCell.h"

#include "platform/views/CollectionView.h"

const BSCellClassTable& BSCellClassTable::shared() {
    // Built once, at the first call, even when several threads arrive together; afterwards the
    // table is only read.
    static const BSCellClassTable table({
        classOf<BSBasicCell>(),
        classOf<BSBookSetTitleCell>(),
        classOf<BSBookListTitleCell>(),
        classOf<BSBookSetWithImageAndTitleCell>(),
        classOf<BSBookListCell>(),
        classOf<BSBookCoverCell>(),
        classOf<BSBookCoverWithPricesCell>(),
        classOf<BSScrollBannerCell>(),
        classOf<BSTagCell>(),
        classOf<BSFatTagCell>(),
        classOf<BSScrollBookCoverCell>(),
        classOf<BSSpecialCollectionCell>(),
        // The enterprise home's cells.
        classOf<ToB_LScrollBannerCell>(),
        classOf<ToB_LModuleTitleCell>(),
        classOf<ToB_LHorizontalScrollBooksCell>(),
        classOf<ToB_LBookListStyleCell>(),
        classOf<ToB_LHeadLinesCell>(),
        classOf<ToB_LPadHeadLinesCell>(),
        classOf<ToB_LGridCell>(),
        classOf<ToB_LReadStatisticsCell>(),
        classOf<ToB_LPadReadStatisticsCell>(),
    });
    return table;
}

BSCellClassTable::BSCellClassTable(const std::vector<CellClass>& classes)
    : basic_(classOf<BSBasicCell>()) {
    // Entered before the list, so that the fallback class is registered and found even when the
    // list leaves it out.
    classes_.emplace(basic_.name, basic_);
    for (const CellClass& cellClass : classes) {
        // Unlike emplace, which would keep the first entry of a name, this lets the later one win.
        classes_.insert_or_assign(cellClass.name, cellClass);
    }
}

bool BSCellClassTable::contains(const QString& name) const {
    return classes_.count(name) > 0;
}

const BSCellClassTable::CellClass& BSCellClassTable::cellClass(const QString& name) const {
    const auto found = classes_.find(name);
    // The reference points into this table and is valid only as long as the table lives.
    return found != classes_.end() ? found->second : basic_;
}

QStringList BSCellClassTable::names() const {
    QStringList names;
    // The names come in the map's sorted order, not in the order of the list the table was built
    // from.
    for (const auto& entry : classes_) {
        names << entry.first;
    }
    return names;
}

QSizeF BSCellClassTable::itemSizeInsize(const QString& name, const QSizeF& size) const {
    return cellClass(name).itemSizeInsize(size);
}

QSizeF BSCellClassTable::itemSizeInsizeWithShowInfo(const QString& name,
                                                    const QString& showInfo) const {
    return cellClass(name).itemSizeInsizeWithShowInfo(showInfo);
}

platform::EdgeInsets BSCellClassTable::edgeInsets(const QString& name) const {
    return cellClass(name).edgeInsets();
}

double BSCellClassTable::minimumInteritemSpacing(const QString& name) const {
    return cellClass(name).minimumInteritemSpacing();
}

void BSCellClassTable::registerCells(platform::CollectionView& collectionView) const {
    for (const auto& entry : classes_) {
        collectionView.registerClass(entry.first, entry.second.make);
    }
}

BSBasicCell* BSCellClassTable::dequeueCell(platform::CollectionView& collectionView,
                                           const QString& name,
                                           const platform::IndexPath& indexPath) const {
    // Uses the entry's name, not the one asked for: an unknown "Foo" is dequeued as "BSBasicCell",
    // which is registered, while "Foo" itself never was.
    return qobject_cast<BSBasicCell*>(
        collectionView.dequeueReusableCell(cellClass(name).name, indexPath));
}
