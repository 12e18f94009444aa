// The store's catalogue: about 150 public-domain books with authors, roles and dynasties in
// full-width brackets, descriptions with markup and entities, free books, covers at three
// scales and an EPUB made from each book's excerpt when it is first asked for.

#include "tests/store-server/StoreServerFixture.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QImage>

namespace storecataloguetest {

using namespace storeservertest;

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

class StoreCatalogueTest : public StoreServerTest {
protected:
    // Every book, best sellers first.
    static QVariantList everyBook() {
        QVariantList all;
        // With 152 books and 100 to a page, the first round adds 100 and the second adds 52 and
        // stops, as page 2 is the last. The check for an empty page also ends the loop when a call
        // fails and brings no list, which would otherwise depend on totalPage alone.
        for (qint64 page = 1;; ++page) {
            const Answer answer = getFunctionBody(
                key("guessYouLike"), {{key("currentPage"), page}, {key("pageSize"), 100}});
            const QVariantList books = answer.json.value(key("resultList")).toList();
            all += books;
            if (books.isEmpty() || page >= answer.json.value(key("totalPage")).toLongLong()) {
                return all;
            }
        }
    }
};

TEST_F(StoreCatalogueTest, AboutOneHundredFiftyBooksOfTheirOwnKind) {
    const QVariantList books = everyBook();
    // The store's own books, and the team page's sample book.
    EXPECT_EQ(books.size(), 152);
    // An author is an optional dynasty in full-width brackets, a name that has no such brackets, a
    // full-width space and one of the five roles. The anchors make the whole text match, so
    // anything after the role fails.
    static const QRegularExpression role(
        QString::fromUtf8("^(［[^］]+］)?[^［］]+　(著|编|辑|编订|选编)$"));
    int bracketed = 0;
    int free = 0;
    int printed = 0;
    for (const QVariant& item : books) {
        const QVariantMap book = item.toMap();
        const QString author = book.value(key("author")).toString();
        const QString info = book.value(key("info")).toString();
        const qint64 id = book.value(key("ebookId")).toLongLong();
        if (id <= 4) {
            continue; // the books seeded before the store keep their fields
        }
        SCOPED_TRACE(book.value(key("name")).toString().toStdString());
        EXPECT_TRUE(role.match(author).hasMatch()) << author.toStdString();
        // 0xFF3B is the full-width opening bracket ［, so this counts the authors that have the
        // optional first part.
        bracketed += author.startsWith(QChar(0xFF3B)) ? 1 : 0;
        EXPECT_TRUE(info.startsWith(u"<p>") && info.contains(u'&')) << info.toStdString();
        // A free book has a qvPrice of 0 but keeps a price above 0. For any other book the qvPrice
        // lies above 0 and strictly below the price.
        if (book.value(key("isFree")).toBool()) {
            ++free;
            EXPECT_EQ(book.value(key("qvPrice")).toDouble(), 0.0);
            EXPECT_GT(book.value(key("price")).toDouble(), 0.0);
        } else {
            EXPECT_GT(book.value(key("qvPrice")).toDouble(), 0.0);
            EXPECT_GT(book.value(key("price")).toDouble(), book.value(key("qvPrice")).toDouble());
        }
        printed += book.value(key("paperBookId")).toLongLong() > 0 ? 1 : 0;
    }
    // These are lower bounds and not exact counts, so single books can change without breaking the
    // test. The first four books were skipped and count towards none of them.
    EXPECT_GT(bracketed, 100);
    EXPECT_GT(free, 10);
    EXPECT_GT(printed, 40);
}

TEST_F(StoreCatalogueTest, AStoreBooksEpubIsMadeFromItsExcerptOnce) {
    // The function name goes in the query, while the ids travel as JSON text inside a form field.
    // Each call asks for the book's content afresh, which is what lets the test compare a first
    // and a second request.
    const auto content = [](qint64 id) {
        Fields fields = deviceFields();
        fields.append({key("body"), QStringLiteral("{\"ebookId\": %1, \"userId\": \"reader\","
                                                   " \"orderId\": \"\", \"uuid\": \"device-1\"}")
                                        .arg(id)});
        return post("/rights/client.action?functionId=getContent", encodeForm(fields));
    };
    const Answer first = content(5);
    ASSERT_EQ(first.code(), key("0")) << first.body.toStdString();
    const QString address = first.json.value(key("ebookAddress")).toString();
    ASSERT_TRUE(address.endsWith(u"/content/books/5")) << address.toStdString();
    const Answer file = get("/content/books/5");
    ASSERT_EQ(file.status, 200);
    // An EPUB is a ZIP archive, and these four bytes open a ZIP's first file entry.
    EXPECT_TRUE(file.body.startsWith("PK\x03\x04"));
    EXPECT_EQ(content(5).json.value(key("ebookAddress")).toString(), address);
    // Asking for the content again must leave both the address and the bytes unchanged. A rebuilt
    // archive could differ, for example in the times stored in it.
    EXPECT_EQ(get("/content/books/5").body, file.body);
    // A book without an excerpt (a generated one) has no file.
    const qint64 generated = server().addGeneratedBooks(1);
    // The returned number is used as the new book's id below, so it has to be positive before the
    // content is asked for.
    ASSERT_GT(generated, 0);
    const Answer none = content(generated);
    EXPECT_EQ(none.code(), key("0"));
    // The missing file is no error: the code is still 0 and only the address field is left out.
    EXPECT_FALSE(none.json.contains(key("ebookAddress")));
}

TEST_F(StoreCatalogueTest, CoversComeAtThreeScales) {
    struct Case {
        const char* query;
        QSize size;
    };
    // Each scale step adds 100 to the width, and the height follows the 3:4 shape rounded down:
    // 100 wide gives 133.3, so 133, and 200 wide gives 266.7, so 266. Without a scale the cover
    // has the size of scale 3.
    const Case cases[] = {
        {"/catalogue/cover?id=6", {300, 400}},
        {"/catalogue/cover?id=6&scale=1", {100, 133}},
        {"/catalogue/cover?id=6&scale=2", {200, 266}},
        {"/catalogue/cover?id=6&scale=3", {300, 400}},
        {"/catalogue/cover?id=1&scale=1", {100, 133}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const Answer answer = get(c.query);
        ASSERT_EQ(answer.status, 200);
        // Data that can't be decoded gives a null image of size 0 by 0, so this also fails when
        // the body is no picture.
        EXPECT_EQ(QImage::fromData(answer.body).size(), c.size);
        // A repeated request must give the same bytes, not merely a picture of the same size.
        EXPECT_EQ(get(c.query).body, answer.body);
    }
    // A scale outside 1 to 3, or one that is no number, is answered with 404 and does not fall
    // back to the full size. An unknown book gets 404 as well, not a placeholder cover.
    EXPECT_EQ(get("/catalogue/cover?id=6&scale=4").status, 404);
    EXPECT_EQ(get("/catalogue/cover?id=6&scale=x").status, 404);
    EXPECT_EQ(get("/catalogue/cover?id=999999").status, 404);
}

} // namespace

} // namespace storecataloguetest
