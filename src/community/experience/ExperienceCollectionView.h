#pragma once
// The legend of the category ring: one cell per category, in the ring's colours, three rows
// high.

#include "src/community/experience/ReadCategory.h"

#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/FlowLayoutDelegate.h"
#include "platform/views/View.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

class ExperienceCollectionView : public platform::View,
                                 public platform::CollectionViewDataSource,
                                 public platform::FlowLayoutDelegate {
    Q_OBJECT

public:
    static constexpr qreal kLineSpacing = 16;

    // Three rows of cells with the line spacing between them.
    static qreal viewHeight();
    // The side margin of the reading-experience page and its sections: 32 on the 750 x 1334
    // pixel phone, 48 on the 1242 x 2208 one, else 48 on a tablet and 16 on a phone.
    static qreal sideMargin();

    explicit ExperienceCollectionView(const QRectF& frame);
    ~ExperienceCollectionView() override;

    platform::CollectionView* collectionView() const { return collectionView_; }
    const QList<QColor>& chartColors() const { return chartColors_; }
    const QList<ReadCategory>& categorys() const { return categorys_; }

    void updateViewWithColors(const QList<QColor>& colors, const QList<ReadCategory>& categorys);

    int numberOfItems(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItem(platform::CollectionView* collectionView,
                                              const platform::IndexPath& indexPath) override;
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView* collectionView,
                                                        platform::CollectionViewLayout* layout,
                                                        int section) override;
    std::optional<QSizeF> referenceSizeForHeader(platform::CollectionView* collectionView,
                                                 platform::CollectionViewLayout* layout,
                                                 int section) override;
    std::optional<QSizeF> referenceSizeForFooter(platform::CollectionView* collectionView,
                                                 platform::CollectionViewLayout* layout,
                                                 int section) override;

private:
    QPointer<platform::CollectionView> collectionView_;
    QList<QColor> chartColors_;
    QList<ReadCategory> categorys_;
};
