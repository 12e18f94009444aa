#pragma once
// A sub-category tile of the category browser: the middle band of its picture on the left,
// its name (two lines at most) and its number of books on the right, and four edge lines,
// of which the right and bottom ones lie on the neighbours' edges.

#include "src/store/BSBasicCell.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

class ClassificationCell : public BSBasicCell {
    Q_OBJECT

public:
    static constexpr char kReuseIdentifier[] = "classificationCell_identifier";
    // The share of the picture's width hidden on each side.
    static constexpr double kPictureCropRate = 0.17;

    explicit ClassificationCell(const QRectF& frame = QRectF());
    ~ClassificationCell() override;

    // The tile size on this screen for a grid beside a menu `menuWidth` wide.
    static QSizeF tileSize(double menuWidth);

    platform::ImageView* bookImageView() const { return bookImageView_; }
    platform::Label* classificationNameLable() const { return classificationNameLable_; }
    platform::Label* bookCountLable() const { return bookCountLable_; }
    platform::View* footLineView() const { return footLineView_; }
    platform::View* rightLineView() const { return rightLineView_; }
    platform::View* leftineView() const { return leftineView_; }
    platform::View* topLineView() const { return topLineView_; }

    // The name, the count in decimal, and the picture of `imageUrl` (none when empty).
    void setClassificationName(const QString& name, qint64 bookCount, const QString& imageUrl);

    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::ImageView> bookImageView_;
    QPointer<platform::Label> classificationNameLable_;
    QPointer<platform::Label> bookCountLable_;
    QPointer<platform::View> footLineView_;
    QPointer<platform::View> rightLineView_;
    QPointer<platform::View> leftineView_;
    QPointer<platform::View> topLineView_;
};
