/*
 * Chooses the page's drawing method by comparing layer pointers, so one delegate can serve both
 * layers.
 */
#include "controller/bookshelf/read/NoteLayerDelegate.h"

#include "controller/bookshelf/read/RXAttribtedTextView.h"

NoteLayerDelegate::NoteLayerDelegate(RXAttribtedTextView* textView)
    : textView_(textView) {}

RXAttribtedTextView* NoteLayerDelegate::textView() const {
    return textView_;
}

void NoteLayerDelegate::drawLayer(const platform::View* layer, QPainter* context) {
    // The weak pointer reads null once the page is destroyed, and the draw is then skipped.
    RXAttribtedTextView* page = textView_;
    if (!page || !layer) {
        return;
    }
    if (layer == page->noteLayer()) {
        page->drawNoteUnderline(context);
    } else if (layer == page->selectionLayer()) {
        page->drawSelection(context);
    }
}
