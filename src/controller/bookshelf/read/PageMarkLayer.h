#pragma once
// A transparent drawing layer of a page (note marks or the selection) whose content is drawn
// by its layer delegate. It takes no touches.

#include "platform/views/View.h"

class NoteLayerDelegate;

class PageMarkLayer : public platform::View {
    Q_OBJECT

public:
    explicit PageMarkLayer(const QRectF& frame);

    NoteLayerDelegate* layerDelegate() const { return layerDelegate_; }
    // Not owned; the page that owns both outlives its layers' drawing.
    void setLayerDelegate(NoteLayerDelegate* layerDelegate) { layerDelegate_ = layerDelegate; }

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    NoteLayerDelegate* layerDelegate_ = nullptr;
};
