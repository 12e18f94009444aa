#pragma once
// The bar of tabs at the bottom of a tab bar controller: one slot per item with its image over
// its title, the selected one in the tint colour, and a red badge when the item has one. A tap
// on an enabled slot calls the selection handler (the controller decides).

#include "platform/views/Image.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

#include <functional>
#include <vector>

namespace platform {

class TabBarItem;

class TabBar : public View {
    Q_OBJECT

public:
    static constexpr qreal kHeight = 49;
    static constexpr qreal kTitleFontSize = 10;
    static constexpr qreal kBadgeFontSize = 13;
    static constexpr qreal kBadgeHeight = 18;

    explicit TabBar(const QRectF& frame = QRectF());

    // Not owned.
    std::vector<TabBarItem*> items() const;
    void setItems(const std::vector<TabBarItem*>& items);
    TabBarItem* selectedItem() const { return selected_; }
    void setSelectedItem(TabBarItem* item);
    // Invalid: the default light grey.
    QColor barTintColor() const { return barTintColor_; }
    void setBarTintColor(const QColor& color);
    QColor unselectedItemTintColor() const { return unselectedTint_; }
    void setUnselectedItemTintColor(const QColor& color);
    // Drawn over the whole bar in place of the bar colour (null: none).
    Image backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const Image& image);
    // The colour of the selected item's image; invalid: the tint colour.
    QColor selectedImageTintColor() const { return selectedImageTint_; }
    void setSelectedImageTintColor(const QColor& color);

    // The slot of item `index`, in bar coordinates.
    QRectF itemRect(int index) const;
    // The slot's index under `point` (bar coordinates), or -1.
    int indexAt(const QPointF& point) const;
    // The badge of item `index`, in bar coordinates; empty without one.
    QRectF badgeRect(int index) const;

    // Called with the index of the tapped slot.
    void setSelectionHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }

    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    std::vector<QPointer<TabBarItem>> items_;
    QPointer<TabBarItem> selected_;
    QColor barTintColor_;
    QColor unselectedTint_ = QColor(146, 146, 146);
    Image backgroundImage_;
    QColor selectedImageTint_;
    int pressed_ = -1;
    std::function<void(int)> handler_;
};

} // namespace platform
