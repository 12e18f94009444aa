#pragma once
// Blurs pictures: repeated box blurs of a radius (three passes come close to a Gaussian), then a
// tint colour laid over the result, as frosted panels and blurred backdrops need. The work can
// run off the main thread, with the answer delivered back on it.

#include "platform/views/Image.h"

#include <QtCore/QObject>
#include <QtGui/QColor>

#include <functional>

namespace platform {

class ImageBlur {
public:
    struct Options {
        // In points; the picture's scale turns it into pixels. 0 leaves the picture sharp.
        qreal radius = 10;
        // Box-blur passes, at least 1.
        int iterations = 3;
        // Laid over the blurred picture with its own alpha; invalid for none.
        QColor tintColor;
    };
    using Completion = std::function<void(const Image& blurred)>;

    // The blurred picture, at the same size and scale; a null image stays null.
    static Image blurred(const Image& image, const Options& options);
    // Blurs on a background queue and calls `completion` on the main thread. A `context` that is
    // destroyed first cancels the call.
    static void blurAsync(const Image& image, const Options& options, Completion completion,
                          QObject* context = nullptr);
};

} // namespace platform
