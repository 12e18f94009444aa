#pragma once
// The store's cell classes by name: for each, the four class answers of BSBasicCell (item size,
// item size for a display hint, section insets, spacing between items) and a maker. A page picks
// a class name per item, asks the table for that class's sizes before any cell exists, and lets
// the collection make and reuse the cells under the same name. The table is built once from
// the list of store cells and the enterprise home's; a name it does not know answers as
// BSBasicCell does.

#include "src/store/BSBasicCell.h"

#include "platform/core/EdgeInsets.h"
#include "platform/views/IndexPath.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <vector>

namespace platform {
class CollectionView;
}

class BSCellClassTable {
public:
    struct CellClass {
        QString name;
        QSizeF (*itemSizeInsize)(const QSizeF& size) = nullptr;
        QSizeF (*itemSizeInsizeWithShowInfo)(const QString& showInfo) = nullptr;
        platform::EdgeInsets (*edgeInsets)() = nullptr;
        double (*minimumInteritemSpacing)() = nullptr;
        BSBasicCell* (*make)() = nullptr;
    };

    // The entry of cell class T, named after the class; T's statics answer, or the nearest
    // base's where T does not declare its own.
    template <class T>
    static CellClass classOf() {
        return CellClass{QString::fromLatin1(T::staticMetaObject.className()),
                         &T::itemSizeInsize,
                         &T::itemSizeInsizeWithShowInfo,
                         &T::edgeInsets,
                         &T::minimumInteritemSpacing,
                         []() -> BSBasicCell* { return new T(QRectF()); }};
    }

    // The table of every store cell class.
    static const BSCellClassTable& shared();

    // A table of these classes; a later entry of the same name replaces an earlier one.
    explicit BSCellClassTable(const std::vector<CellClass>& classes);

    bool contains(const QString& name) const;
    // The class of that name; BSBasicCell's for a name the table does not hold.
    const CellClass& cellClass(const QString& name) const;
    QStringList names() const;

    QSizeF itemSizeInsize(const QString& name, const QSizeF& size) const;
    QSizeF itemSizeInsizeWithShowInfo(const QString& name, const QString& showInfo) const;
    platform::EdgeInsets edgeInsets(const QString& name) const;
    double minimumInteritemSpacing(const QString& name) const;

    // Registers every class with the collection, its name as the reuse identifier.
    void registerCells(platform::CollectionView& collectionView) const;
    // A cell of the named class for the item (BSBasicCell's for an unknown name); nullptr only
    // when the class was not registered with the collection.
    BSBasicCell* dequeueCell(platform::CollectionView& collectionView, const QString& name,
                             const platform::IndexPath& indexPath) const;

private:
    std::map<QString, CellClass> classes_;
    CellClass basic_;
};
