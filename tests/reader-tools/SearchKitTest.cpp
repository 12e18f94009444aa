// The keyword search of one text: literal and caseless matching, one result per sentence,
// digest windows, UTF-16 offsets, the order and silence of the listener calls.

#include "reader-tools/FTSearchKit.h"
#include "reader-tools/FTSearchResult.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QString>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace searchkittest {

namespace {

using Range = FTSearchResult::Range;

// Writes down what a search tells its listener, in order.
class Listener : public FTSearchKitDelegate {
public:
    // Replaces the list of an earlier call, so results holds what the latest "found" brought,
    // while calls keeps the whole order.
    void searchKit(FTSearchKit*, const Results& matches, qint64 page) override {
        calls.push_back("found " + std::to_string(page));
        results = matches;
    }
    void searchKitDidEndSearching(FTSearchKit*) override { calls.push_back("end"); }

    std::vector<std::string> calls;
    Results results;
};

// The kit is handed the address of this listener, so the two live in one heap object that keeps
// its place when the owning pointer is returned or moved.
struct Search {
    std::shared_ptr<FTSearchKit> kit;
    Listener listener;
};

// Searches `text` for `keyWord` to the end.
std::unique_ptr<Search> searchToEnd(const QString& keyWord, const QString& text) {
    auto search = std::make_unique<Search>();
    search->kit = FTSearchKit::initWithKeyWord(keyWord, text);
    // An arbitrary non-zero mark, set before the search begins, so a test can check that it
    // reaches the results.
    search->kit->setTag(7);
    search->kit->setDelegate(&search->listener);
    search->kit->beginSearchAtPage(1);
    Search* raw = search.get();
    // EXPECT rather than ASSERT: GoogleTest's fatal assertions return without a value and can't be
    // used in a function that returns one. After a timeout the failure is recorded and the
    // unfinished search is still handed back.
    EXPECT_TRUE(testsupport::waitUntil([raw] { return raw->kit->isFinished(); }));
    return search;
}

// Start offsets in the order the listener received the results, so a comparison with a list checks
// order as well as content.
std::vector<quint64> matchLocations(const Search& search) {
    std::vector<quint64> locations;
    for (const auto& result : search.listener.results) {
        locations.push_back(result->keyWordRange().location);
    }
    return locations;
}

// With one match in each sentence, this is also the number of results that a full pass must give.
constexpr size_t kLongTextSentences = 20000;

// A long text with a match in every sentence, so that a pass takes a while.
QString longText() {
    QString text;
    for (int i = 0; i < int(kLongTextSentences); ++i) {
        text += QStringLiteral("The whale number %1 swims. ").arg(i);
    }
    return text;
}

// The locations are offsets into the decoded text, not into the UTF-8 bytes written here. An empty
// list means that no match is expected.
struct MatchCase {
    const char* keyWord;
    const char* text;
    std::vector<quint64> locations;
};

TEST(SearchKit, TheKeyWordIsMatchedLiterallyAndWithoutRegardToCase) {
    // Each pattern character would match something else, or nothing, if read as a regular
    // expression: "a.b" would hit "axb" at 0, but the literal match comes after the five units of
    // "axb. ". Each expected match stands in a sentence of its own, because a sentence gives one
    // result however many matches it holds.
    const std::vector<MatchCase> cases = {
        {"a.b", "axb. a.b.", {5}},
        {"a.b", "axb and ayb", {}},
        {"[ab]", "a. b. [ab].", {6}},
        {"(x)", "x. (x).", {3}},
        {"a*", "aaa. a*.", {5}},
        {"1+1", "11. 1+1.", {4}},
        {"a\\b", "ab. a\\b.", {4}},
        {"^$", "x. ^$.", {3}},
        {"whale", "Whale! WHALE! wHaLe! whale!", {0, 7, 14, 21}},
        {"WHALE", "whale. Whale.", {0, 7}},
        // Positions count UTF-16 units: each face takes two.
        {"whale", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80 whale", {5}},
        {"鲸鱼", "那是一头鲸鱼。", {4}},
    };
    for (const MatchCase& c : cases) {
        // Both strings are traced because a keyword occurs in more than one case.
        SCOPED_TRACE(c.keyWord);
        SCOPED_TRACE(c.text);
        const auto search = searchToEnd(QString::fromUtf8(c.keyWord), QString::fromUtf8(c.text));
        EXPECT_EQ(matchLocations(*search), c.locations);
        for (const auto& result : search->listener.results) {
            // The length is in UTF-16 units too: 2 for the two Chinese characters, although they
            // take six bytes in the source.
            EXPECT_EQ(result->keyWordRange().length, quint64(QString::fromUtf8(c.keyWord).size()));
            EXPECT_EQ(result->tag(), 7);
            EXPECT_EQ(result->keyWord(), QString::fromUtf8(c.keyWord));
        }
    }
}

TEST(SearchKit, ASentenceGivesOneResultAtItsFirstMatch) {
    const QString text =
        QStringLiteral("First words here. The cat saw a cat and another cat. Last words.");
    const auto search = searchToEnd(QStringLiteral("cat"), text);
    ASSERT_EQ(search->listener.results.size(), 1u);
    const auto& result = search->listener.results.front();
    // "First words here. " takes 18 units and "The " four more, so the range is {22, 3}. The two
    // later cats of the sentence add no results.
    EXPECT_EQ(result->keyWordRange(), (Range{quint64(text.indexOf(QStringLiteral("cat"))), 3}));
    EXPECT_EQ(result->string(), QStringLiteral("The cat saw a cat and another cat."));
    EXPECT_EQ(result->range().location, quint64(text.indexOf(QStringLiteral("The cat"))));
    // The range must cut exactly the digest out of the full text, here 34 units from 18, without
    // the space that follows the full stop.
    EXPECT_EQ(result->string(),
              text.mid(qsizetype(result->range().location), qsizetype(result->range().length)));
}

// The match is given by hand, so these cases test the digest alone, without a search. Both ranges
// are offsets into the full text.
struct WindowCase {
    const char* name;
    QString text;
    Range match;
    Range digest;
};

TEST(SearchKit, TheDigestIsTheSentenceAroundTheMatchInsideTheWindow) {
    const QString key = QStringLiteral("key");
    const QString run200 = QString(200, QLatin1Char('y'));
    // The first three cases show a window reaching 100 units to each side of the match's start,
    // clipped to the text. A match at 150 gives 50 to 250; at 40 the start is clipped to 0 and the
    // end is 140; at 300 the end would be 400 but the text stops at 310, which leaves 110 units
    // from 200.
    const std::vector<WindowCase> cases = {
        // No sentence ends: the window itself is the sentence found.
        {"match at 40", QString(40, QLatin1Char('x')) + key + run200, {40, 3}, {0, 140}},
        {"match 10 before the end",
         QString(300, QLatin1Char('x')) + key + QStringLiteral("zzzzzzz"),
         {300, 3},
         {200, 110}},
        {"match in the middle", QString(150, QLatin1Char('x')) + key + run200, {150, 3}, {50, 200}},
        // Sentence ends inside the window: the sentence holding the match.
        {"sentence inside", QStringLiteral("Aaaa bbb. Cc key dd. Eee ff."), {13, 3}, {10, 10}},
        // The line end after a paragraph's last sentence is left out too.
        {"paragraph end", QStringLiteral("Aa. Bb key.\nCc."), {7, 3}, {4, 7}},
        // A match across a sentence end: no sentence holds it, the digest is the match.
        {"across sentences", QStringLiteral("Aaaa key. Key bb."), {5, 8}, {5, 8}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cut from the text so that keyword and range agree; in the last case this gives "key.
        // Key".
        const QString keyWord = c.text.mid(qsizetype(c.match.location), qsizetype(c.match.length));
        const auto result = FTSearchResult::resultWithFullText(c.text, keyWord, c.match);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->keyWordRange(), c.match);
        EXPECT_EQ(result->range(), c.digest);
        EXPECT_EQ(result->string(),
                  c.text.mid(qsizetype(c.digest.location), qsizetype(c.digest.length)));
        // Title and tag keep their defaults here; a result that comes from a kit carries the kit's
        // tag.
        EXPECT_TRUE(result->title().isEmpty());
        EXPECT_EQ(result->tag(), 0);
    }
}

TEST(SearchKit, AMatchNotFoundMakesNoResult) {
    // The keyword does occur in the text, so it is the location alone that decides: kNotFound
    // gives a null result.
    EXPECT_FALSE(FTSearchResult::resultWithFullText(QStringLiteral("abc"), QStringLiteral("b"),
                                                    {FTSearchResult::kNotFound, 1}));
}

TEST(SearchKit, ATextWithoutTheKeyWordFilesAnEmptyListThenEnds) {
    const auto search = searchToEnd(QStringLiteral("whale"), QStringLiteral("Only fish here."));
    EXPECT_EQ(search->listener.calls, (std::vector<std::string>{"found 1", "end"}));
    // An empty list that exists means searched without a match. It differs from the null list of a
    // search that never ran, as with the empty keyword below.
    ASSERT_TRUE(search->kit->allResults());
    EXPECT_TRUE(search->kit->allResults()->empty());
    EXPECT_EQ(search->kit->searchedLength(), 15u);
}

TEST(SearchKit, AnEmptyKeyWordSearchesNothingAndEnds) {
    const auto search = searchToEnd(QString(), QStringLiteral("Some text."));
    // With no keyword there is no expression to search with, so the listener gets the end without
    // a "found" before it.
    EXPECT_FALSE(search->kit->exp());
    EXPECT_EQ(search->listener.calls, (std::vector<std::string>{"end"}));
    EXPECT_FALSE(search->kit->allResults());
}

TEST(SearchKit, StartingAPageAgainOrAnotherAfterAFullPass) {
    auto search = std::make_unique<Search>();
    // Long enough that the pass is still running when the page is started again.
    search->kit = FTSearchKit::initWithKeyWord(QStringLiteral("whale"), longText());
    search->kit->setDelegate(&search->listener);
    search->kit->beginSearchAtPage(1);
    // The second start of the running page must not begin another pass or repeat the calls.
    search->kit->beginSearchAtPage(1);
    Search* raw = search.get();
    ASSERT_TRUE(testsupport::waitUntil([raw] { return raw->kit->isFinished(); }));
    // Gives a surplus call, if one is still queued, the chance to arrive before the calls are
    // compared.
    testsupport::processEvents();
    EXPECT_EQ(search->listener.calls, (std::vector<std::string>{"found 1", "end"}));
    EXPECT_EQ(search->kit->page(), 1);

    search->listener.calls.clear();
    search->kit->beginSearchAtPage(2);
    // isFinished was already true before this start, so the wait looks for a new call instead.
    testsupport::waitUntil([raw] { return !raw->listener.calls.empty(); });
    testsupport::processEvents();
    // The first page covered the whole text, so page 2 has nothing to file and reports just the
    // end; the full list of page 1 stays.
    EXPECT_EQ(search->listener.calls, (std::vector<std::string>{"end"}));
    EXPECT_FALSE(search->kit->resultsAtPage(2));
    ASSERT_TRUE(search->kit->allResults());
    EXPECT_EQ(search->kit->allResults()->size(), kLongTextSentences);
}

TEST(SearchKit, ACancelSilencesTheListener) {
    Listener listener;
    const auto kit = FTSearchKit::initWithKeyWord(QStringLiteral("whale"), longText());
    kit->setDelegate(&listener);
    kit->beginSearchAtPage(1);
    // No events have been processed since the start, so the cancel comes before a queued call
    // could be delivered.
    kit->cancel();
    EXPECT_TRUE(kit->isCancelled());
    EXPECT_FALSE(kit->isSearching());
    // Let the pass start, see the cancel and stop; nothing may reach the listener.
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_FALSE(kit->isFinished());
}

TEST(SearchKit, ACancelAfterThePassEndedStillSilencesTheListener) {
    Listener listener;
    const QString text = QStringLiteral("A whale. Another whale.");
    const auto kit = FTSearchKit::initWithKeyWord(QStringLiteral("whale"), text);
    kit->setDelegate(&listener);
    kit->beginSearchAtPage(1);
    // The pass ends on its own thread and queues its calls for the main thread.
    for (int i = 0; i < 500 && (kit->searchedLength() < quint64(text.size()) || kit->isSearching());
         ++i) {
        // Sleeps without processing events, so the calls queued for this thread stay undelivered
        // until after the cancel. The loop gives up after 500 turns of 2 ms, about a second.
        QThread::msleep(2);
    }
    // Makes sure that the pass did reach the end of the text; otherwise this would repeat the case
    // above.
    ASSERT_EQ(kit->searchedLength(), quint64(text.size()));
    kit->cancel();
    // The condition never holds, so events run for the full time and the queued calls get their
    // chance to arrive.
    testsupport::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_FALSE(kit->isFinished());
}

TEST(SearchKit, ALongTextIsSearchedToItsEndInOnePage) {
    const auto search = searchToEnd(QStringLiteral("WHALE"), longText());
    // One "found" brings all 20000 results; a long text isn't split over several pages.
    EXPECT_EQ(search->listener.calls, (std::vector<std::string>{"found 1", "end"}));
    EXPECT_EQ(search->listener.results.size(), kLongTextSentences);
    EXPECT_FALSE(search->kit->isSearching());
}

} // namespace

} // namespace searchkittest
