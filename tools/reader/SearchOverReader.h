#pragma once
// The search in the book over the real reading screen, for `reader --search` and the screenshot
// entries: the screen made once for the open book and shown as the reading screen shows it (in
// the slide panel on a tablet, presented in the app's navigation controller on a phone), and the
// reading screen's answers to it — the page on screen, the jumps, the highlighted word and the
// navigator laid over the page — until the reading screen answers them itself.

#include "app/NKNavigationController.h"
#include "app/RXRightSlide.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "epub/Chapter.h"
#include "epub/ChapterPagesInfo.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "reader-tools/FTSearchResult.h"
#include "reader-tools/SearchInEpubVC.h"
#include "reader-tools/SearchInEpubVCDelegate.h"
#include "reader-tools/SearchResultNavigator.h"

#include <QtCore/QPointer>

namespace readertool {

class SearchOverReader : public QObject, public SearchInEpubVCDelegate {
public:
    // The reading screen clears the highlighted word this long after the navigator goes.
    static constexpr qint64 kClearHighlightDelayMs = 250;

    // Belongs to the reading screen.
    explicit SearchOverReader(ReadBookViewController* reader)
        : QObject(reader)
        , reader_(reader) {}

    // The search screen, made on first use and kept while the book is open.
    SearchInEpubVC* screen() {
        if (!screen_) {
            screen_ = new SearchInEpubVC(reader_->epub());
            screen_->setDelegate(this);
            // Kept here: a presentation, or the slide panel, lets go of its page when it ends.
            if (platform::DeviceProfile::current().isPad()) {
                screen_->setParent(this);
            } else {
                navigation_ = new NKNavigationController(screen_);
                navigation_->setParent(this);
            }
        }
        return screen_;
    }

    void show(bool animated) {
        SearchInEpubVC* search = screen();
        if (navigation_) {
            reader_->presentViewController(navigation_, animated);
        } else {
            RXRightSlide::revealSlideVC(*reader_, search);
        }
    }

    // Types the word into the field and presses the keyboard's search key.
    void search(const QString& word) {
        SearchInEpubVC* search = screen();
        search->loadViewIfNeeded();
        search->searchBar()->setText(word);
        search->searchBarSearchButtonClicked(search->searchBar());
    }

    // The search has paused after a screenful of results or reached the end of the book.
    bool hasSettled() { return !screen()->isSearching(); }

    // Chooses the first result as a touch on its row does; false when there is none.
    bool chooseFirstResult() {
        SearchInEpubVC* search = screen();
        for (const auto& [chapter, list] : search->searchResults()) {
            if (!list.empty()) {
                search->didSelectRow(search->tableView(), platform::IndexPath(int(chapter), 0));
                return true;
            }
        }
        return false;
    }

    // ---- SearchInEpubVCDelegate ----

    void currentDisplayingRange(platform::TextRange& range, qint64& chapter) override {
        chapter = reader_->curChapterID();
        range = platform::TextRange{reader_->curOffsetInChapter(), 0};
        if (const std::shared_ptr<Chapter> shown = reader_->curChapter()) {
            const auto pages = shown->pagesInfo()->pagesRanges();
            const qint64 page = reader_->curPageIdxInChapter();
            if (page >= 0 && page < qint64(pages.size())) {
                range = pages[size_t(page)];
            }
        }
    }
    void gotoChapterIdx(qint64 chapterIdx, qint64 offset, const QString& word) override {
        SearchResultNavigator* navigator = screen()->resultNavigator();
        navigator->setFrame(reader_->view()->bounds());
        reader_->view()->addSubview(navigator);
        reader_->scrollToPosition(chapterIdx, offset, false);
        reader_->setHighlightWord(word);
    }
    void jumpToBookPositionWithChapterIdx(qint64 chapterIdx, qint64 offsetInChapter) override {
        reader_->scrollToPosition(chapterIdx, offsetInChapter, false);
    }
    void revealSearchVC(SearchInEpubVC*) override { show(true); }
    void searchResultNavigatorWillBeRemoved() override {
        QPointer<ReadBookViewController> reader(reader_);
        platform::DispatchQueue::after(kClearHighlightDelayMs, platform::DispatchQueue::main(),
                                       [reader] {
                                           if (reader) {
                                               reader->setHighlightWord(QString());
                                           }
                                       });
    }

private:
    QPointer<ReadBookViewController> reader_;
    QPointer<SearchInEpubVC> screen_;
    QPointer<NKNavigationController> navigation_;
};

} // namespace readertool
