#pragma once
// A transparent image to draw a passing layer in (a view's effect, a translucent run of text),
// on memory the thread keeps for its next layers. Fresh memory costs a page fault a page the
// first time it is written, which for a layer drawn in every frame costs more than the drawing.
// The image is valid while the object lives; layers inside layers each get their own memory.

#include <QtCore/QSize>
#include <QtGui/QImage>

#include <cstddef>

namespace platform {

class ScratchImage {
public:
    // Premultiplied ARGB, cleared to transparent.
    explicit ScratchImage(const QSize& size);
    ~ScratchImage();
    ScratchImage(const ScratchImage&) = delete;
    ScratchImage& operator=(const ScratchImage&) = delete;

    QImage& image() { return image_; }

    // Buffers up to this many bytes are kept, a few per thread.
    static constexpr std::size_t kMostKeptBytes = 4 * 1024 * 1024;
    static constexpr int kKeptBuffers = 3;

private:
    int slot_ = -1; // the thread's buffer in use, or -1 for memory of its own
    QImage image_;
};

} // namespace platform
