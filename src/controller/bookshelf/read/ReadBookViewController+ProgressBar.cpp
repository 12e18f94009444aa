// The bottom bar of the reading screen: the page slider's data source and delegate.

#include "controller/bookshelf/read/ReadBookViewController.h"

quint64 ReadBookViewController::numberOfPages(ARAnnotatedSliderView* view) {
    (void)view;
    return 0;
}

bool ReadBookViewController::hasCoverPage(ARAnnotatedSliderView* view) {
    (void)view;
    return false;
}

std::optional<QString>
ReadBookViewController::annotationForPageIdxInPageScrubblerView(ARAnnotatedSliderView* view,
                                                                qint64 pageIndex) {
    (void)view;
    (void)pageIndex;
    return std::nullopt;
}

void ReadBookViewController::pageScrubberViewDidSelectPageAtIndex(ARAnnotatedSliderView* view,
                                                                  qint64 position) {
    (void)view;
    (void)position;
}
