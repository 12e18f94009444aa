#include "pdf/PDFReaderVC.h"

quint64 PDFReaderVC::numberOfPages(ARAnnotatedSliderView* /*view*/) {
    return 0;
}

bool PDFReaderVC::hasCoverPage(ARAnnotatedSliderView* /*view*/) {
    return false;
}

void PDFReaderVC::pageScrubberViewDidSelectPageAtIndex(ARAnnotatedSliderView* /*view*/,
                                                       qint64 /*position*/) {}

void PDFReaderVC::setupReadProgressView() {}

void PDFReaderVC::setupLockBtn() {}

void PDFReaderVC::placeLockBtn(platform::Application::Orientation /*orientation*/) {}

void PDFReaderVC::refreshBookmarkViewWithPage(qint64 /*page*/) {}
