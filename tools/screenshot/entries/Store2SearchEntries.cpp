// Screenshot entries of the store's search: the start list with three searches and the hot
// words, suggestions, results with the printed-book and subscription badges, the empty state;
// and the search-to-open list with results and without.

#include "data/RXDBManager.h"
#include "data/SearchHistoryModel.h"
#include "store/SearchBookToOpenVC.h"
#include "store/SearchInBookStoreVC.h"
#include "store/SearchResultDAO.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "platform/components/ProgressHud.h"
#include "platform/views/NavigationController.h"
#include "platform/views/SearchBar.h"

#include <QtCore/QJsonDocument>

namespace store2searchentriesentry {

namespace {

// Drives the two search pages against a loopback store server and joins the captured panels into
// one picture per entry. Replies are queued on the server with answerNext before the request they
// are meant for, so what a panel shows depends on that order. SearchStage builds window and page
// for the store search, while storeSearchToOpen works on a plain StoreStage because its page takes
// the title in the constructor. Each panel gets a stage of its own, and the event loop is pumped
// before the snapshot so that replies and pictures can arrive.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The store search's next replies of `function`, answered with `reply`.
void answerNext(const screenshot::LoopbackStoreServer& server, const char* function,
                const QVariantMap& reply) {
    // `insert` replaces the value of a key that is already there, so a `code` given in `reply`
    // gives way to "0".
    QVariantMap body = reply;
    body.insert(QStringLiteral("code"), QStringLiteral("0"));
    server.post(QStringLiteral("/__test/faults"),
                {{QStringLiteral("function"), QString::fromLatin1(function)},
                 {QStringLiteral("kind"), QStringLiteral("body")},
                 {QStringLiteral("body"), QString::fromUtf8(QJsonDocument::fromVariant(body).toJson(
                                              QJsonDocument::Compact))}});
}

// The info text is the same for each book, so the rows differ only in title, author, ids and
// flags.
QVariantMap bookEntry(qint64 id, const char* title, const char* author, bool ebook,
                      qint64 paperBookId, bool fluentRead) {
    return {{QStringLiteral("ebookId"), id},
            {QStringLiteral("name"), utf8(title)},
            {QStringLiteral("author"), utf8(author)},
            {QStringLiteral("isEBook"), ebook},
            {QStringLiteral("paperBookId"), paperBookId},
            {QStringLiteral("isFluentRead"), fluentRead},
            {QStringLiteral("info"), utf8("一部关于时间、记忆与远方的长篇小说。")}};
}

// One row of each kind: a plain e-book, an e-book with isFluentRead set, and a printed book, which
// has ebookId 0 and carries its id, 900, in paperBookId.
QVariantMap resultsReply() {
    return {{QStringLiteral("totalPage"), 1},
            {QStringLiteral("bookList"),
             QVariantList{bookEntry(1, "三体", "刘慈欣", true, 0, false),
                          bookEntry(2, "三体Ⅱ：黑暗森林", "刘慈欣", true, 0, true),
                          bookEntry(0, "三体（典藏版）", "刘慈欣", false, 900, false)}}};
}

class SearchStage : public screenshot::StoreStage {
public:
    // Stores the history and queues the hot words before the page exists, then shows the page.
    // Call it before waitIdle, which reads `page`.
    SearchInBookStoreVC* open(const QStringList& history) {
        // Each key is dated 100 s after the one before it: three keys get 1100, 1200 and 1300 s
        // since the epoch, so the last key of `history` is the newest search and no two share a
        // date.
        qint64 seconds = 1000;
        for (const QString& key : history) {
            auto entry = std::make_shared<SearchHistoryModel>();
            entry->key = key;
            entry->userPin = SearchInBookStoreVC::userPin();
            entry->searchDate = QDateTime::fromSecsSinceEpoch(seconds += 100);
            RXDBManager::sharedInstance().addSearchHistoryModel(entry);
        }
        // Queued ahead of the page's creation, because a page that asks for its words on appearing
        // would otherwise be ahead of the reply.
        answerNext(
            server, "keywordByRand",
            {{QStringLiteral("keywords"), QStringList{utf8("三体"), utf8("活着"), utf8("人类简史"),
                                                      utf8("百年孤独"), utf8("围城")}}});
        window = std::make_unique<platform::Window>();
        page = new SearchInBookStoreVC();
        window->setRootViewController(new NKNavigationController(page));
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        // The first appearance completes while events run, hence the wait on the page's own flag;
        // the further 100 ms are for work that it leaves queued.
        processEventsUntil([&] { return !page->isFirstAppear(); });
        processEventsFor(100);
        return page;
    }
    // With no load under way the first condition holds at once, so start the search before calling
    // this. Pictures are waited for second, as the rows that need them come from the reply.
    void waitIdle() {
        processEventsUntil([&] { return !page->searchResultDAO().loadingData(); });
        waitForPictures();
    }

    // Turns null when the page is destroyed, and does not own it.
    QPointer<SearchInBookStoreVC> page;
};

QImage storeSearch() {
    std::vector<QImage> panels;
    const QStringList history{utf8("围城"), QStringLiteral("ISBN:9787536692930"), utf8("三体")};
    {
        SearchStage stage;
        stage.open(history);
        panels.push_back(stage.snapshot());
    }
    {
        SearchStage stage;
        SearchInBookStoreVC* page = stage.open({});
        answerNext(stage.server, "searchBookV2", resultsReply());
        page->searchBar()->setText(utf8("三体"));
        // The delegate method is called by hand to stand for typing; the next panel uses the same
        // text and reply but presses the search button.
        page->searchBarTextDidChange(page->searchBar(), utf8("三体"));
        stage.waitIdle();
        panels.push_back(stage.snapshot());
    }
    {
        SearchStage stage;
        SearchInBookStoreVC* page = stage.open({});
        answerNext(stage.server, "searchBookV2", resultsReply());
        page->searchBar()->setText(utf8("三体"));
        page->searchBarSearchButtonClicked(page->searchBar());
        stage.waitIdle();
        // Takes the hud down and gives it 300 ms to leave, so that it does not cover the results.
        platform::ProgressHud::dismiss();
        screenshot::StoreStage::processEventsFor(300);
        panels.push_back(stage.snapshot());
    }
    {
        SearchStage stage;
        SearchInBookStoreVC* page = stage.open({});
        // No reply is queued for this search, so the server's own answer for the title decides
        // what the panel shows.
        page->searchBar()->setText(utf8("一本没有的书"));
        page->searchBarSearchButtonClicked(page->searchBar());
        stage.waitIdle();
        panels.push_back(stage.snapshot());
    }
    return screenshot::sideBySide(panels, QColor(191, 191, 191));
}

QImage storeSearchToOpen() {
    std::vector<QImage> panels;
    for (const bool found : {true, false}) {
        screenshot::StoreStage stage;
        if (found) {
            // Nothing below triggers a search, as the page starts it from its title, so the reply
            // has to be in place before the page is made.
            answerNext(stage.server, "searchBookV2", resultsReply());
        }
        stage.window = std::make_unique<platform::Window>();
        auto* page = new SearchBookToOpenVC(found ? utf8("三体") : utf8("一本没有的书"));
        stage.window->setRootViewController(new NKNavigationController(page));
        stage.window->makeKeyAndVisible();
        stage.window->layoutIfNeeded();
        // The DAO is a pointer here and may still be null; null counts as not ready, and the test
        // order keeps it from being dereferenced.
        screenshot::StoreStage::processEventsUntil(
            [&] { return page->searchResultDAO() && !page->searchResultDAO()->loadingData(); });
        screenshot::StoreStage::waitForPictures();
        panels.push_back(stage.snapshot());
    }
    return screenshot::sideBySide(panels, QColor(191, 191, 191));
}

const bool kStore2SearchRegistered = screenshot::addInBothEditions(
    {{"store-search",
      "The store search: three history rows and the hot words, suggestions, results with the "
      "printed-book and subscription badges, and the empty state with the missing-book offer",
      storeSearch},
     {"store-search-to-open",
      "The store's books for a title named in a link: results, and the zero-result view",
      storeSearchToOpen}});

} // namespace

} // namespace store2searchentriesentry
