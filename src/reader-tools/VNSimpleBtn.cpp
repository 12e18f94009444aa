/*
 * Keeps one optional, centred picture and recolours it whenever the enabled state or the theme
 * colour changes. Both paths end in the same tinting step, which replaces the shown image and does
 * nothing for a button without one.
 */
#include "reader-tools/VNSimpleBtn.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/views/ImageView.h"
#include "ui/Tint.h"

VNSimpleBtn::VNSimpleBtn(const QRectF& frame, const platform::Image& image)
    : Control(frame) {
    if (!image.isNull()) {
        imgView_ = new platform::ImageView(image);
        // The picture takes no touches itself, so they belong to the control around it.
        imgView_->setUserInteractionEnabled(false);
        addSubview(imgView_);
        imgView_->setCenter(bounds().center());
    }
}

void VNSimpleBtn::layoutSubviews() {
    Control::layoutSubviews();
    if (imgView_) {
        imgView_->setCenter(bounds().center());
    }
}

void VNSimpleBtn::setEnabled(bool enabled) {
    if (enabled == isEnabled()) {
        return;
    }
    Control::setEnabled(enabled);
    // Must follow the base call, since the colour is chosen from the enabled state just stored.
    updateDisabledImg();
}

void VNSimpleBtn::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    setAlpha(highlighted ? kHighlightedAlpha : 1);
}

void VNSimpleBtn::updateDisabledImg() {
    ReaderManager& reader = ReaderManager::sharedManager();
    tintImage(reader.colorWithKey(isEnabled() ? ReaderManager::ReaderColorKeyText
                                              : ReaderManager::ReaderColorKeyDisabled));
}

void VNSimpleBtn::setTintColor(const QColor& color) {
    if (!color.isValid()) {
        return;
    }
    if (isEnabled()) {
        tintImage(color);
    } else {
        // The given colour is dropped while disabled; enabling later takes the text colour from
        // the reader manager instead.
        updateDisabledImg();
    }
}

void VNSimpleBtn::tintImage(const QColor& color) {
    if (!imgView_ || imgView_->image().isNull()) {
        return;
    }
    imgView_->setImage(Tint::imageWithTintColor(imgView_->image(), color));
}
