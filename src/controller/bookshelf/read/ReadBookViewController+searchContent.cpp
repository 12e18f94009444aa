// The full-text search panel: opening it, and what it asks of the screen (the range it starts
// from, the jump to a result with its word highlighted, the highlight's end).

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/NKNavigationController.h"
#include "app/RXRightSlide.h"
#include "controller/bookshelf/read/ReadBookSearchDelegate.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "reader-tools/SearchInEpubVC.h"
#include "reader-tools/SearchResultNavigator.h"

namespace {

const QString kClearHighlightCall = QStringLiteral("clearSearchHighlight");

} // namespace

SearchInEpubVC* ReadBookViewController::searchVC() const {
    return searchVC_;
}

void ReadBookViewController::onTapSearchBtn() {
    if (!searchVC_) {
        searchVC_ = new SearchInEpubVC(epub(), this);
        searchDelegate_ = new ReadBookSearchDelegate(this);
    }
    searchVC_->setDelegate(searchDelegate_);
    if (platform::DeviceProfile::current().isPad()) {
        RXRightSlide::revealSlideVC(*this, searchVC_);
        return;
    }
    // The phone's navigation controller is kept with the panel, so that the panel's view
    // survives its dismissal.
    if (!searchNavi_) {
        searchVC_->setParent(nullptr);
        searchNavi_ = new NKNavigationController(searchVC_.data(), this);
    }
    presentViewController(searchNavi_, true);
}

void ReadBookViewController::revealSearchVC(SearchInEpubVC*) {
    onTapSearchBtn();
}

void ReadBookViewController::currentDisplayingRange(platform::TextRange& range, qint64& chapter) {
    const std::shared_ptr<Chapter> shown = curChapter();
    if (!shown) {
        return;
    }
    range = shown->getRangeWithPageIdx(curPageIdxInChapter());
    chapter = shown->chapterIndex();
}

void ReadBookViewController::gotoChapterIdx(qint64 chapterIdx, qint64 offset,
                                            const QString& wordToHighlight) {
    hideBars();
    if (searchVC_) {
        SearchResultNavigator* navigator = searchVC_->resultNavigator();
        navigator->setFrame(view()->bounds());
        view()->addSubview(navigator);
    }
    jumpToBookPositionWithChapterIdx(chapterIdx, offset);
    setHighlightWord(wordToHighlight);
}

void ReadBookViewController::searchResultNavigatorWillBeRemoved() {
    platform::DelayedCalls::perform(this, kClearHighlightCall, kSearchHighlightClearDelayMs,
                                    [this] { setHighlightWord(QString()); });
}
