#pragma once
// One entry of the category legend: a mark tinted in the category's colour, the book count and
// the category's name.

#include "platform/views/CollectionViewCell.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

class ExperienceCollectionCell : public platform::CollectionViewCell {
    Q_OBJECT

public:
    static constexpr char kReuseIdentifier[] = "ExperienceCollectionCell";
    static constexpr char kLegendImage[] = "Icon_DataViz_PieLegend";
    static constexpr char kDefaultTitle[] = "其他";

    static QSizeF itemSize() { return QSizeF(96, 52); }

    explicit ExperienceCollectionCell(const QRectF& frame);

    platform::ImageView* imageV() const { return imageV_; }
    platform::Label* numberLb() const { return numberLb_; }
    platform::Label* titleLb() const { return titleLb_; }

    void updateViewWithTitle(const QString& title, qint64 count, const QColor& color);

private:
    QPointer<platform::ImageView> imageV_;
    QPointer<platform::Label> numberLb_;
    QPointer<platform::Label> titleLb_;
};
