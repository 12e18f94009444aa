#pragma once
// Pictures of views: a view and its subtree as shown now, at a scale, whole or a part; and a
// new view showing such a picture (for transitions and drag images).

#include "platform/views/Image.h"

#include <QtCore/QRectF>

#include <memory>

namespace platform {

class View;

class Snapshot {
public:
    // The whole view at `scale` pixels per point (0: the device profile's scale).
    static Image image(View& view, qreal scale = 0);
    // The part `rect` (the view's bounds coordinates) of the view.
    static Image image(View& view, const QRectF& rect, qreal scale);
    // A view of the view's size showing its picture now; nobody holds it yet.
    static std::unique_ptr<View> view(View& view);
};

} // namespace platform
