// The store's categories: the tree for each platform, the sub-categories' pictures, a
// sub-category's books page by page in the order both sort keys share, generated books
// filling a category, the replies tests set, and what each request refuses.

#include "tests/store-server/StoreServerFixture.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <algorithm>

namespace storeservertest {
// Apart from the helpers of the tests built beside these.
namespace categoryapi {
namespace {

// For the Chinese names and messages. key() would turn each UTF-8 byte into a character of its
// own, and no comparison would match.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// For plain ASCII only: field names, function names and short values such as the code "0".
QString key(const char* name) {
    return QString::fromLatin1(name);
}

// A missing field and an empty list both come back empty, so where the difference matters a test
// has to look at json.contains() as well.
QVariantList listOf(const Answer& answer, const char* name) {
    return answer.json.value(key(name)).toList();
}

class CategoryApiTest : public StoreServerTest {
protected:
    static Answer tree(int platform) {
        return getFunctionBody(key("CategoryList"), {{key("clientPlatform"), platform}});
    }
    static Answer pictures() { return getFunctionBody(key("categoryImageList"), {}); }
    // The arguments are the fields the tests vary; the sort type, platform 2 and root 2 stay
    // fixed. With the default page size of 20, a category of 45 books has three pages.
    static Answer books(qint64 catId, qint64 page, qint64 sortKey, qint64 pageSize = 20) {
        return getFunctionBody(key("categoryBookListV2"), {{key("sortType"), 3},
                                                           {key("pageSize"), pageSize},
                                                           {key("catId"), catId},
                                                           {key("currentPage"), page},
                                                           {key("sortKey"), sortKey},
                                                           {key("clientPlatform"), 2},
                                                           {key("rootId"), 2}});
    }
    // The sub-category of that name in the tree.
    static QVariantMap child(const QString& name) {
        // Asks the server for the tree on each call, so an amount read through here is the current
        // one, also after books were generated or a reply was set. It looks only one level below
        // the top categories and takes the first match.
        for (const QVariant& top : listOf(tree(2), "catList")) {
            for (const QVariant& item : top.toMap().value(key("childList")).toList()) {
                if (item.toMap().value(key("catName")).toString() == name) {
                    return item.toMap();
                }
            }
        }
        // An unknown name yields an empty map, whose catId then converts to 0. That is why callers
        // assert that the id is above 0 before using it.
        return {};
    }
    // Keeps the order of the reply, which the paging and sorting checks depend on.
    static QList<qint64> ids(const Answer& answer) {
        QList<qint64> list;
        for (const QVariant& book : listOf(answer, "resultList")) {
            list.append(book.toMap().value(key("ebookId")).toLongLong());
        }
        return list;
    }
};

TEST_F(CategoryApiTest, TheTreeForEachPlatform) {
    // Both platforms are held to the same expected tree.
    for (const int platform : {2, 3}) {
        SCOPED_TRACE(platform);
        const Answer answer = tree(platform);
        ASSERT_EQ(answer.code(), key("0")) << answer.body.toStdString();
        const QVariantList tops = listOf(answer, "catList");
        // The loop below indexes both this list and the expected table by position, so any other
        // size must stop the test here.
        ASSERT_EQ(tops.size(), 5);
        struct Top {
            const char* name;
            const char* shortName; // nullptr: none sent
            QStringList children;
        };
        const Top expected[] = {
            {"古典文学", "古典", {text("古典小说"), text("诗词曲赋"), text("戏曲"), text("古文")}},
            {"国学与历史",
             "国学",
             {text("诸子百家"), text("国学经典"), text("史传"), text("蒙学")}},
            {"现当代与外国文学", nullptr, {text("现代文学"), text("外国文学")}},
            {"新书上架", "新书", {text("新书")}},
            {"有声读物", "有声", {}},
        };
        // Top categories and sub-categories go into one set, so an id used on both levels is
        // noticed too.
        QSet<qint64> catIds;
        for (int at = 0; at < 5; ++at) {
            const QVariantMap top = tops.at(at).toMap();
            const Top& want = expected[at];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(top.value(key("catName")).toString(), text(want.name));
            // Checks for the key itself: a category without a short name must leave the field out,
            // and an empty string would not do.
            EXPECT_EQ(top.contains(key("shortName")), want.shortName != nullptr);
            if (want.shortName) {
                EXPECT_EQ(top.value(key("shortName")).toString(), text(want.shortName));
            }
            EXPECT_EQ(top.value(key("catType")).toLongLong(), 1);
            EXPECT_EQ(top.value(key("isLeaf")).toLongLong(), 0);
            catIds.insert(top.value(key("catId")).toLongLong());
            QStringList names;
            // Sums the children to compare with the parent's own amount. 有声读物 has no children, so
            // its amount must be 0.
            qint64 amount = 0;
            for (const QVariant& item : top.value(key("childList")).toList()) {
                const QVariantMap sub = item.toMap();
                names.append(sub.value(key("catName")).toString());
                amount += sub.value(key("amount")).toLongLong();
                EXPECT_EQ(sub.value(key("isLeaf")).toLongLong(), 1);
                EXPECT_EQ(sub.value(key("catType")).toLongLong(), 2);
                EXPECT_FALSE(sub.value(key("url_name")).toString().isEmpty());
                catIds.insert(sub.value(key("catId")).toLongLong());
            }
            EXPECT_EQ(names, want.children);
            EXPECT_EQ(top.value(key("amount")).toLongLong(), amount);
        }
        // Every id apart.
        EXPECT_EQ(catIds.size(), 5 + 11);
    }
    // A sub-category's amount is its number of e-books; the seeded 古典小说 has 11.
    EXPECT_EQ(child(text("古典小说")).value(key("amount")).toLongLong(), 11);
}

TEST_F(CategoryApiTest, PicturesOfTheSubCategoriesThatHaveOne) {
    const Answer answer = pictures();
    ASSERT_EQ(answer.code(), key("0"));
    // Keyed by category id, so a category listed twice would count once in the size check below.
    QHash<qint64, QString> images;
    for (const QVariant& item : listOf(answer, "catList")) {
        images.insert(item.toMap().value(key("catId")).toLongLong(),
                      item.toMap().value(key("image")).toString());
    }
    // All but one of the 11 sub-categories have a picture; 戏曲 is the one without.
    EXPECT_EQ(images.size(), 10);
    const qint64 drama = child(text("戏曲")).value(key("catId")).toLongLong();
    // Without this guard a missing 戏曲 would give id 0, which has no picture either, and the next
    // check would pass for the wrong reason.
    ASSERT_GT(drama, 0);
    EXPECT_FALSE(images.contains(drama));
    const qint64 novels = child(text("古典小说")).value(key("catId")).toLongLong();
    ASSERT_TRUE(images.contains(novels));
    // The picture is drawn, standing like a cover.
    const QUrl address(images.value(novels));
    // The reply holds a full address, while get() is given a path with its query, as elsewhere in
    // these tests. The scheme and host are therefore cut off and the rest is kept percent-encoded.
    const Answer picture = get(
        address.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded).toUtf8());
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.contentType, QByteArray("image/png"));
    QImage image;
    // Decoding the body proves that it is a real PNG, beyond what the content type claims; the
    // size check needs the decoded image.
    ASSERT_TRUE(image.loadFromData(picture.body, "PNG"));
    EXPECT_GT(image.height(), image.width());
}

TEST_F(CategoryApiTest, BooksComePageByPageInTheOrderBothSortKeysShare) {
    const qint64 poems = child(text("诗词曲赋")).value(key("catId")).toLongLong();
    ASSERT_GT(poems, 0);
    // 59 books at 20 a page make pages of 20, 20 and 19, hence the three pages expected below.
    const Answer first = books(poems, 1, 1);
    ASSERT_EQ(first.code(), key("0")) << first.body.toStdString();
    EXPECT_EQ(first.json.value(key("totalPage")).toLongLong(), 3);
    EXPECT_EQ(first.json.value(key("totalCount")).toLongLong(), 59);
    // Page 1 with key 1, the next ones with key 3: every book once.
    QList<qint64> joined = ids(first);
    joined += ids(books(poems, 2, 3));
    joined += ids(books(poems, 3, 3));
    EXPECT_EQ(joined.size(), 59);
    // The list's length alone would not show one book repeated and another missing; the set's size
    // does.
    EXPECT_EQ(QSet<qint64>(joined.begin(), joined.end()).size(), 59);
    QList<qint64> byKey3 = ids(books(poems, 1, 3, 100));
    // A single page of 100 holds the whole category, so this also shows that the page size does
    // not affect the order.
    EXPECT_EQ(byKey3, joined);
    // A page past the last one is simply empty.
    EXPECT_TRUE(ids(books(poems, 4, 3)).isEmpty());
    // Newest first, and by price.
    QList<qint64> newest = ids(books(poems, 1, 2, 100));
    // Walking the list backwards must give rising ids, so the reply runs from the highest id down;
    // a higher id counts as newer here.
    EXPECT_TRUE(std::is_sorted(newest.rbegin(), newest.rend()));
    const QVariantList byPrice = listOf(books(poems, 1, 4, 100), "resultList");
    // Compares neighbours, dearest first, and lets equal prices stand in either order. Starting at
    // 1 keeps at - 1 within the list.
    for (int at = 1; at < byPrice.size(); ++at) {
        EXPECT_GE(byPrice.at(at - 1).toMap().value(key("qvPrice")).toDouble(),
                  byPrice.at(at).toMap().value(key("qvPrice")).toDouble());
    }
    // Every entry is an e-book of the store.
    for (const QVariant& item : listOf(first, "resultList")) {
        EXPECT_TRUE(item.toMap().value(key("isEBook")).toBool());
    }
}

TEST_F(CategoryApiTest, GeneratedBooksFillACategoryThatStartedEmpty) {
    const QVariantMap fresh = child(text("新书"));
    const qint64 newBooks = fresh.value(key("catId")).toLongLong();
    ASSERT_GT(newBooks, 0);
    // Must run before any books are generated, because the checks that follow depend on the
    // category being empty.
    EXPECT_EQ(fresh.value(key("amount")).toLongLong(), 0);
    // No pages for a category without books (also one that does not exist).
    for (const qint64 catId : {newBooks, qint64(987654)}) {
        const Answer empty = books(catId, 1, 1);
        EXPECT_EQ(empty.code(), key("0"));
        EXPECT_EQ(empty.json.value(key("totalPage")).toLongLong(), 0);
        EXPECT_TRUE(listOf(empty, "resultList").isEmpty());
    }
    const qint64 first = server().addGeneratedBooks(45, text("新书"));
    ASSERT_GT(first, 0);
    EXPECT_EQ(child(text("新书")).value(key("amount")).toLongLong(), 45);
    // The id read before the books were added still names the category. 45 books at 20 a page
    // leave 5 on page 3.
    const Answer page = books(newBooks, 3, 3);
    EXPECT_EQ(page.json.value(key("totalPage")).toLongLong(), 3);
    EXPECT_EQ(ids(page).size(), 5);
    // The queries' own time, in the reply's header and in the request log.
    EXPECT_TRUE(page.serverTiming.startsWith("category;dur=")) << page.serverTiming.data();
    // Counts the matching log entries, because the check inside the loop would pass unnoticed if
    // the log held none for this function.
    int logged = 0;
    for (const QVariant& entry : server().requestLog()) {
        const QVariantMap request = entry.toMap();
        if (request.value(key("functionId")) == key("categoryBookListV2")) {
            ++logged;
            EXPECT_GE(request.value(key("queryMs")).toDouble(), 0.0);
        }
    }
    EXPECT_GT(logged, 0);
    // Another category name makes that category; the tree's stay as they were.
    EXPECT_GT(server().addGeneratedBooks(3, text("测试分类")), first);
    // Still 45 and not 48: the three books of the other category are not counted here.
    EXPECT_EQ(child(text("新书")).value(key("amount")).toLongLong(), 45);
}

TEST_F(CategoryApiTest, RepliesATestSets) {
    const QByteArray phoneTree =
        R"({"catList":[{"catName":"只在手机","childList":[{"catName":"子类","catId":42}]}]})";
    // The second argument selects which requests get the reply: the platform for the tree, the
    // category id for the book list, and 0 for the picture list, which has neither.
    ASSERT_TRUE(server().setCategoryReply(key("CategoryList"), 2, phoneTree));
    EXPECT_EQ(listOf(tree(2), "catList").size(), 1);
    // Platform 3 still gets the ordinary tree, so a set reply holds for its own platform alone.
    EXPECT_EQ(listOf(tree(3), "catList").size(), 5);
    ASSERT_TRUE(server().setCategoryReply(key("categoryImageList"), 0, QByteArray("{}")));
    const Answer noList = pictures();
    EXPECT_EQ(noList.code(), key("0"));
    // The field has to be really absent, which listOf() could not tell from an empty list.
    EXPECT_FALSE(noList.json.contains(key("catList")));
    ASSERT_TRUE(server().setCategoryReply(key("categoryBookListV2"), 42,
                                          QByteArray(R"({"code":"7","message":"维护中"})")));
    const Answer failed = books(42, 1, 1);
    EXPECT_EQ(failed.code(), key("7"));
    EXPECT_EQ(failed.json.value(key("message")).toString(), text("维护中"));
    // std::nullopt takes a set reply away again. Each one is lifted with the same function and id
    // it was set with, and the checks below expect the ordinary answers back.
    ASSERT_TRUE(server().setCategoryReply(key("CategoryList"), 2, std::nullopt));
    ASSERT_TRUE(server().setCategoryReply(key("categoryImageList"), 0, std::nullopt));
    ASSERT_TRUE(server().setCategoryReply(key("categoryBookListV2"), 42, std::nullopt));
    EXPECT_EQ(listOf(tree(2), "catList").size(), 5);
    EXPECT_EQ(listOf(pictures(), "catList").size(), 10);
    EXPECT_EQ(books(42, 1, 1).code(), key("0"));
    // Hooks that name no request.
    const Fields refused[] = {
        {{key("function"), key("getBookRelate")}, {key("reply"), key("{}")}},
        {{key("function"), key("CategoryList")}, {key("reply"), key("{}")}},
        {{key("function"), key("CategoryList")}, {key("id"), key("5")}, {key("reply"), key("{}")}},
        {{key("function"), key("categoryImageList")},
         {key("id"), key("1")},
         {key("reply"), key("{}")}},
        {{key("function"), key("categoryBookListV2")},
         {key("id"), key("3")},
         {key("reply"), key("[]")}},
    };
    // The rows are, in turn, a function that is no category request, a tree without a platform, a
    // tree for platform 5, a picture list with an id other than 0, and a reply that is a JSON
    // array instead of an object.
    for (const Fields& fields : refused) {
        EXPECT_FALSE(server().hook("POST", key("/store/category"), fields).ok());
    }
}

TEST_F(CategoryApiTest, BadInputIsRefused) {
    struct Case {
        const char* name;
        const char* function;
        QVariantMap body;
    };
    // A complete, valid request. Each book-list case below changes one field of it, so a refusal
    // can only come from that field.
    const QVariantMap list{{key("sortType"), 3}, {key("pageSize"), 20},
                           {key("catId"), 3},    {key("currentPage"), 1},
                           {key("sortKey"), 1},  {key("clientPlatform"), 2},
                           {key("rootId"), 2}};
    // The cases sit just outside what is accepted: page size 100 and sort keys 1 to 4 work in the
    // paging test, while 101, 0 and 5 are refused here.
    const Case cases[] = {
        {"tree without platform", "CategoryList", {}},
        {"tree for platform 6", "CategoryList", {{key("clientPlatform"), 6}}},
        {"tree platform a word", "CategoryList", {{key("clientPlatform"), key("phone")}}},
        {"books without category", "categoryBookListV2", withValue(list, "catId", {})},
        {"category 0", "categoryBookListV2", withValue(list, "catId", 0)},
        {"page 0", "categoryBookListV2", withValue(list, "currentPage", 0)},
        {"page size 0", "categoryBookListV2", withValue(list, "pageSize", 0)},
        {"page size 101", "categoryBookListV2", withValue(list, "pageSize", 101)},
        {"sort key 0", "categoryBookListV2", withValue(list, "sortKey", 0)},
        {"sort key 5", "categoryBookListV2", withValue(list, "sortKey", 5)},
        {"books for platform 4", "categoryBookListV2", withValue(list, "clientPlatform", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(getFunctionBody(key(c.function), c.body).code(), key("1"));
    }
    // Sends the unchanged request last; if it were refused as well, the cases above would prove
    // nothing.
    EXPECT_EQ(getFunctionBody(key("categoryBookListV2"), list).code(), key("0"));
}

} // namespace
} // namespace categoryapi
} // namespace storeservertest
