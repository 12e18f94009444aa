// What read-aloud reads of the EPUB screen: the page texts it speaks and the light over the
// sentence being spoken.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "platform/text/AttributedString.h"

namespace {

// The light uses the selection's filled style.
constexpr qint64 kReadAloudStyle = 2;
constexpr int kShownPage = 1;
constexpr int kNextPage = 2;

QString pageText(const RXAttribtedTextView* view) {
    const platform::AttributedString* string = view ? view->attributedString() : nullptr;
    return string ? string->string() : QString();
}

} // namespace

QString ReadBookViewController::getCurrentPageText() const {
    return pageText(pageView(kShownPage));
}

QString ReadBookViewController::getNextPageText() const {
    return pageText(pageView(kNextPage));
}

void ReadBookViewController::addReadingTextBackgroundColor(qint64 location, qint64 length) {
    RXAttribtedTextView* view = pageView(kShownPage);
    const qint64 size = qint64(pageText(view).size());
    if (!view || location < 0 || location >= size || length <= 0) {
        return;
    }
    view->setSelectStartCharIndex(location);
    view->setSelectEndCharIndex(std::min(location + length, size) - 1);
    view->setSelectStyle(kReadAloudStyle);
    view->refreshSelectionLayer();
}

void ReadBookViewController::clearAllTextBackgroundColor() {
    for (int side = 0; side < 3; ++side) {
        if (RXAttribtedTextView* view = pageView(side)) {
            view->clearSelection();
        }
    }
}
