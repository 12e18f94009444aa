#pragma once
// The search screen over a reading page, as the reading screen shows it on a phone: presented
// in the app's navigation controller over a page that answers the screen's questions (the page
// on screen) and writes down the jumps, highlights and navigator calls it receives.

#include "app/NKNavigationController.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/ChapterPagesInfo.h"
#include "epub/EPub.h"
#include "platform/components/ProgressHud.h"
#include "platform/views/Window.h"
#include "reader-tools/FTSearchResult.h"
#include "reader-tools/SearchInEpubVC.h"
#include "reader-tools/SearchInEpubVCDelegate.h"
#include "reader-tools/SearchResultNavigator.h"
#include "tests/epub/model/PaginationTestBook.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ReaderThemeSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

namespace searchtest {

inline void settle(qint64 ms = 600) {
    for (qint64 step = 0; step < ms; step += 50) {
        testsupport::testClock().advance(50);
        testsupport::processEvents();
    }
}

struct Jump {
    qint64 chapter;
    qint64 offset;
    friend bool operator==(const Jump&, const Jump&) = default;
};

// The reading page under the search screen.
class ReadingPage : public platform::ViewController, public SearchInEpubVCDelegate {
public:
    void currentDisplayingRange(platform::TextRange& range, qint64& chapter) override {
        range = shownRange;
        chapter = shownChapter;
    }
    // As the reading screen does: the navigator over the page, the jump, the highlight.
    void gotoChapterIdx(qint64 chapterIdx, qint64 offset, const QString& word) override {
        SearchResultNavigator* navigator = search->resultNavigator();
        navigator->setFrame(view()->bounds());
        view()->addSubview(navigator);
        chosen.push_back({chapterIdx, offset});
        highlighted = word;
    }
    void jumpToBookPositionWithChapterIdx(qint64 chapterIdx, qint64 offset) override {
        jumps.push_back({chapterIdx, offset});
    }
    void revealSearchVC(SearchInEpubVC*) override { ++reveals; }
    void searchResultNavigatorWillBeRemoved() override { ++navigatorRemovals; }

    QPointer<SearchInEpubVC> search;
    platform::TextRange shownRange;
    qint64 shownChapter = 0;
    std::vector<Jump> chosen;
    std::vector<Jump> jumps;
    QString highlighted;
    int reveals = 0;
    int navigatorRemovals = 0;
};

class SearchScreenTest : public readertheme::ReaderThemeTest {
protected:
    void TearDown() override {
        platform::ProgressHud::dismiss();
        window_.reset();
        testsupport::processEvents();
        ReaderManager::sharedManager().setIsSimplifiedMode(true);
        readertheme::ReaderThemeTest::TearDown();
    }

    // Opens the search screen of a book with these chapter bodies over a reading page.
    SearchInEpubVC* open(const QStringList& bodies) {
        book_ = paginationtest::makeBook(31, bodies);
        page_ = new ReadingPage;
        window_ = std::make_unique<platform::Window>();
        window_->setRootViewController(page_);
        window_->makeKeyAndVisible();
        auto* screen = new SearchInEpubVC(book_);
        screen->setDelegate(page_);
        page_->search = screen;
        navigation_ = new NKNavigationController(screen);
        // The reading screen keeps the search screen while the book is open (a presentation
        // lets go of what it presented).
        navigation_->setParent(&keeper_);
        show();
        return screen;
    }
    void show() {
        page_->presentViewController(navigation_, false);
        settle();
    }

    // Types `text` and presses the keyboard's search key.
    void search(const QString& text) {
        SearchInEpubVC* screen = page_->search;
        screen->searchBar()->setText(text);
        screen->searchBarSearchButtonClicked(screen->searchBar());
    }
    // Waits until the chapter's results are filed and no chapter search runs.
    bool waitForChapter(qint64 chapter) {
        SearchInEpubVC* screen = page_->search;
        return testsupport::waitUntil([screen, chapter] {
            return screen->searchResults().count(chapter) == 1 && screen->searchingKits().empty();
        });
    }
    // The chapter's text as the search reads it.
    QString chapterText(qint64 chapter) const {
        return book_->chapterAry()[size_t(chapter)]->pagesInfo()->attriStr()->string();
    }
    std::vector<qint64> matchLocations(qint64 chapter) const {
        std::vector<qint64> locations;
        const auto& results = page_->search->searchResults();
        const auto it = results.find(chapter);
        if (it != results.end()) {
            for (const auto& result : it->second) {
                locations.push_back(qint64(result->keyWordRange().location));
            }
        }
        return locations;
    }
    static QString hudStatus() {
        return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                                  : QString();
    }

    ReadingPage* page() const { return page_; }
    platform::Window* window() const { return window_.get(); }

private:
    std::shared_ptr<EPub> book_;
    ReadingPage* page_ = nullptr;
    QPointer<NKNavigationController> navigation_;
    QObject keeper_;
    std::unique_ptr<platform::Window> window_;
};

// A paragraph of `count` sentences, each holding `word` once.
inline QString sentencesWith(const QString& word, int count) {
    QString body = QStringLiteral("<p>");
    for (int i = 0; i < count; ++i) {
        body += QStringLiteral("Sentence %1 holds the %2 once. ").arg(i).arg(word);
    }
    return body + QStringLiteral("</p>");
}

} // namespace searchtest
