#pragma once
// A compact segmented control: text buttons of equal width centred in the control, with a
// small dot under the selected title. A user's change of selection sends ValueChanged; a
// selection made in code sends nothing.

#include "platform/views/Button.h"
#include "platform/views/Control.h"
#include "platform/views/ImageView.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <optional>
#include <vector>

class RXCenterSegmentControl : public platform::Control {
    Q_OBJECT

public:
    static constexpr char kIndicatorImageName[] = "Icon_Bar_Dot_Black";
    static constexpr qreal kDotSize = 5;
    static constexpr double kMoveDuration = 0.25;

    explicit RXCenterSegmentControl(const QRectF& frame = QRectF());

    void setItems(const QStringList& items);
    qint64 selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(qint64 index) { setSelectedIndex(index, false); }
    void setSelectedIndex(qint64 index, bool animated);
    QRectF itemsRect() const { return itemsRect_; }
    void setItemsRect(const QRectF& rect);
    std::optional<QFont> titleFont() const { return titleFont_; }
    // Fonts the titles made from now on.
    void setTitleFont(const QFont& font) { titleFont_ = font; }
    const std::vector<platform::Button*>& btnsArr() const { return btnsArr_; }
    void setBtnsArr(const std::vector<platform::Button*>& buttons) { btnsArr_ = buttons; }
    // The control's tint and the dot's.
    void setTintColor(const QColor& color);

    platform::View* contentView() const { return contentView_; }
    platform::ImageView* indicator() const { return indicator_; }

protected:
    void layoutSubviews() override;

private:
    void commonInit();
    void onTapButton(platform::Button* button);
    void updateIndicatorPosition();
    void tintButtons();

    QPointer<platform::View> contentView_;
    QPointer<platform::ImageView> indicator_;
    std::optional<QFont> titleFont_;
    qint64 selectedIndex_ = 0;
    std::vector<platform::Button*> btnsArr_;
    QRectF itemsRect_;
};
