/*
 * Lends the thread's kept buffers out as images: the constructor takes the first free one, or lets
 * QImage allocate when the size is too large or all are in use, and the destructor frees it again.
 */
#include "platform/views/ScratchImage.h"

#include <array>
#include <vector>

namespace platform {

namespace {

struct Kept {
    std::vector<uchar> bytes;
    bool inUse = false;
};

thread_local std::array<Kept, ScratchImage::kKeptBuffers> kept;

} // namespace

ScratchImage::ScratchImage(const QSize& size) {
    if (size.isEmpty()) {
        return;
    }
    // Widened before multiplying, so that large sizes don't overflow an int.
    const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
    // The limit is reached at 1024 x 1024 pixels of 4 bytes.
    if (bytes <= kMostKeptBytes) {
        for (int i = 0; i < kKeptBuffers; ++i) {
            Kept& buffer = kept[std::size_t(i)];
            if (buffer.inUse) {
                continue;
            }
            if (buffer.bytes.size() < bytes) {
                // Buffers only grow. Resizing may move the memory, which is fine only because no
                // image uses a free buffer.
                buffer.bytes.resize(bytes);
            }
            buffer.inUse = true;
            slot_ = i;
            image_ = QImage(buffer.bytes.data(), size.width(), size.height(), size.width() * 4,
                            QImage::Format_ARGB32_Premultiplied);
            break;
        }
    }
    if (slot_ < 0) {
        image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    image_.fill(Qt::transparent);
}

ScratchImage::~ScratchImage() {
    // The image points into the buffer, so it goes before the buffer is marked free.
    image_ = QImage();
    if (slot_ >= 0) {
        kept[std::size_t(slot_)].inUse = false;
    }
}

} // namespace platform
