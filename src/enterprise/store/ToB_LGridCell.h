#pragma once
// The enterprise home's categories: the organisation's categories as image tags; a tap hands
// back the category.

#include "src/enterprise/store/QEBImageTagGridCell.h"

#include <QtCore/QList>

#include <functional>
#include <memory>

class ToB_LCatalog;

class ToB_LGridCell : public QEBImageTagGridCell {
    Q_OBJECT

public:
    using Catalogs = QList<std::shared_ptr<ToB_LCatalog>>;
    using DidSelectCatalogAction = std::function<void(const std::shared_ptr<ToB_LCatalog>&)>;

    explicit ToB_LGridCell(const QRectF& frame = QRectF());
    ~ToB_LGridCell() override;

    // (w, 176) on a phone, (w, 100) on a tablet.
    static QSizeF itemSizeInsize(const QSizeF& size);
    static QSizeF itemSizeInsizeWithShowInfo(const QString& showInfo);
    static platform::EdgeInsets edgeInsets();
    static double minimumInteritemSpacing();

    const Catalogs& catalogs() const { return catalogs_; }
    // The same list (element by element) rebuilds nothing; the block is taken in every case.
    void setItems(const Catalogs& catalogs, DidSelectCatalogAction action);

private:
    Catalogs catalogs_;
};
