// The search in the book over the first page of the generated English book: the results of a
// common word listed under their places with the word coloured in each digest, and the page of
// the first result with the word highlighted and the navigator (previous, back to the results,
// next) laid over it.

#include "tools/reader/SearchOverReader.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

namespace {

constexpr char kWord[] = "time";

QImage searchOverPage(bool chooseFirst) {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReadBookViewController* screen = stage.open(generatedbook::Options{});
    if (!screen) {
        return {};
    }
    auto* search = new readertool::SearchOverReader(screen);
    search->show(false);
    search->search(QString::fromLatin1(kWord));
    readershots::settleUntil([search] { return search->hasSettled(); });
    // The spinner of the search fades once the results are in.
    stage.settlePages();
    if (chooseFirst) {
        search->chooseFirstResult();
        stage.settlePages();
    }
    return stage.snapshot();
}

const screenshot::Entry kResults("reader-search-results",
                                 "The search in the book for \"time\": results under their "
                                 "places, the word coloured in each digest",
                                 [] { return searchOverPage(false); });
const screenshot::Entry kNavigator("reader-search-navigator",
                                   "The first result's page with the word highlighted and the "
                                   "search navigator (previous, results, next) over it",
                                   [] { return searchOverPage(true); });

} // namespace
