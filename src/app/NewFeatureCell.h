#pragma once
// One new-feature page: a full-page picture, and on the last page a transparent start button
// over the picture's own call to action that leads into the app.

#include "platform/views/Button.h"
#include "platform/views/CollectionViewCell.h"
#include "platform/views/ImageView.h"
#include "platform/views/IndexPath.h"

#include <QtCore/QPointer>

class NewFeatureCell : public platform::CollectionViewCell {
    Q_OBJECT

public:
    // The start button: this share of the cell's width, 160 high, centred at 83 % of the height.
    static constexpr qreal kStartWidthShare = 0.667;
    static constexpr qreal kStartHeight = 160;
    static constexpr qreal kStartCenterYShare = 0.83;

    explicit NewFeatureCell(const QRectF& frame = QRectF());
    ~NewFeatureCell() override;

    platform::Image image() const;
    void setImage(const platform::Image& image);
    // Shows the start button only on the last of `itemCount` pages.
    void setIndexPath(const platform::IndexPath& indexPath, int itemCount);
    // Leaves the pages for the app's root.
    void startZORovo();

    platform::ImageView* imageView();
    platform::Button* startButton();

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::ImageView> imageView_;
    QPointer<platform::Button> startButton_;
};
