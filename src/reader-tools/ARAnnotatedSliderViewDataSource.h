#pragma once
// What the bottom page slider asks its owner: how many pages the book has, whether a cover
// comes before them, and a line of text about a page for the bubble.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

class ARAnnotatedSliderView;

class ARAnnotatedSliderViewDataSource {
public:
    virtual ~ARAnnotatedSliderViewDataSource() = default;

    // The number of pages of the book (the end-of-book page not counted).
    virtual quint64 numberOfPages(ARAnnotatedSliderView* view) = 0;
    // Whether the slider's first position is the cover.
    virtual bool hasCoverPage(ARAnnotatedSliderView* view) = 0;
    // The bubble's detail line for a page counted from 0 (-1 the cover), in practice the title
    // of the chapter it lies in; nothing leaves the line as it is.
    virtual std::optional<QString>
    annotationForPageIdxInPageScrubblerView(ARAnnotatedSliderView* view, qint64 pageIndex) {
        Q_UNUSED(view);
        Q_UNUSED(pageIndex);
        return std::nullopt;
    }
};
