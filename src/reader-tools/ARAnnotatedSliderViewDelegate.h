#pragma once
// What the bottom page slider tells its owner: the page under the finger while it drags, and
// the position chosen once the finger has let go and the slider came to rest.

#include <QtCore/QtGlobal>

class ARAnnotatedSliderView;

class ARAnnotatedSliderViewDelegate {
public:
    virtual ~ARAnnotatedSliderViewDelegate() = default;

    // The slider position chosen (the cover, when there is one, is position 0).
    virtual void pageScrubberViewDidSelectPageAtIndex(ARAnnotatedSliderView* view,
                                                      qint64 position) = 0;
    // The page under the finger while dragging, counted from 0 (-1 the cover).
    virtual void pageScrubberViewWillSelectPageAtIndex(ARAnnotatedSliderView* view,
                                                       qint64 pageIndex) {
        Q_UNUSED(view);
        Q_UNUSED(pageIndex);
    }
};
