#pragma once
// The search in the book over the real reading screen, for `reader --search` and the screenshot
// entries: the reading screen opens its own search panel (in the slide panel on a tablet,
// presented in the app's navigation controller on a phone) and answers it; this only types
// the word and chooses a result as a person would.

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "reader-tools/FTSearchResult.h"
#include "reader-tools/SearchInEpubVC.h"

#include <QtCore/QPointer>

namespace readertool {

class SearchOverReader : public QObject {
public:
    // Belongs to the reading screen.
    explicit SearchOverReader(ReadBookViewController* reader)
        : QObject(reader)
        , reader_(reader) {}

    // The screen's search panel, opened once when it has none yet.
    SearchInEpubVC* screen() {
        if (!reader_->searchVC()) {
            reader_->onTapSearchBtn();
        }
        return reader_->searchVC();
    }

    // Opens the panel as the top bar's search button does (always animated).
    void show(bool /*animated*/) { reader_->onTapSearchBtn(); }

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

private:
    QPointer<ReadBookViewController> reader_;
};

} // namespace readertool
