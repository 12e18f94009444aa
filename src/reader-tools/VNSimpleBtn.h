#pragma once
// An image button of the reader's chrome: its picture is re-tinted for the enabled (text
// colour) and disabled (inactive colour) states, and the button dims while pressed. A theme
// binding recolours it through setTintColor.

#include "platform/views/Control.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

class VNSimpleBtn : public platform::Control {
    Q_OBJECT

public:
    static constexpr qreal kHighlightedAlpha = 0.25;

    // With a picture, an image view of it centred in the bounds; without, no image view.
    explicit VNSimpleBtn(const QRectF& frame = QRectF(),
                         const platform::Image& image = platform::Image());

    platform::ImageView* imgView() const { return imgView_; }

    // Re-tints the picture only when the state really changes.
    void setEnabled(bool enabled) override;
    void setHighlighted(bool highlighted) override;
    // Tints the picture in `color` while enabled, in the inactive colour while disabled; an
    // invalid colour is ignored. The view's own tint is left as it is.
    virtual void setTintColor(const QColor& color);
    // The picture tinted in the text colour (enabled) or the inactive colour (disabled).
    void updateDisabledImg();

protected:
    void layoutSubviews() override;
    bool blocksAncestorTap() const override { return true; }
    // Shows a copy of the picture shown now tinted in `color`.
    void tintImage(const QColor& color);

private:
    QPointer<platform::ImageView> imgView_;
};
