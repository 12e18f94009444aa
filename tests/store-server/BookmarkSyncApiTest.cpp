// Bookmarks and reading positions between a reader's devices ("sendZoZurumark" on the notes
// service): what a device gets back of its own and of other devices' changes, which change
// wins, documents by their server id, and the requests it refuses.

#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

namespace storeservertest {
namespace {

// Plays several devices of one reader by sending sync requests under different device names and
// comparing what each gets back. Small builders make bookmarks, positions and book entries, one
// function wraps them into a request and posts it, and two readers unpack the first book of the
// reply. The server keeps what was sent, so within a test the calls build on each other and their
// order matters. Conflicts are settled by the device times in the entries, which are small made-up
// numbers here, so a test decides which change is newer.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

class BookmarkSyncApiTest : public StoreServerTest {
protected:
    // The device name goes into both the device fields and the body's "uuid", so the two agree.
    // The user id is separate from the cookie, which lets a test send one that doesn't match the
    // session.
    static Answer sync(const QString& device, const QString& userId, const QVariantList& books,
                       const QByteArray& cookie) {
        Fields fields = deviceFields(device);
        const QVariantMap body{
            {key("uuid"), device}, {key("userId"), userId}, {key("bookList"), books}};
        fields.append({key("body"), QString::fromUtf8(platform::Json::serialize(body).value)});
        return post("/notes/client.action?functionId=sendZoZurumark", encodeForm(fields), cookie);
    }
    // Place and note are fixed, so two marks with the same itemRef lie at the same spot. A valid
    // of 0 makes the entry a deletion. With id 0 the key is left out, as for a bookmark the server
    // hasn't numbered yet.
    static QVariantMap mark(const QString& itemRef, qint64 deviceTime, int valid, qint64 id = 0) {
        QVariantMap item{
            {key("dataType"), 1}, {key("epubItem"), itemRef}, {key("x1"), 4},
            {key("y1"), 2},       {key("note"), key("text")}, {key("deviceTime"), deviceTime},
            {key("valid"), valid}};
        if (id > 0) {
            item.insert(key("id"), id);
        }
        return item;
    }
    // Data type 0 is the reading position, 1 a bookmark. With force 1 the position competes by its
    // device time; with force 2 it replaces the stored one even if its time is older.
    static QVariantMap position(qint64 para, qint64 deviceTime, int force) {
        return {{key("force"), force}, {key("dataType"), 0}, {key("epubItem"), key("c2")},
                {key("x1"), para},     {key("y1"), 0},       {key("deviceTime"), deviceTime},
                {key("percent"), 0.5}, {key("valid"), 1}};
    }
    // Without items the key "list" is left out, so the request changes nothing and just asks for
    // what is new since the version. Version 0 asks for everything.
    static QVariantMap book(qint64 ebookId, qint64 version, const QVariantList& items = {}) {
        QVariantMap entry{
            {key("ebookId"), ebookId}, {key("version"), version}, {key("ebookType"), 1}};
        if (!items.isEmpty()) {
            entry.insert(key("list"), items);
        }
        return entry;
    }
    // A reply without books gives an empty map, and so an empty list below. Tests that expect
    // entries check the size or the code first where they need it.
    static QVariantMap replyBook(const Answer& answer) {
        return answer.json.value(key("bookList")).toList().value(0).toMap();
    }
    static QVariantList replyList(const Answer& answer) {
        return replyBook(answer).value(key("list")).toList();
    }
};

TEST_F(BookmarkSyncApiTest, DevicesSeeEachOthersChangesSinceTheirVersion) {
    const QByteArray cookie = signIn(key("sync-reader"));
    const QString reader = key("sync-reader");

    // Both entries carry device time 1000, the mark that later changes in this test are measured
    // against.
    const Answer pushed =
        sync(key("phone"), reader, {book(42, 0, {mark(key("c1"), 1000, 1), position(9, 1000, 2)})},
             cookie);
    ASSERT_EQ(pushed.code(), key("0")) << pushed.body.toStdString();
    EXPECT_EQ(replyBook(pushed).value(key("ebookId")).toLongLong(), 42);
    // The later request casts this to a whole number and adds 1, which puts it above the version
    // even if the cast cuts off a fraction.
    const double version = replyBook(pushed).value(key("version")).toDouble();
    // The entries were sent with device time 1000, so a version this large can't have been taken
    // from them.
    EXPECT_GT(version, 1e9);
    // The device learns its new bookmark's id; its own position is not sent back.
    ASSERT_EQ(replyList(pushed).size(), 1);
    const QVariantMap stored = replyList(pushed)[0].toMap();
    const qint64 id = stored.value(key("id")).toLongLong();
    EXPECT_GT(id, 0);
    EXPECT_EQ(stored.value(key("valid")).toInt(), 1);
    EXPECT_EQ(stored.value(key("ebookType")).toInt(), 1);
    EXPECT_EQ(stored.value(key("epubItem")).toString(), key("c1"));
    EXPECT_EQ(stored.value(key("note")).toString(), key("text"));

    // Another device gets the bookmark and the position.
    const Answer other = sync(key("tablet"), reader, {book(42, 0)}, cookie);
    ASSERT_EQ(replyList(other).size(), 2);
    // The position comes after the bookmark in the list. The reads with last() further down rely
    // on that order.
    EXPECT_EQ(replyList(other)[1].toMap().value(key("dataType")).toInt(), 0);
    EXPECT_EQ(replyList(other)[1].toMap().value(key("x1")).toInt(), 9);
    // Nothing changed since the version the phone got.
    EXPECT_TRUE(
        replyList(sync(key("phone"), reader, {book(42, qint64(version) + 1)}, cookie)).isEmpty());

    // A deletion older than the stored change loses; a newer one wins.
    const Answer older =
        sync(key("tablet"), reader, {book(42, 0, {mark(key("c1"), 900, 0, id)})}, cookie);
    // The deletion has time 900 and the stored mark 1000, so the mark stays valid. The tablet is
    // sent the winning state back.
    EXPECT_EQ(replyList(older)[0].toMap().value(key("valid")).toInt(), 1);
    // Time 1100 is later than 1000, so the deletion wins. The mark is still listed, with valid 0,
    // which is how a device learns that it is gone.
    const Answer newer =
        sync(key("tablet"), reader, {book(42, 0, {mark(key("c1"), 1100, 0, id)})}, cookie);
    EXPECT_EQ(replyList(newer)[0].toMap().value(key("valid")).toInt(), 0);
    // A new bookmark at that place takes the mark up again.
    const Answer again =
        sync(key("phone"), reader, {book(42, 0, {mark(key("c1"), 1200, 1)})}, cookie);
    // The phone sent no id, yet the entry at the same place is revived under its old one because
    // 1200 is later than 1100. A size of 1 shows that no second bookmark was made and that the
    // phone's own position is again left out.
    ASSERT_EQ(replyList(again).size(), 1);
    EXPECT_EQ(replyList(again)[0].toMap().value(key("id")).toLongLong(), id);
    EXPECT_EQ(replyList(again)[0].toMap().value(key("valid")).toInt(), 1);

    // A position sent along with an older time keeps the stored one; a pushed one replaces it.
    sync(key("phone"), reader, {book(42, 0, {position(3, 500, 1)})}, cookie);
    // Read from the tablet because a device isn't sent its own position. The phone offered 3 with
    // time 500, older than 1000, so 9 stays.
    EXPECT_EQ(replyList(sync(key("tablet"), reader, {book(42, 0)}, cookie))
                  .last()
                  .toMap()
                  .value(key("x1"))
                  .toInt(),
              9);
    // Paragraph and time are the same as in the request before; only force goes from 1 to 2, so
    // that alone makes the difference.
    sync(key("phone"), reader, {book(42, 0, {position(3, 500, 2)})}, cookie);
    EXPECT_EQ(replyList(sync(key("tablet"), reader, {book(42, 0)}, cookie))
                  .last()
                  .toMap()
                  .value(key("x1"))
                  .toInt(),
              3);
}

TEST_F(BookmarkSyncApiTest, DocumentsGoByTheirServerIdAndUsersApart) {
    const QByteArray cookie = signIn(key("doc-reader"));
    // A document has no "ebookId" and goes by "importBookId". Its bookmark gives an offset in
    // place of an epubItem with coordinates.
    const QVariantMap document{{key("importBookId"), 77},
                               {key("orderId"), 77},
                               {key("version"), 0},
                               {key("ebookType"), 0},
                               {key("list"), QVariantList{QVariantMap{{key("dataType"), 1},
                                                                      {key("offset"), 12},
                                                                      {key("deviceTime"), 10},
                                                                      {key("valid"), 1}}}}};
    const Answer answer = sync(key("phone"), key("doc-reader"), {document}, cookie);
    ASSERT_EQ(answer.code(), key("0")) << answer.body.toStdString();
    // The id was sent as the number 77 and is expected back as text.
    EXPECT_EQ(replyBook(answer).value(key("importBookId")), QVariant(key("77")));
    const QVariantMap item = replyList(answer).value(0).toMap();
    EXPECT_EQ(item.value(key("ebookType")).toInt(), 0);
    EXPECT_EQ(item.value(key("offset")).toInt(), 12);
    // The reply leaves out fields the bookmark never had, rather than sending them empty.
    EXPECT_FALSE(item.contains(key("epubItem")));

    // Another reader sees none of it.
    const QByteArray otherCookie = signIn(key("doc-reader-2"));
    // The list has to go, or the second reader would store a bookmark of their own and get it
    // back. The device name is "phone" again, so it is the user that keeps the two apart.
    QVariantMap empty = document;
    empty.remove(key("list"));
    EXPECT_TRUE(replyList(sync(key("phone"), key("doc-reader-2"), {empty}, otherCookie)).isEmpty());
}

TEST_F(BookmarkSyncApiTest, RefusesStrangersAndBadRequestsWithoutChangingAnything) {
    const QByteArray cookie = signIn(key("careful-reader"));
    const QString reader = key("careful-reader");
    EXPECT_EQ(sync(key("phone"), reader, {book(42, 0)}, {}).code(), key("3"));
    // The session is valid but belongs to another reader than the one named in the body. That is
    // answered with 4, while a missing session gives 3.
    EXPECT_EQ(sync(key("phone"), key("someone-else"), {book(42, 0)}, cookie).code(), key("4"));

    struct Case {
        const char* name;
        QVariantList books;
    };
    // The bad entries either name book 43 or no book at all, and nothing valid is stored for 43
    // before the final check.
    const Case cases[] = {
        {"NoBook", {QVariantMap{{key("version"), 0}}}},
        {"NoVersion", {QVariantMap{{key("ebookId"), 43}}}},
        {"ListNotAList",
         {QVariantMap{{key("ebookId"), 43}, {key("version"), 0}, {key("list"), 5}}}},
        {"ItemWithoutTime", {book(43, 0, {QVariantMap{{key("dataType"), 1}, {key("valid"), 1}}})}},
        {"EntryNotAnObject", {QVariant(7)}},
        // The first book is fine; the second spoils the whole request.
        {"SecondBookBad", {book(43, 0, {mark(key("c1"), 10, 1)}), QVariantMap{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sync(key("phone"), reader, c.books, cookie).code(), key("1"));
    }
    // The last case held a good bookmark for book 43 ahead of the bad entry. An empty list shows
    // that a request is refused as a whole, with no part of it stored. Another device asks, from
    // version 0, so a stored position would show up too.
    EXPECT_TRUE(replyList(sync(key("tablet"), reader, {book(43, 0)}, cookie)).isEmpty());
}

} // namespace
} // namespace storeservertest
