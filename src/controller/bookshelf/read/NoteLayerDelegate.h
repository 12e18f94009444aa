#pragma once
// Draws a page's two mark layers by calling back into the page: the note layer gets the note
// underlines, the selection layer the selection. It holds the page weakly.

#include <QtCore/QPointer>

class QPainter;
class RXAttribtedTextView;
namespace platform {
class View;
}

class NoteLayerDelegate {
public:
    explicit NoteLayerDelegate(RXAttribtedTextView* textView);
    virtual ~NoteLayerDelegate() = default;

    RXAttribtedTextView* textView() const;
    // Note layer: the page's note underlines; selection layer: the page's selection; any
    // other layer nothing.
    virtual void drawLayer(const platform::View* layer, QPainter* context);

private:
    QPointer<RXAttribtedTextView> textView_;
};
