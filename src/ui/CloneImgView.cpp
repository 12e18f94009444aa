/*
 * Copies an image view's look property by property into a new view that the caller owns; the
 * source's subviews and its place in a view tree are not carried over.
 */
#include "ui/CloneImgView.h"

#include "platform/views/ImageView.h"

std::unique_ptr<platform::ImageView> CloneImgView::cloneImgView(const platform::ImageView& source) {
    auto copy = std::make_unique<platform::ImageView>(source.frame());
    copy->setImage(source.image());
    copy->setContentMode(source.contentMode());
    copy->setBackgroundColor(source.backgroundColor());
    copy->setCornerRadius(source.cornerRadius());
    copy->setBorderColor(source.borderColor());
    copy->setBorderWidth(source.borderWidth());
    copy->setClipsToBounds(source.clipsToBounds());
    return copy;
}
