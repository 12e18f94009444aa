#pragma once
// A copy of an image view's look in a new image view (the note-author list flies a copy of a
// row's avatar along a path).

#include <memory>

namespace platform {
class ImageView;
}

class CloneImgView {
public:
    // Frame, image, content mode, background, corner radius, border colour and width, clipping.
    static std::unique_ptr<platform::ImageView> cloneImgView(const platform::ImageView& source);
};
