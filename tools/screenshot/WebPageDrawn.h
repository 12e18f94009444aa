#pragma once
// Waiting for the web engine to draw: a page laid out and measured may still show blank in its
// view until the engine's first frame of it arrives, so an entry waits for that frame before
// the picture is taken.

#include "platform/components/WebView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtGui/QColor>
#include <QtGui/QImage>

namespace screenshot {

// Whether the engine has drawn text of the page: a dark, opaque pixel in its frame.
inline bool hasDrawnText(const platform::WebView& web) {
    const QImage frame = web.pageSnapshot();
    for (int y = 0; y < frame.height(); y += 2) {
        for (int x = 0; x < frame.width(); x += 2) {
            const QColor pixel = frame.pixelColor(x, y);
            if (pixel.alpha() == 255 && pixel.red() < 128) {
                return true;
            }
        }
    }
    return false;
}

// Until the engine has drawn text of the page in the window, or `timeoutMs` of real time.
inline void waitUntilTextDrawn(const platform::WebView* web, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (web && !hasDrawnText(*web) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
}

} // namespace screenshot
