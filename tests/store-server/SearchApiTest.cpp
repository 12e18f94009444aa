// The store's search: books found by a text of their title, author, publisher or ISBN, the
// e-books and the printed books apart, a page at a time; the query time it reports; the hot
// words of the store and of the community; the two search logs; and what each refuses.

#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

#include <QtCore/QSet>
#include <QtCore/QUrl>

namespace storeservertest {
// Apart from the helpers of the tests built beside these.
namespace searchapi {
namespace {

// Decodes UTF-8, which the Chinese literals below need; key() reads Latin-1 and would turn each of
// their bytes into a character of its own.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// For plain ASCII only: field names, function ids, digits and fixed values.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

// Keeps the order of the reply, so comparing the result with a list checks the order of the books
// as well as their number. A reply without "bookList" gives an empty list, and a book without the
// id field gives 0; check code() first where a refusal must be told from an empty result.
QList<qint64> idsOf(const Answer& answer, const char* idKey = "ebookId") {
    QList<qint64> ids;
    for (const QVariant& book : answer.json.value(key("bookList")).toList()) {
        ids.append(book.toMap().value(key(idKey)).toLongLong());
    }
    return ids;
}

class SearchApiTest : public StoreServerTest {
protected:
    // A search as the store sends it; `paper` as the app sends it ("0", "1" or the number 0),
    // left out when invalid.
    static Answer search(const QString& keyword, const QVariant& paper = key("0"), int page = 1,
                         int pageSize = 20) {
        // The page numbers go out as decimal strings here, while BadInputIsRefused sends them as
        // JSON numbers.
        QVariantMap body{{key("keyword"), keyword},
                         {key("pageSize"), QString::number(pageSize)},
                         {key("currentPage"), QString::number(page)},
                         {key("bookType"), key("0")},
                         {key("sortType"), key("sort_sale_desc")}};
        // An invalid QVariant leaves the field out of the body altogether instead of sending a
        // null. EbooksAndPrintedBooksComeApart passes QVariant() for this.
        if (paper.isValid()) {
            body.insert(key("searchPaperBook"), paper);
        }
        return getFunctionBody(key("searchBookV2"), body);
    }
    // A gateway call by POST with the body as a form field, as the logs are sent.
    static Answer post(const QString& function, const QVariantMap& body,
                       const QByteArray& cookie = {}) {
        // The device id is fixed because SearchLogsAreKeptAsTheyDecode looks for it in the
        // "device" of a log entry.
        Fields fields = deviceFields(key("search-device"));
        // The JSON text is one field among the device fields of the form, not the request's whole
        // body.
        fields.append({key("body"), QString::fromUtf8(platform::Json::serialize(body).value)});
        return postFunction(function, fields, cookie);
    }
    // Adds an e-book and returns its id. The check is an EXPECT because an ASSERT returns without
    // a value and would not compile in a function that returns one; after a failure the test goes
    // on with the bad id.
    static qint64 book(const char* title, const char* author, const char* publisher = "") {
        const qint64 id = server().addCatalogueBook(text(title), text(author), text(publisher));
        EXPECT_GT(id, 0) << title;
        return id;
    }
    // Keeps the order of the reply; a missing "keywords" gives an empty list.
    static QStringList keywords(const Answer& answer) {
        return answer.json.value(key("keywords")).toStringList();
    }
};

// Each keyword of the table fits just one of the books added here, in one field, so a match in the
// wrong field or an extra hit changes the expected ids.
TEST_F(SearchApiTest, FindsTheTextInTitleAuthorPublisherOrIsbn) {
    // The text 检索 stands in the title of this book, in the author of the next and in the publisher
    // of the third. The keywords therefore take in a neighbouring character or more, as in 河检索, to
    // single one of them out.
    const qint64 titled = book("星河检索记", "某甲", "某社");
    const qint64 authored = book("无名书", "检索作者乙", "某社");
    const qint64 published = book("另一书", "某丙", "检索出版社丁");
    const qint64 shortTitle = book("检甲", "某戊");
    const qint64 rare = book("獬豸书", "某庚");
    const qint64 quoted = book("引号\"书名\"之书", "某己");
    const auto printed =
        server().addPrintedBook(text("纸本检索书"), text("纸本作者"), key("9787111222336"));
    // An ASSERT, since the expected ids of the printed cases are built from this one.
    ASSERT_GT(printed.paperBookId, 0);
    EXPECT_EQ(printed.isbn, key("9787111222336"));
    struct Case {
        const char* keyword;
        const char* paper;
        QList<qint64> ids; // "ebookId"s, or for printed results "paperBookId"s
    };
    // Several keywords start inside the field, so a match on its beginning would not be enough:
    // 河检索 starts at the second character of 星河检索记, and 22233 is the eighth to twelfth digit of
    // 9787111222336.
    const Case cases[] = {
        {"河检索", "0", {titled}},
        {"索作者乙", "0", {authored}},
        {"检索出版社", "0", {published}},
        // Fewer than three characters are found by a pass over the catalogue.
        {"检甲", "0", {shortTitle}},
        {"獬", "0", {rare}},
        // Quotes are text, not the index's syntax.
        {"\"书名\"", "0", {quoted}},
        // A printed book without an e-book is no e-book result.
        {"9787111222336", "0", {}},
        {"9787111222336", "1", {printed.paperBookId}},
        {"22233", "1", {printed.paperBookId}},
        {"纸本检", "1", {printed.paperBookId}},
        {"纸本", "1", {printed.paperBookId}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        const Answer answer = search(text(c.keyword), key(c.paper));
        ASSERT_EQ(answer.code(), key("0")) << answer.body.toStdString();
        // The QByteArray makes this a comparison of contents; two plain char pointers would be
        // compared by address. Printed results are known by "paperBookId", since one without an
        // e-book has no e-book id to compare.
        EXPECT_EQ(idsOf(answer, QByteArray(c.paper) == "1" ? "paperBookId" : "ebookId"), c.ids);
        // Holds because no case has more hits than the default page of 20; with more, the total
        // would exceed the ids on the page.
        EXPECT_EQ(answer.json.value(key("totalCount")).toLongLong(), c.ids.size());
    }
}

// Takes the ISBN from the printed result, searches the e-books by it, then the printed books
// again. Both searches must lead back to the same pair, tied together by "paperBookId".
TEST_F(SearchApiTest, AScannedIsbnFindsTheEbookAndItsPrintedEdition) {
    // The seeded 红楼梦 has a printed edition; its ISBN is what a barcode of the book holds.
    const Answer printed = search(text("红楼梦"), key("1"));
    // Must stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(idsOf(printed, "paperBookId").size(), 1);
    const QVariantMap edition = printed.json.value(key("bookList")).toList().front().toMap();
    const QString isbn = edition.value(key("isbn")).toString();
    ASSERT_EQ(isbn.size(), 13);
    EXPECT_FALSE(edition.value(key("isEBook")).toBool());
    // The e-book is found through the ISBN of its linked edition. In the test above, an ISBN finds
    // no e-book because that printed book has none linked.
    const Answer ebooks = search(isbn, key("0"));
    ASSERT_EQ(idsOf(ebooks).size(), 1);
    const QVariantMap ebook = ebooks.json.value(key("bookList")).toList().front().toMap();
    EXPECT_EQ(ebook.value(key("name")).toString(), text("红楼梦"));
    EXPECT_TRUE(ebook.value(key("isEBook")).toBool());
    EXPECT_EQ(ebook.value(key("paperBookId")), edition.value(key("paperBookId")));
    EXPECT_EQ(ebook.value(key("publisher")).toString(), text("人民文学出版社"));
    EXPECT_EQ(idsOf(search(isbn, key("1")), "paperBookId"),
              QList<qint64>{edition.value(key("paperBookId")).toLongLong()});
}

// The three books share one author, so a single keyword reaches them all and only
// "searchPaperBook" decides which come back: an e-book alone, an e-book with an edition, and a
// printed book alone.
TEST_F(SearchApiTest, EbooksAndPrintedBooksComeApart) {
    const qint64 plain = book("分开书一", "分开作者");
    const qint64 withEdition = book("分开书二", "分开作者");
    // Links an edition to the second e-book under a chosen id, 7700001, which the printed results
    // are then checked for.
    ASSERT_TRUE(server()
                    .hook("POST", key("/catalogue/paper-book"),
                          {{key("book_id"), QString::number(withEdition)},
                           {key("paper_book_id"), key("7700001")}})
                    .ok());
    // This book has two ids: "bookId", used below in the address of its cover, and "paperBookId",
    // by which the printed results name it.
    const auto printedOnly = server().addPrintedBook(text("分开书三"), text("分开作者"));
    ASSERT_GT(printedOnly.bookId, 0);
    // The e-books, however "searchPaperBook" says "0" (or leaves it out).
    for (const QVariant& paper : {QVariant(key("0")), QVariant(0), QVariant()}) {
        // The string "0" and the number 0 leave the same trace, and the left-out field leaves an
        // empty one.
        SCOPED_TRACE(paper.toString().toStdString());
        const Answer ebooks = search(text("分开作者"), paper);
        // The e-book with an edition stays an e-book result, and the printed-only book must be
        // missing.
        EXPECT_EQ(idsOf(ebooks), (QList<qint64>{plain, withEdition}));
    }
    const Answer printed = search(text("分开作者"), key("1"));
    ASSERT_EQ(printed.code(), key("0"));
    EXPECT_EQ(idsOf(printed, "paperBookId"), (QList<qint64>{7700001, printedOnly.paperBookId}));
    const QVariantList books = printed.json.value(key("bookList")).toList();
    // Guards the at(0) and at(1) below, which need both entries.
    ASSERT_EQ(books.size(), 2);
    for (const QVariant& item : books) {
        EXPECT_FALSE(item.toMap().value(key("isEBook")).toBool());
        // Neither book was given an ISBN in this test, yet each result must carry one of 13
        // characters.
        EXPECT_EQ(item.toMap().value(key("isbn")).toString().size(), 13);
    }
    // The edition names its e-book; the printed-only book names none but has its cover.
    EXPECT_EQ(books.at(0).toMap().value(key("ebookId")).toLongLong(), withEdition);
    // A missing field and a 0 both read as 0 here, so either form of "no e-book" passes.
    EXPECT_EQ(books.at(1).toMap().value(key("ebookId")).toLongLong(), 0);
    EXPECT_TRUE(books.at(1)
                    .toMap()
                    .value(key("imageUrl"))
                    .toString()
                    .endsWith(QStringLiteral("cover?id=%1").arg(printedOnly.bookId)));
    // Neither a printed-only book is recommended as an e-book.
    const Answer guess =
        getFunctionBody(key("guessYouLike"), {{key("currentPage"), 1}, {key("pageSize"), 100}});
    // The first reply serves only for its page count; the loop fetches page 1 again with the rest.
    // Every page is read because the book could turn up on any of them.
    for (qint64 page = 1; page <= guess.json.value(key("totalPage")).toLongLong(); ++page) {
        const Answer more = getFunctionBody(key("guessYouLike"),
                                            {{key("currentPage"), page}, {key("pageSize"), 100}});
        for (const QVariant& item : more.json.value(key("resultList")).toList()) {
            EXPECT_NE(item.toMap().value(key("name")).toString(), text("分开书三"));
        }
    }
}

// Joins the pages and compares them with the ids in the order the books were added. A book that is
// repeated, skipped or out of order at a page boundary makes the lists differ.
TEST_F(SearchApiTest, ResultsComeByIdAPageAtATimeInAnyCaseOfAsciiLetters) {
    QList<qint64> all;
    for (int at = 0; at < 25; ++at) {
        // The pointer from constData() belongs to a temporary that lives until the end of this
        // statement, long enough for book() to read it.
        all.append(book(QStringLiteral("Paging Book %1").arg(at).toUtf8().constData(), "翻页人"));
    }
    // The titles are written "Paging Book 0" and so on, so neither of the first two keywords has
    // their exact case; the third finds the same 25 books by their author.
    for (const char* keyword : {"PAGING BOOK", "paging book", "翻页人"}) {
        SCOPED_TRACE(keyword);
        QList<qint64> found;
        // Goes one page past the end: 25 books at 10 a page give 10, 10, 5 and then 0. The fourth
        // page is no error and still reports 3 pages and 25 books.
        for (int page = 1; page <= 4; ++page) {
            const Answer answer = search(text(keyword), key("0"), page, 10);
            ASSERT_EQ(answer.code(), key("0"));
            EXPECT_EQ(answer.json.value(key("totalPage")).toLongLong(), 3);
            EXPECT_EQ(answer.json.value(key("totalCount")).toLongLong(), 25);
            EXPECT_EQ(idsOf(answer).size(), page < 3 ? 10 : page == 3 ? 5 : 0);
            found += idsOf(answer);
        }
        EXPECT_EQ(found, all);
    }
    // Two letters are read in any case too.
    EXPECT_GE(idsOf(search(key("PA"), key("0"), 1, 100)).size(), 25);
    // A search without hits has 0 pages, not one empty page.
    EXPECT_EQ(search(text("没有这样的书名"), key("0")).json.value(key("totalPage")).toLongLong(),
              0);
}

// The titles of generated books are not known beforehand, so the test reads one from the book's
// details and searches for what it finds there.
TEST_F(SearchApiTest, GeneratedBooksAreFoundAndTheQueryTimeIsReported) {
    const qint64 first = server().addGeneratedBooks(40, QString());
    ASSERT_GT(first, 0);
    // A generated book is found by its title and by its publisher.
    const QVariantMap generated = getFunctionBody(key("newBookDetail"), {{key("bookId"), first}})
                                      .json.value(key("detail"))
                                      .toMap();
    const QString title = generated.value(key("bookName")).toString();
    ASSERT_FALSE(title.isEmpty());
    // Asks for 100 results, the largest page the server takes, and only for the id to be among
    // them, since other books may match the same title or publisher.
    const Answer byTitle = search(title, key("0"), 1, 100);
    EXPECT_TRUE(idsOf(byTitle).contains(first));
    const QString publisher = generated.value(key("publisher")).toString();
    ASSERT_FALSE(publisher.isEmpty());
    EXPECT_TRUE(idsOf(search(publisher, key("0"), 1, 100)).contains(first));
    // The query's own time, in the reply's header and in the request log.
    EXPECT_TRUE(byTitle.serverTiming.startsWith("search;dur=")) << byTitle.serverTiming.data();
    // Without this flag the loop would pass on a log that holds no search at all.
    bool logged = false;
    for (const QVariant& entry : server().requestLog()) {
        const QVariantMap request = entry.toMap();
        if (request.value(key("functionId")) == key("searchBookV2")) {
            logged = true;
            EXPECT_GE(request.value(key("queryMs")).toDouble(), 0.0);
        }
    }
    EXPECT_TRUE(logged);
}

// Checks the seeded lists first, then replaces them through setHotWords, and finally puts them
// back so that the seeded words are drawn again.
TEST_F(SearchApiTest, HotWordsOfTheStoreAndOfTheCommunity) {
    // Leaving out "type" asks for the words of the store; the community's words need
    // "communityHotword".
    const QStringList store = keywords(getFunctionBody(
        key("keywordByRand"), {{key("total"), key("10")}, {key("clientPlatform"), key("6")}}));
    ASSERT_EQ(store.size(), 10);
    // Ten different words in a set of ten: the draw must not repeat one.
    EXPECT_EQ(QSet<QString>(store.begin(), store.end()).size(), 10);
    // Drawn from the seeded words (ten of twelve at random: a named pair may both be left out).
    const QStringList seeded =
        text("红楼梦 西游记 三国演义 水浒传 论语 唐诗三百首 鲁迅 李白 史记 苏轼 诗经 Sherlock")
            .split(u' ');
    for (const QString& word : store) {
        EXPECT_TRUE(seeded.contains(word)) << word.toStdString();
    }
    // Each store word finds a book.
    for (const QString& word : store) {
        EXPECT_FALSE(idsOf(search(word, key("0"))).isEmpty()) << word.toStdString();
    }
    struct Case {
        const char* total;
        qsizetype count;
    };
    for (const Case& c : {Case{"6", 6}, Case{"8", 8}}) {
        const Answer community =
            getFunctionBody(key("keywordByRand"), {{key("total"), key(c.total)},
                                                   {key("type"), key("communityHotword")},
                                                   {key("clientPlatform"), key("3")}});
        ASSERT_EQ(community.code(), key("0"));
        EXPECT_EQ(keywords(community).size(), c.count);
        // Only the draw of 8 must hold this word; a draw of 6 may leave it out.
        EXPECT_TRUE(keywords(community).contains(text("读书笔记")) || c.count < 8);
        // The community's reply is a single page, whichever total is asked for.
        EXPECT_EQ(community.json.value(key("currentPage")).toLongLong(), 1);
        EXPECT_EQ(community.json.value(key("totalPage")).toLongLong(), 1);
    }
    // A list a test sets comes whole and in order when it is no longer than the total.
    const QStringList chosen{text("三体"), text("活着"), key("Dune")};
    ASSERT_TRUE(server().setHotWords(key("store"), chosen));
    // Three words against a total of 10: the list is neither padded nor shuffled.
    EXPECT_EQ(keywords(getFunctionBody(key("keywordByRand"), {{key("total"), key("10")}})), chosen);
    // Only the number is checked, because two of three words have to be picked and the choice is
    // not fixed here.
    EXPECT_EQ(keywords(getFunctionBody(key("keywordByRand"), {{key("total"), key("2")}})).size(),
              2);
    // An empty list means that there are no words, and the answer is still a success. It differs
    // from std::nullopt below, which brings the seeded words back.
    ASSERT_TRUE(server().setHotWords(key("communityHotword"), QStringList{}));
    const Answer none = getFunctionBody(
        key("keywordByRand"), {{key("total"), key("6")}, {key("type"), key("communityHotword")}});
    EXPECT_EQ(none.code(), key("0"));
    EXPECT_TRUE(keywords(none).isEmpty());
    ASSERT_TRUE(server().setHotWords(key("store"), std::nullopt));
    ASSERT_TRUE(server().setHotWords(key("communityHotword"), std::nullopt));
    EXPECT_EQ(keywords(getFunctionBody(key("keywordByRand"), {{key("total"), key("10")}})).size(),
              10);
    // Bad hook input.
    EXPECT_FALSE(server()
                     .hook("POST", key("/hot-words"),
                           {{key("type"), key("other")}, {key("words"), key("[]")}})
                     .ok());
    // A known type is not enough: "words" is JSON text whose entries must be strings, so [1] is
    // refused.
    EXPECT_FALSE(server()
                     .hook("POST", key("/hot-words"),
                           {{key("type"), key("store")}, {key("words"), key("[1]")}})
                     .ok());
}

// Sends one log without a user and one with, compares what was stored, then checks that refused
// logs leave no entry.
TEST_F(SearchApiTest, SearchLogsAreKeptAsTheyDecode) {
    // The counts of 2 and 3 below hold only from an empty log.
    ASSERT_TRUE(server().clearSearchLogs());
    // Each of the three Chinese characters becomes three escaped bytes, 9 characters, and the
    // space becomes %20: 30 characters in all.
    const QString sent = QString::fromLatin1(QUrl::toPercentEncoding(text("红楼 梦")));
    ASSERT_EQ(post(key("addSearchKeyLog"), {{key("keyWord"), sent}, {key("type"), 1}}).code(),
              key("0"));
    // Signed in only after the first log, so that entry has an empty user and the second one names
    // "logreader".
    const QByteArray cookie = signIn(key("logreader"));
    ASSERT_EQ(post(key("addSearchBookLog"),
                   {{key("bookId"), 6}, {key("keyWord"), key("Dune")}, {key("type"), 2}}, cookie)
                  .code(),
              key("0"));
    const QVariantList logs = server().searchLogs();
    ASSERT_EQ(logs.size(), 2);
    const QVariantMap keywordLog = logs.at(0).toMap();
    EXPECT_EQ(keywordLog.value(key("kind")).toString(), key("keyword"));
    EXPECT_EQ(keywordLog.value(key("keyword")).toString(), text("红楼 梦"));
    // The entry keeps both forms: "keyword" decoded and "sent" exactly as it arrived.
    EXPECT_EQ(keywordLog.value(key("sent")).toString(), sent);
    EXPECT_TRUE(keywordLog.value(key("sent")).toString().contains(key("%20")));
    EXPECT_EQ(keywordLog.value(key("type")).toLongLong(), 1);
    EXPECT_EQ(keywordLog.value(key("device")).toString(), key("search-device"));
    EXPECT_EQ(keywordLog.value(key("user")).toString(), QString());
    // The field must be absent from a keyword log, not present as 0.
    EXPECT_FALSE(keywordLog.contains(key("bookId")));
    const QVariantMap bookLog = logs.at(1).toMap();
    EXPECT_EQ(bookLog.value(key("kind")).toString(), key("book"));
    EXPECT_EQ(bookLog.value(key("bookId")).toLongLong(), 6);
    EXPECT_EQ(bookLog.value(key("type")).toLongLong(), 2);
    EXPECT_EQ(bookLog.value(key("user")).toString(), key("logreader"));

    struct Case {
        const char* name;
        const char* function;
        QVariantMap body;
    };
    // The limit of 200 counts decoded characters: this text is 1800 characters long when encoded
    // and is accepted below, while the next, with one more 书, is refused.
    const QString longest = QString::fromLatin1(QUrl::toPercentEncoding(QString(200, u'书')));
    const QString tooLong = QString::fromLatin1(QUrl::toPercentEncoding(QString(201, u'书')));
    // Each case breaks one rule and keeps the rest valid. "%E7%BA" has well-formed escapes, but
    // they are only the first two bytes of a three-byte UTF-8 character.
    const Case refused[] = {
        {"empty", "addSearchKeyLog", {{key("keyWord"), QString()}, {key("type"), 1}}},
        {"not encoded", "addSearchKeyLog", {{key("keyWord"), text("红楼梦")}, {key("type"), 1}}},
        {"blank", "addSearchKeyLog", {{key("keyWord"), key("a b")}, {key("type"), 1}}},
        {"bad escape", "addSearchKeyLog", {{key("keyWord"), key("%zz")}, {key("type"), 1}}},
        {"cut escape", "addSearchKeyLog", {{key("keyWord"), key("ab%E")}, {key("type"), 1}}},
        {"not UTF-8", "addSearchKeyLog", {{key("keyWord"), key("%E7%BA")}, {key("type"), 1}}},
        {"201 characters", "addSearchKeyLog", {{key("keyWord"), tooLong}, {key("type"), 1}}},
        {"type 0", "addSearchKeyLog", {{key("keyWord"), key("a")}, {key("type"), 0}}},
        {"type 3", "addSearchKeyLog", {{key("keyWord"), key("a")}, {key("type"), 3}}},
        {"no type", "addSearchKeyLog", {{key("keyWord"), key("a")}}},
        {"no book", "addSearchBookLog", {{key("keyWord"), key("a")}, {key("type"), 1}}},
        {"book 0",
         "addSearchBookLog",
         {{key("keyWord"), key("a")}, {key("type"), 1}, {key("bookId"), 0}}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(post(key(c.function), c.body).code(), key("1"));
    }
    // Still the two entries from before: a refused log is not stored.
    EXPECT_EQ(server().searchLogs().size(), 2);
    EXPECT_EQ(post(key("addSearchKeyLog"), {{key("keyWord"), longest}, {key("type"), 1}}).code(),
              key("0"));
    EXPECT_EQ(server().searchLogs().size(), 3);
}

// The search cases start from one well-formed query and change a single field each, so a refusal
// can only come from that field.
TEST_F(SearchApiTest, BadInputIsRefused) {
    struct Case {
        const char* name;
        const char* function;
        QVariantMap body;
    };
    const QVariantMap query{{key("keyword"), text("红楼梦")},
                            {key("pageSize"), 20},
                            {key("currentPage"), 1},
                            {key("searchPaperBook"), key("0")}};
    // The values lie just outside the ranges: page size 0 and 101 around 1 to 100, and a keyword
    // of 201 characters where 200 is accepted below. A number is refused as a keyword even though
    // its digits would make a text.
    const Case cases[] = {
        {"no keyword", "searchBookV2", withValue(query, "keyword", {})},
        {"empty keyword", "searchBookV2", withValue(query, "keyword", QString())},
        {"201 characters", "searchBookV2", withValue(query, "keyword", QString(201, u'书'))},
        {"keyword a number", "searchBookV2", withValue(query, "keyword", 7)},
        {"page 0", "searchBookV2", withValue(query, "currentPage", 0)},
        {"no page", "searchBookV2", withValue(query, "currentPage", {})},
        {"page size 0", "searchBookV2", withValue(query, "pageSize", 0)},
        {"page size 101", "searchBookV2", withValue(query, "pageSize", 101)},
        {"printed 2", "searchBookV2", withValue(query, "searchPaperBook", key("2"))},
        {"printed a word", "searchBookV2", withValue(query, "searchPaperBook", key("yes"))},
        {"hot words total 0", "keywordByRand", {{key("total"), key("0")}}},
        {"hot words total 51", "keywordByRand", {{key("total"), key("51")}}},
        {"hot words without total", "keywordByRand", {{key("clientPlatform"), key("6")}}},
        {"hot words type too long",
         "keywordByRand",
         {{key("total"), key("6")}, {key("type"), QString(33, u'x')}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(getFunctionBody(key(c.function), c.body).code(), key("1"));
    }
    // The bounds themselves are taken.
    EXPECT_EQ(search(QString(200, u'书')).code(), key("0"));
    // One character is long enough for a keyword, and 100 is the largest page size.
    EXPECT_EQ(search(text("书"), key("0"), 1, 100).code(), key("0"));
}

} // namespace
} // namespace searchapi
} // namespace storeservertest
