// Reviews posted to "/book_comments": the text's length once trimmed, the stars, the e-book or
// printed book they go to, bad input that stores nothing, and the seeded long review list.

#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

#include <gtest/gtest.h>

namespace storeservertest {
namespace {

// Posts reviews as form data and reads them back through the gateway function "newBookReview", so
// a check covers what a reader is served as well as the answer to the post. The usual path is to
// sign in, create a book through a hook, post with the session cookie and the book's id, then ask
// for the reviews under that id. The book has to exist first, because a review for an unknown id
// is answered with 80. The last test posts nothing: it looks for a book the server was seeded with
// and counts its reviews.
QString reviewText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class BookCommentsApiTest : public StoreServerTest {
protected:
    // Returns the new book's id. The check inside is an EXPECT because a gtest ASSERT can't be
    // used in a function that returns a value. If the hook fails, the test therefore goes on, with
    // id 0 when the reply holds no "bookId".
    static qint64 addBook() {
        const auto reply = server().hook("POST", QStringLiteral("/catalogue/books"),
                                         {{QStringLiteral("title"), reviewText("评书")},
                                          {QStringLiteral("author"), reviewText("人")}});
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("bookId")).toLongLong();
    }
    // The user name is fixed to "rita", so a post that should succeed needs the cookie of rita's
    // session. An empty cookie makes the request one without a session. The caller's fields go
    // last, after the device fields and the name.
    static Answer postReview(const Fields& fields, const QByteArray& cookie) {
        return post(QByteArrayLiteral("/community/book_comments"),
                    encodeForm(deviceFields() +
                               Fields{{QStringLiteral("qv_user_name"), QStringLiteral("rita")}} +
                               fields),
                    cookie);
    }
    // The reviews served for an e-book (or a printed book): total and the newest's fields.
    static QVariantMap reviews(const char* key, qint64 id) {
        // The gateway takes its parameters as one JSON object in the form field "body". The key,
        // "eBookId" or "paperBookId", decides which edition's reviews are asked for.
        Fields fields = deviceFields();
        fields.append({QStringLiteral("body"),
                       QString::fromUtf8(
                           platform::Json::serialize(QVariantMap{{QStringLiteral("currentPage"), 1},
                                                                 {QStringLiteral("pageSize"), 20},
                                                                 {QString::fromLatin1(key), id}})
                               .value)});
        // A reply without "reviews" gives an empty map, in which "totalCount" reads as 0. The page
        // size of 20 limits the list but not the total, which is how a total of 45 can be checked
        // with one request.
        return postFunction(QStringLiteral("newBookReview"), fields)
            .json.value(QStringLiteral("reviews"))
            .toMap();
    }
};

// All the bad posts go to the same new book, so one count after the loop shows whether any of them
// was stored.
TEST_F(BookCommentsApiTest, BadTextsAndRatingsAnswerOneAndStoreNothing) {
    const QByteArray rita = signIn(QStringLiteral("rita"));
    const qint64 id = addBook();
    const QString book = QString::number(id);
    struct Case {
        const char* name;
        QString content;
        const char* rating; // null: none
        const char* code;
    };
    // One thing is wrong per case: bad texts come with the good rating 3, bad ratings with a good
    // text. The blanks trim to nothing, and 2001 characters is one more than the 2000 the next
    // test gets accepted.
    const Case cases[] = {
        {"blanks only", QStringLiteral(" \n "), "3", "1"},
        {"2001 characters", QString(2001, QChar(u'字')), "3", "1"},
        {"rating 0", reviewText("好书一本"), "0", "1"},
        {"rating 6", reviewText("好书一本"), "6", "1"},
        {"rating not a number", reviewText("好书一本"), "x", "1"},
    };
    for (const Case& c : cases) {
        // The cases share the same check, so the trace is what tells which of them failed.
        SCOPED_TRACE(c.name);
        Fields fields{{QStringLiteral("book_comment[content]"), c.content},
                      {QStringLiteral("book_comment[book_id]"), book}};
        if (c.rating) {
            fields.append({QStringLiteral("book_comment[rating]"), QString::fromLatin1(c.rating)});
        }
        EXPECT_EQ(postReview(fields, rita).code(), QString::fromLatin1(c.code));
    }
    // The answer code alone wouldn't show a review that was refused and stored all the same; the
    // total does.
    EXPECT_EQ(reviews("eBookId", id).value(QStringLiteral("totalCount")).toLongLong(), 0);
    // Without a session nothing is stored either; an unknown book answers 80.
    EXPECT_EQ(postReview({{QStringLiteral("book_comment[content]"), reviewText("好书一本")},
                          {QStringLiteral("book_comment[book_id]"), book}},
                         {})
                  .code(),
              QStringLiteral("3"));
    // The text is good and the session valid here, which leaves the unknown book id as the reason
    // for the refusal.
    EXPECT_EQ(postReview({{QStringLiteral("book_comment[content]"), reviewText("好书一本")},
                          {QStringLiteral("book_comment[book_id]"), QStringLiteral("987654321")}},
                         rita)
                  .code(),
              QStringLiteral("80"));
    // Counted again because the post without a session named this book after the first count was
    // taken.
    EXPECT_EQ(reviews("eBookId", id).value(QStringLiteral("totalCount")).toLongLong(), 0);
}

TEST_F(BookCommentsApiTest, AReviewIsServedWithItsStarsAndItsTextAsSent) {
    const QByteArray rita = signIn(QStringLiteral("rita"));
    const qint64 id = addBook();
    // Two blanks, 2000 characters and one blank make 2003 in all. The post is accepted, so the
    // limit of 2000 applies to the trimmed text, while the check on "contents" below expects the
    // blanks to be kept.
    const QString typed = QStringLiteral("  ") + QString(2000, QChar(u'好')) + QStringLiteral(" ");
    const Answer posted =
        postReview({{QStringLiteral("book_comment[content]"), typed},
                    {QStringLiteral("book_comment[book_id]"), QString::number(id)},
                    {QStringLiteral("book_comment[rating]"), QStringLiteral("1")}},
                   rita);
    // The rest of the test reads this review back, so it stops here if the post was refused, and
    // prints the reply.
    ASSERT_EQ(posted.code(), QStringLiteral("0")) << posted.body.toStdString();
    const QVariantMap served = reviews("eBookId", id);
    EXPECT_EQ(served.value(QStringLiteral("totalCount")).toLongLong(), 1);
    // Taking the entry with value(0) yields an empty map when the list is empty, so the checks
    // below fail instead of reading past the end.
    const QVariantMap review = served.value(QStringLiteral("list")).toList().value(0).toMap();
    EXPECT_EQ(review.value(QStringLiteral("contents")).toString(), typed);
    EXPECT_EQ(review.value(QStringLiteral("score")).toDouble(), 1);
    EXPECT_EQ(review.value(QStringLiteral("pin")).toString(), QStringLiteral("rita"));

    // Markup is kept as text; a printed book's id files the review under the printed edition.
    ASSERT_TRUE(server()
                    .hook("POST", QStringLiteral("/catalogue/paper-book"),
                          {{QStringLiteral("book_id"), QString::number(id)},
                           {QStringLiteral("paper_book_id"), QString::number(id + 600000)}})
                    .ok());
    // The review form uses the same "book_id" field for both editions, so the server has to tell
    // them apart by the number. The hook above must run first, since it ties the printed id to the
    // book. No rating is sent this time.
    ASSERT_EQ(postReview({{QStringLiteral("book_comment[content]"), QStringLiteral("<b>纸</b>书")},
                          {QStringLiteral("book_comment[book_id]"), QString::number(id + 600000)}},
                         rita)
                  .code(),
              QStringLiteral("0"));
    // The printed id is 600000 above the e-book's. The total of 1 below also shows that the first
    // review, filed under the e-book, isn't counted here.
    const QVariantMap printed = reviews("paperBookId", id + 600000);
    ASSERT_EQ(printed.value(QStringLiteral("totalCount")).toLongLong(), 1);
    const QVariantMap paperReview = printed.value(QStringLiteral("list")).toList().value(0).toMap();
    // The angle brackets come back as entities, so "<b>" is served as "&lt;b&gt;" and a page shows
    // it as plain characters. The earlier text had no markup and so came back unchanged.
    EXPECT_EQ(paperReview.value(QStringLiteral("contents")).toString(),
              QStringLiteral("&lt;b&gt;纸&lt;/b&gt;书"));
    // A review posted without stars is accepted and reads as score 0, although an explicit rating
    // of 0 is refused.
    EXPECT_EQ(paperReview.value(QStringLiteral("score")).toDouble(), 0);
}

// The seeded book is recognised by its 45 reviews, not by a fixed id, so the test doesn't depend
// on the order in which books were added.
TEST_F(BookCommentsApiTest, OneSeededBookHas45EbookAnd3PrintedReviews) {
    // One page of 20 is requested, so the seeded book has to be among the first 20 hits in this
    // sort order.
    const Answer found =
        getFunctionBody(QStringLiteral("searchBookV2"),
                        {{QStringLiteral("keyword"), reviewText("红楼梦")},
                         {QStringLiteral("pageSize"), 20},
                         {QStringLiteral("currentPage"), 1},
                         {QStringLiteral("bookType"), 0},
                         {QStringLiteral("searchPaperBook"), 0},
                         {QStringLiteral("sortType"), QStringLiteral("sort_sale_desc")}});
    const QVariantList books = found.json.value(QStringLiteral("bookList")).toList();
    ASSERT_FALSE(books.isEmpty()) << found.body.toStdString();
    // The search finds every book holding the title; the seeded one is among them.
    qint64 paperId = 0;
    int seeded = 0;
    for (const QVariant& entry : books) {
        const QVariantMap book = entry.toMap();
        const qint64 id = book.value(QStringLiteral("ebookId")).toLongLong();
        // This sends one review request for each book found. The search result supplies the ids of
        // both editions, and the e-book's is the one counted here.
        if (reviews("eBookId", id).value(QStringLiteral("totalCount")).toLongLong() == 45) {
            paperId = book.value(QStringLiteral("paperBookId")).toLongLong();
            ++seeded;
        }
    }
    // A second book with 45 reviews would overwrite the paper id taken from the first, so the
    // match must be unique.
    EXPECT_EQ(seeded, 1) << found.body.toStdString();
    // The id stays 0 if no book matched or the match has no printed edition. Stopping here avoids
    // asking for the reviews of id 0.
    ASSERT_GT(paperId, 0);
    EXPECT_EQ(reviews("paperBookId", paperId).value(QStringLiteral("totalCount")).toLongLong(), 3);
}

} // namespace
} // namespace storeservertest
