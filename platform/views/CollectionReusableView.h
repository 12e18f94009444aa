#pragma once
// A view a collection places from layout attributes and reuses by identifier: the base of
// cells and of supplementary views such as section headers and footers.

#include "platform/views/LayoutAttributes.h"
#include "platform/views/View.h"

#include <QtCore/QString>

namespace platform {

class CollectionReusableView : public View {
    Q_OBJECT

public:
    explicit CollectionReusableView(const QRectF& frame = QRectF());
    ~CollectionReusableView() override;

    // Set when the collection first hands the view out (by dequeueing it).
    QString reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(const QString& identifier) { reuseIdentifier_ = identifier; }

    // Called when a kept view is handed out again; subclasses clear what they showed.
    virtual void prepareForReuse();
    // After the collection applied frame, transform, alpha, z and hidden from the attributes;
    // layouts with attributes of their own read them here.
    virtual void applyLayoutAttributes(const LayoutAttributes& attributes);
    // The attributes applied last.
    const LayoutAttributes& layoutAttributes() const { return attributes_; }

private:
    friend class CollectionView;
    QString reuseIdentifier_;
    LayoutAttributes attributes_;
};

} // namespace platform
