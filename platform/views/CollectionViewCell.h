#pragma once
// One item of a collection: a content view for the item's own views, a background and a
// selected background, and the highlighted and selected states the collection sets from
// touches and selection calls.

#include "platform/views/CollectionReusableView.h"

#include <QtCore/QPointer>

namespace platform {

class CollectionViewCell : public CollectionReusableView {
    Q_OBJECT

public:
    explicit CollectionViewCell(const QRectF& frame = QRectF());
    ~CollectionViewCell() override;

    // Where the item's views go; it covers the cell.
    View* contentView() const { return contentView_; }
    // The cell takes these views; nullptr removes.
    View* backgroundView() const { return backgroundView_; }
    void setBackgroundView(View* view);
    // Shown over the background while selected or highlighted.
    View* selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(View* view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    // The base clears the highlighted and selected looks; subclasses call it.
    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    void updateSelectedBackground();

    QPointer<View> contentView_;
    QPointer<View> backgroundView_;
    QPointer<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

} // namespace platform
