#pragma once
// Where and how a collection shows one element (an item's cell, a supplementary view such as
// a section header, or a decoration): frame, transform, alpha, z order and hidden. Layouts
// answer them; the collection applies them to the element's view. A plain value.

#include "platform/views/IndexPath.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QMatrix4x4>

namespace platform {

class LayoutAttributes {
public:
    enum class Category { Cell, SupplementaryView, DecorationView };

    LayoutAttributes() = default;
    static LayoutAttributes forCell(const IndexPath& indexPath);
    static LayoutAttributes forSupplementaryView(const QString& kind, const IndexPath& indexPath);
    static LayoutAttributes forDecorationView(const QString& kind, const IndexPath& indexPath);

    Category category() const { return category_; }
    // Empty for cells; the kind of a supplementary or decoration view.
    QString elementKind() const { return kind_; }
    IndexPath indexPath() const { return indexPath_; }
    void setIndexPath(const IndexPath& path) { indexPath_ = path; }

    // The frame of the untransformed element; the transform turns it about its centre.
    QRectF frame() const {
        return QRectF(center_ - QPointF(size_.width(), size_.height()) / 2, size_);
    }
    void setFrame(const QRectF& frame);
    QPointF center() const { return center_; }
    void setCenter(const QPointF& center) { center_ = center; }
    QSizeF size() const { return size_; }
    void setSize(const QSizeF& size) { size_ = size; }
    QMatrix4x4 transform3D() const { return transform_; }
    void setTransform3D(const QMatrix4x4& transform) { transform_ = transform; }
    // The affine part of the transform.
    QTransform transform() const;
    void setTransform(const QTransform& transform);
    qreal alpha() const { return alpha_; }
    void setAlpha(qreal alpha) { alpha_ = alpha; }
    int zIndex() const { return zIndex_; }
    void setZIndex(int z) { zIndex_ = z; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    // Cells and supplementary views are told apart by category, kind and path.
    bool sameElement(const LayoutAttributes& other) const {
        return category_ == other.category_ && kind_ == other.kind_ &&
               indexPath_ == other.indexPath_;
    }
    friend bool operator==(const LayoutAttributes& a, const LayoutAttributes& b);

private:
    Category category_ = Category::Cell;
    QString kind_;
    IndexPath indexPath_;
    QPointF center_;
    QSizeF size_;
    QMatrix4x4 transform_;
    qreal alpha_ = 1;
    int zIndex_ = 0;
    bool hidden_ = false;
};

} // namespace platform
