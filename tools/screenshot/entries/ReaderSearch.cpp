// The search in the book over the first page of the generated English book: the results of a
// common word listed under their places with the word coloured in each digest, and the page of
// the first result with the word highlighted and the navigator (previous, back to the results,
// next) laid over it.

#include "tools/reader/SearchOverReader.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

namespace readersearchentry {

namespace {

constexpr char kWord[] = "time";
// "dharma", a word of the generated Hindi book.
constexpr char kHindiWord[] = "\u0927\u0930\u094d\u092e";

QImage searchOverPage(bool chooseFirst, bool hindi = false) {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    generatedbook::Options options;
    options.devanagari = hindi;
    ReadBookViewController* screen = stage.open(options);
    if (!screen) {
        return {};
    }
    auto* search = new readertool::SearchOverReader(screen);
    search->show(false);
    search->search(hindi ? QString::fromUtf8(kHindiWord) : QString::fromLatin1(kWord));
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
const screenshot::Entry kHindiResults("reader-search-results-devanagari",
                                      "The search in a Hindi book: digests of two lines whole, the "
                                      "word coloured over the text shaped whole",
                                      [] { return searchOverPage(false, true); });
const screenshot::Entry kHindiNavigator("reader-search-navigator-devanagari",
                                        "The first result's page of the Hindi book with the word "
                                        "highlighted, its clusters whole",
                                        [] { return searchOverPage(true, true); });

} // namespace

} // namespace readersearchentry
