#pragma once
// Draws a view's subtree into any painter, as it is shown now, without a scene: for snapshots,
// transitions and mask views. Paints the same items the scene paints, with the same clipping,
// opacity and compositing.

class QGraphicsItem;
class QPainter;

namespace platform {

class View;

class ViewRenderer {
public:
    // The view and its subtree with the view's bounds' top-left corner at the painter's origin;
    // the view's own position, transform, alpha and hidden flag are left out.
    static void renderTree(View& view, QPainter& painter);
    // One item of a tree with its own transform and opacity, in its parent's coordinates
    // (`asRoot`: in its own coordinates, ignoring them).
    static void renderItem(QGraphicsItem* item, QPainter& painter, bool asRoot);
};

} // namespace platform
