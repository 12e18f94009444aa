#pragma once
// The bottom bar of a reader side panel on a phone: it carries the close and edit buttons that
// the panel's segment screens share, as bar items laid out from both ends (a flexible space
// pushes what follows it to the right edge), over a stretched background picture.

#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"

#include <QtCore/QPointer>

#include <vector>

class BackToReadToolBar : public platform::ImageView {
    Q_OBJECT

public:
    static constexpr qreal kHeight = 44;
    static constexpr char kBackgroundImage[] = "BG_Bar_Bottom";
    // The stretched background keeps these caps.
    static constexpr qreal kCapTop = 5;
    static constexpr qreal kCapLeft = 10;
    static constexpr qreal kCapBottom = 5;
    static constexpr qreal kCapRight = 10;
    // Room between the bar's ends and its outer items, and between neighbouring items.
    static constexpr qreal kMargin = 8;

    explicit BackToReadToolBar(const QRectF& frame = QRectF());

    // The picture made stretchable with the bar's caps, as the background.
    void setBGImage(const platform::Image& image);

    // The close and edit buttons of the panel, made by whichever segment screen asked first.
    platform::Button* backBtn() const { return backBtn_; }
    void setBackBtn(platform::Button* button) { backBtn_ = button; }
    platform::Button* editBtn() const { return editBtn_; }
    void setEditBtn(platform::Button* button) { editBtn_ = button; }

    // The items shown, left to right; the bar takes them (and drops the items it had).
    std::vector<platform::BarButtonItem*> items() const;
    void setItems(const std::vector<platform::BarButtonItem*>& items);

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::Button> backBtn_;
    QPointer<platform::Button> editBtn_;
    std::vector<QPointer<platform::BarButtonItem>> items_;
};
