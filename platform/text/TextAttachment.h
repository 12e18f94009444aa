#pragma once
// Base of objects embedded in text (images and other content) that attributed strings carry
// by identity; the layout engine derives its own attachment from it.

namespace platform {

class TextAttachment {
public:
    virtual ~TextAttachment() = default;

protected:
    TextAttachment() = default;
    TextAttachment(const TextAttachment&) = default;
    TextAttachment& operator=(const TextAttachment&) = default;
};

} // namespace platform
