// The book pages of the gateway: search by a word of the title or author (literally, a page at
// a time), the detail with the caller's holding, recommendations, reviews of an e-book or of
// its paper edition, the covers by id, and the parameters each refuses.

#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

namespace storeservertest {
namespace {

// Calls the gateway's book functions with a JSON body and compares the JSON they answer, while
// covers are fetched with a plain GET. Books, holdings and reviews are put in place through hooks
// first, and the id a hook returns is then used in the calls. The tests create books with titles
// and authors of their own, so that totals can be checked exactly. Refusals are checked in two
// ways: gateway calls by their answer code, hooks by the reply not being ok.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class BookDetailApiTest : public StoreServerTest {
protected:
    // Title and author come from the caller, so a test can search for words it chose itself. A
    // refused hook is reported, but the function still returns, with 0 when there is no id.
    static qint64 addBook(const QString& title, const QString& author) {
        const auto reply =
            server().hook("POST", QStringLiteral("/catalogue/books"),
                          {{QStringLiteral("title"), title}, {QStringLiteral("author"), author}});
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("bookId")).toLongLong();
    }
    // Packs the parameters as JSON into the form field "body". Leaving out the cookie makes the
    // call as a visitor without a session.
    static Answer call(const char* function, const QVariantMap& body,
                       const QByteArray& cookie = {}) {
        Fields fields = deviceFields();
        fields.append(
            {QStringLiteral("body"), QString::fromUtf8(platform::Json::serialize(body).value)});
        return postFunction(QString::fromLatin1(function), fields, cookie);
    }
};

TEST_F(BookDetailApiTest, SearchFindsTheWordLiterallyAPageAtATime) {
    const QString author = text("检索作者甲");
    // Twelve books with a page size of 10 make one full page and a second page of 2.
    for (int at = 0; at < 12; ++at) {
        addBook(text("检索书%1").arg(at), author);
    }
    // The percent sign is part of this title. Were "%" taken as a wildcard, the search for it
    // below would also find the twelve books above and not just this one.
    addBook(text("百分号%书"), text("某人"));
    // The numbers are sent as strings here, while other tests send them as JSON numbers. The
    // function has to accept both.
    const auto page = [&](const QString& keyword, int number) {
        return call("searchBookV2",
                    {{QStringLiteral("keyword"), keyword},
                     {QStringLiteral("pageSize"), QStringLiteral("10")},
                     {QStringLiteral("currentPage"), QString::number(number)},
                     {QStringLiteral("bookType"), QStringLiteral("0")},
                     {QStringLiteral("searchPaperBook"), 0},
                     {QStringLiteral("sortType"), QStringLiteral("sort_sale_desc")}});
    };
    // The author's name isn't part of any title added here, so these hits come from matching the
    // author.
    const Answer first = page(author, 1);
    ASSERT_EQ(first.code(), QStringLiteral("0")) << first.body.toStdString();
    EXPECT_EQ(first.json.value(QStringLiteral("totalCount")).toLongLong(), 12);
    // The total counts all hits and the page count is rounded up: 12 hits at 10 a page give 2
    // pages, though this reply lists only 10 books.
    EXPECT_EQ(first.json.value(QStringLiteral("totalPage")).toLongLong(), 2);
    EXPECT_EQ(first.json.value(QStringLiteral("bookList")).toList().size(), 10);
    const QVariantMap entry = first.json.value(QStringLiteral("bookList")).toList().front().toMap();
    EXPECT_EQ(entry.value(QStringLiteral("author")).toString(), author);
    EXPECT_TRUE(entry.contains(QStringLiteral("ebookId")));
    EXPECT_TRUE(
        entry.value(QStringLiteral("imageUrl")).toString().contains(u"/catalogue/cover?id="));
    // The second page holds what is left over, 12 - 10 = 2.
    EXPECT_EQ(page(author, 2).json.value(QStringLiteral("bookList")).toList().size(), 2);
    // "%" and "_" are no wildcards.
    EXPECT_EQ(page(QStringLiteral("%"), 1).json.value(QStringLiteral("totalCount")).toLongLong(),
              1);
    // As a wildcard "_" would stand for any one character and match the titles above. Taken
    // literally it finds nothing.
    EXPECT_EQ(page(QStringLiteral("_"), 1).json.value(QStringLiteral("totalCount")).toLongLong(),
              0);
}

TEST_F(BookDetailApiTest, BadParametersAreRefused) {
    struct Case {
        const char* name;
        const char* function;
        QVariantMap body;
    };
    // The rest of each request is kept valid where that matters. The "page size 0" case names no
    // review id, which is no error in itself: the reviews test below gets an empty list that way.
    // Giving both ids, however, is refused. Pages count from 1, so page 0 is bad.
    const Case cases[] = {
        {"no keyword",
         "searchBookV2",
         {{QStringLiteral("pageSize"), 10}, {QStringLiteral("currentPage"), 1}}},
        {"empty keyword",
         "searchBookV2",
         {{QStringLiteral("keyword"), QString()},
          {QStringLiteral("pageSize"), 10},
          {QStringLiteral("currentPage"), 1}}},
        {"page 0",
         "searchBookV2",
         {{QStringLiteral("keyword"), QStringLiteral("a")},
          {QStringLiteral("pageSize"), 10},
          {QStringLiteral("currentPage"), 0}}},
        {"no book id", "newBookDetail", {}},
        {"book id not a number",
         "newBookDetail",
         {{QStringLiteral("bookId"), QStringLiteral("x1")}}},
        {"recommendations without id", "bookDetailRecommendListV2", {}},
        {"both review ids",
         "newBookReview",
         {{QStringLiteral("currentPage"), 1},
          {QStringLiteral("pageSize"), 20},
          {QStringLiteral("eBookId"), 1},
          {QStringLiteral("paperBookId"), 2}}},
        {"page size 0",
         "newBookReview",
         {{QStringLiteral("currentPage"), 1}, {QStringLiteral("pageSize"), 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The calls carry no session, yet the expected answer is 1 for bad parameters, not a
        // demand to sign in.
        EXPECT_EQ(call(c.function, c.body).code(), QStringLiteral("1"));
    }
}

TEST_F(BookDetailApiTest, TheDetailCarriesTheCallersHolding) {
    const qint64 id = addBook(text("详情书"), text("详情作者"));
    // The purchase is recorded for "holder" before any detail is read. Without it, both callers
    // would see the same detail.
    ASSERT_TRUE(server()
                    .hook("POST", QStringLiteral("/catalogue/holding"),
                          {{QStringLiteral("user_name"), QStringLiteral("holder")},
                           {QStringLiteral("book_id"), QString::number(id)},
                           {QStringLiteral("bought"), QStringLiteral("1")}})
                    .ok());
    // Visitor and holder send this same body, so a difference between their replies comes from the
    // session alone.
    const QVariantMap body{{QStringLiteral("bookId"), QString::number(id)}};
    const QVariantMap visitor =
        call("newBookDetail", body).json.value(QStringLiteral("detail")).toMap();
    EXPECT_FALSE(visitor.value(QStringLiteral("isAlreadyBuy")).toBool());
    // For a caller who hasn't bought the book the key is missing altogether, not present with an
    // empty value.
    EXPECT_FALSE(visitor.contains(QStringLiteral("orderId")));
    EXPECT_EQ(visitor.value(QStringLiteral("bookName")).toString(), text("详情书"));
    const QVariantMap holder = call("newBookDetail", body, signIn(QStringLiteral("holder")))
                                   .json.value(QStringLiteral("detail"))
                                   .toMap();
    EXPECT_TRUE(holder.value(QStringLiteral("isAlreadyBuy")).toBool());
    EXPECT_TRUE(holder.contains(QStringLiteral("orderId")));
    const Answer unknown =
        call("newBookDetail", {{QStringLiteral("bookId"), QStringLiteral("99999999")}});
    // A well-formed id that no book has is answered with 80, while an id that isn't a number, such
    // as "x1", is answered with 1.
    EXPECT_EQ(unknown.code(), QStringLiteral("80"));
}

// The same number serves as e-book id and as paper id, with 3 and 5 reviews. If the two kinds were
// mixed, the totals would come out as 8 or swapped.
TEST_F(BookDetailApiTest, ReviewsOfTheEbookAndOfThePaperEditionAreApart) {
    const qint64 id = addBook(text("评书"), text("评者"));
    ASSERT_TRUE(server()
                    .hook("POST", QStringLiteral("/catalogue/reviews"),
                          {{QStringLiteral("book_id"), QString::number(id)},
                           {QStringLiteral("count"), QStringLiteral("3")}})
                    .ok());
    ASSERT_TRUE(server()
                    .hook("POST", QStringLiteral("/catalogue/reviews"),
                          {{QStringLiteral("paper_book_id"), QString::number(id)},
                           {QStringLiteral("count"), QStringLiteral("5")}})
                    .ok());
    // Returns the whole "reviews" object, not just the total. The page size of 2 is below both
    // counts, so the total can be told apart from the length of the list.
    const auto total = [&](const char* key) {
        return call("newBookReview", {{QStringLiteral("currentPage"), 1},
                                      {QStringLiteral("pageSize"), 2},
                                      {QString::fromLatin1(key), id}})
            .json.value(QStringLiteral("reviews"))
            .toMap();
    };
    const QVariantMap ebook = total("eBookId");
    EXPECT_EQ(ebook.value(QStringLiteral("totalCount")).toLongLong(), 3);
    // Three reviews exist but the page holds 2. The check also has to stop the test on an empty
    // list, because front() below needs an entry.
    ASSERT_EQ(ebook.value(QStringLiteral("list")).toList().size(), 2);
    const QVariantMap first = ebook.value(QStringLiteral("list")).toList().front().toMap();
    // ISO 8601 puts the letter T between date and time, so a time written with a blank there would
    // fail.
    EXPECT_TRUE(first.value(QStringLiteral("creationTime")).toString().contains(u'T'));
    EXPECT_EQ(total("paperBookId").value(QStringLiteral("totalCount")).toLongLong(), 5);
    // Neither id: an empty list.
    EXPECT_EQ(
        call("newBookReview", {{QStringLiteral("currentPage"), 1}, {QStringLiteral("pageSize"), 2}})
            .json.value(QStringLiteral("reviews"))
            .toMap()
            .value(QStringLiteral("totalCount"))
            .toLongLong(),
        0);
}

TEST_F(BookDetailApiTest, CoversAreServedByIdOnly) {
    const qint64 id = addBook(text("封面书"), text("封面作者"));
    const Answer cover = get(QByteArray("/catalogue/cover?id=") + QByteArray::number(id));
    EXPECT_EQ(cover.status, 200);
    // A PNG file starts with the byte 0x89 followed by the letters PNG. The hex escape ends before
    // the P, which is no hex digit. The book was added without an image, and still a picture is
    // served.
    EXPECT_TRUE(cover.body.startsWith("\x89PNG"));
    EXPECT_EQ(get("/catalogue/cover?id=99999999").status, 404);
    // An id that is a path gets the same 404 as a number no book has.
    EXPECT_EQ(get("/catalogue/cover?id=../store.sqlite").status, 404);
}

// The first hook call leaves out the author, which a book needs as well as its title.
TEST_F(BookDetailApiTest, HooksRefuseBadInput) {
    EXPECT_FALSE(server()
                     .hook("POST", QStringLiteral("/catalogue/books"),
                           {{QStringLiteral("title"), text("无作者")}})
                     .ok());
    // A count alone doesn't say where the reviews belong: neither "book_id" nor "paper_book_id" is
    // given.
    EXPECT_FALSE(server()
                     .hook("POST", QStringLiteral("/catalogue/reviews"),
                           {{QStringLiteral("count"), QStringLiteral("2")}})
                     .ok());
    // One entry that isn't a number is enough to refuse the whole list, even though the 2 before
    // it is well formed.
    EXPECT_FALSE(server()
                     .hook("POST", QStringLiteral("/catalogue/recommends"),
                           {{QStringLiteral("book_id"), QStringLiteral("1")},
                            {QStringLiteral("ids"), QStringLiteral("2,x")}})
                     .ok());
}

} // namespace
} // namespace storeservertest
