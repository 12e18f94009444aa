#pragma once
// Pictures by URL on image views and buttons: the placeholder shows at once, the loaded picture
// replaces it on the main thread, and giving the view another URL (a reused cell) cancels the
// load it had. A load that fails leaves the placeholder. The load's state lives in a small
// object attached to the view, so it ends with the view.

#include "platform/components/ImageLoader.h"
#include "platform/views/Control.h"
#include "platform/views/Image.h"

#include <QtCore/QUrl>

namespace platform {

class Button;
class ImageView;

namespace webimage {

// Runs on the main thread after the picture is set (or the load failed); not after a cancel.
using Completion = std::function<void(const ImageLoadResult&)>;

// With ImageLoadOption::FitToView the picture comes as the view shows it now (ImageFit), so
// the view draws it pixel for pixel; the view's image is then that copy.
void setImageWithURL(ImageView& view, const QUrl& url, const Image& placeholder = Image(),
                     ImageLoadOptions options = 0, Completion completion = {});
// The picture of `state` on the button.
void setImageWithURL(Button& button, const QUrl& url, const Image& placeholder = Image(),
                     ImageLoadOptions options = 0, Completion completion = {},
                     unsigned state = Control::StateNormal);
void setBackgroundImageWithURL(Button& button, const QUrl& url, const Image& placeholder = Image(),
                               ImageLoadOptions options = 0, Completion completion = {},
                               unsigned state = Control::StateNormal);

void cancelCurrentImageLoad(ImageView& view);
void cancelCurrentImageLoad(Button& button, unsigned state = Control::StateNormal);
// The URL last given to the view (empty when none).
QUrl imageURL(const ImageView& view);
QUrl imageURL(const Button& button, unsigned state = Control::StateNormal);

} // namespace webimage
} // namespace platform
