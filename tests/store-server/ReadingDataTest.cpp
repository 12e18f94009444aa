/*
 * Checks what the store server answers about a reader's data for a book or a document, and which
 * shares it records. Server hooks plant the reading data and list the recorded shares, while the
 * requests under test go through the community endpoints with a user name, device fields and a
 * cookie. The cookie decides whether the caller counts as signed in; the user name alone isn't
 * enough. Cases use fixed names such as "dora" and fixed ids, so a new case on the same server has
 * to pick ids that don't collide with data planted elsewhere.
 */
#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

#include <gtest/gtest.h>

namespace storeservertest {
namespace {

// Joined to "/books" for the request; it starts with a slash, so the prefix must not end with one.
const QString kPath = QStringLiteral("/reading_data.json");

class ReadingDataTest : public StoreServerTest {
protected:
    // The name defaults to dora even when the cookie is empty. The visitor case below relies on
    // this: it names a real user without being signed in and must be refused.
    static Answer readingData(const Fields& fields, const QByteArray& cookie,
                              const QString& user = QStringLiteral("dora")) {
        return getCommunity(
            QStringLiteral("/books") + kPath,
            deviceFields() + Fields{{QStringLiteral("qv_user_name"), user}} + fields, cookie);
    }
    // Returns the hook's success so that the caller can ASSERT on it; a test whose data wasn't
    // planted would otherwise fail later with misleading zeros.
    static bool setData(const Fields& fields) {
        return server().hook("POST", QStringLiteral("/reading-data"), fields).ok();
    }
    // Signed in as dora with a cookie, else a visitor by the device.
    static Answer share(const Fields& fields, const QByteArray& cookie = {}) {
        // The cookie alone picks the identity field, so the form never carries both a user name
        // and a device_id from this helper.
        const Fields caller{cookie.isEmpty()
                                ? QPair(QStringLiteral("device_id"), QStringLiteral("device-1"))
                                : QPair(QStringLiteral("qv_user_name"), QStringLiteral("dora"))};
        return post(QByteArrayLiteral("/community/shares"),
                    encodeForm(deviceFields() + caller + fields), cookie);
    }
};

TEST_F(ReadingDataTest, AReaderGetsTheirOwnDataOrZeros) {
    const QByteArray dora = signIn(QStringLiteral("dora"));
    const QByteArray eve = signIn(QStringLiteral("eve"));
    // The values are chosen to be non-zero, so that dora's answer can't be mistaken for the
    // defaults that eve gets for the same book.
    ASSERT_TRUE(setData({{QStringLiteral("user_name"), QStringLiteral("dora")},
                         {QStringLiteral("book_id"), QStringLiteral("12")},
                         {QStringLiteral("total_time_in_seconds"), QStringLiteral("5400")},
                         {QStringLiteral("notes_count"), QStringLiteral("12")},
                         {QStringLiteral("rating"), QStringLiteral("3.5")},
                         {QStringLiteral("content"), QStringLiteral("好书")}}));
    const Answer mine = readingData({{QStringLiteral("book_id"), QStringLiteral("12")}}, dora);
    ASSERT_EQ(mine.code(), QStringLiteral("0")) << mine.body.toStdString();
    EXPECT_EQ(mine.json.value(QStringLiteral("total_time_in_seconds")).toLongLong(), 5400);
    EXPECT_EQ(mine.json.value(QStringLiteral("notes_count")).toLongLong(), 12);
    EXPECT_DOUBLE_EQ(mine.json.value(QStringLiteral("rating")).toDouble(), 3.5);
    EXPECT_EQ(mine.json.value(QStringLiteral("book_comment"))
                  .toMap()
                  .value(QStringLiteral("content"))
                  .toString(),
              QStringLiteral("好书"));
    // A request by book id must not carry the document part, which belongs to requests by document
    // id.
    EXPECT_FALSE(mine.json.contains(QStringLiteral("document")));
    // Another reader of the same book has nothing recorded, and no review.
    const Answer theirs = readingData({{QStringLiteral("book_id"), QStringLiteral("12")}}, eve,
                                      QStringLiteral("eve"));
    // Having no data is a success with zero counters, not an error. The review is different: its
    // key is left out and not sent empty.
    ASSERT_EQ(theirs.code(), QStringLiteral("0"));
    EXPECT_EQ(theirs.json.value(QStringLiteral("total_time_in_seconds")).toLongLong(), 0);
    EXPECT_EQ(theirs.json.value(QStringLiteral("notes_count")).toLongLong(), 0);
    EXPECT_FALSE(theirs.json.contains(QStringLiteral("book_comment")));
}

TEST_F(ReadingDataTest, ADocumentAnswersTheStoreBookBoundToIt) {
    const QByteArray dora = signIn(QStringLiteral("dora"));
    // The binding is recorded for dora and document 9 only; document 10 below never gets one.
    ASSERT_TRUE(setData({{QStringLiteral("user_name"), QStringLiteral("dora")},
                         {QStringLiteral("document_id"), QStringLiteral("9")},
                         {QStringLiteral("bound_book_id"), QStringLiteral("77")}}));
    const Answer answer = readingData({{QStringLiteral("document_id"), QStringLiteral("9")}}, dora);
    ASSERT_EQ(answer.code(), QStringLiteral("0"));
    const QVariantMap document = answer.json.value(QStringLiteral("document")).toMap();
    EXPECT_EQ(document.value(QStringLiteral("id")).toLongLong(), 9);
    EXPECT_EQ(document.value(QStringLiteral("book_id")).toLongLong(), 77);
    // An unbound document's book_id reads as 0, which can't be confused with a bound book, since 0
    // is refused as a book id elsewhere in these tests.
    const Answer unbound =
        readingData({{QStringLiteral("document_id"), QStringLiteral("10")}}, dora);
    EXPECT_EQ(unbound.json.value(QStringLiteral("document"))
                  .toMap()
                  .value(QStringLiteral("book_id"))
                  .toLongLong(),
              0);
}

TEST_F(ReadingDataTest, RefusesVisitorsAndUnclearSources) {
    const QByteArray dora = signIn(QStringLiteral("dora"));
    // Exactly one of book_id and document_id must be given, as a number above 0. "1 OR 1=1" begins
    // with a valid digit, so it is refused only if the whole text must be a number. Code 3 means
    // not signed in, code 1 means bad input.
    const struct {
        const char* name;
        Fields fields;
        QByteArray cookie;
        const char* code;
    } cases[] = {
        {"visitor", {{QStringLiteral("book_id"), QStringLiteral("1")}}, {}, "3"},
        {"neither id", {}, dora, "1"},
        {"both ids",
         {{QStringLiteral("book_id"), QStringLiteral("1")},
          {QStringLiteral("document_id"), QStringLiteral("2")}},
         dora,
         "1"},
        {"zero id", {{QStringLiteral("book_id"), QStringLiteral("0")}}, dora, "1"},
        {"not a number", {{QStringLiteral("book_id"), QStringLiteral("1 OR 1=1")}}, dora, "1"},
    };
    for (const auto& c : cases) {
        const Answer answer = readingData(c.fields, c.cookie);
        EXPECT_EQ(answer.code(), QLatin1String(c.code)) << c.name;
        // A refusal must not carry reading data alongside its error code.
        EXPECT_FALSE(answer.json.contains(QStringLiteral("total_time_in_seconds"))) << c.name;
    }
}

TEST_F(ReadingDataTest, SharesOfBooksAndNotesAreRecorded) {
    const QByteArray dora = signIn(QStringLiteral("dora"));
    // A book's id must be a number above 0, while a note's id may be text such as "n-5". The code
    // in each row also decides whether the share should show up in the list read afterwards.
    const struct {
        const char* name;
        const char* id;
        const char* type;
        QByteArray cookie;
        const char* code;
    } cases[] = {
        {"book", "12", "Book", dora, "0"},     {"visitor's book", "13", "Book", {}, "0"},
        {"note", "n-5", "Note", dora, "0"},    {"book by name", "abc", "Book", dora, "1"},
        {"zero book", "0", "Book", dora, "1"}, {"other type", "12", "Tweet", dora, "1"},
        {"no id", "", "Book", dora, "1"},
    };
    for (const auto& c : cases) {
        Fields fields{{QStringLiteral("share[source_type]"), QString::fromLatin1(c.type)}};
        // An empty id in the table stands for a missing field: share[source_id] is then not sent
        // at all.
        if (*c.id != 0) {
            fields.append({QStringLiteral("share[source_id]"), QString::fromLatin1(c.id)});
        }
        const Answer answer = share(fields, c.cookie);
        EXPECT_EQ(answer.code(), QLatin1String(c.code)) << c.name;
    }
    const QVariantList shares = server()
                                    .hook("GET", QStringLiteral("/shares"))
                                    .json.value(QStringLiteral("shares"))
                                    .toList();
    // Three of the seven rows are accepted: dora's book, the visitor's book and the note, in that
    // order. The hook gets no filter, so shares posted by another case on the same server would
    // change this count and the positions below.
    ASSERT_EQ(shares.size(), 3);
    EXPECT_EQ(shares[0].toMap().value(QStringLiteral("source_id")).toString(), u"12");
    EXPECT_TRUE(platform::Json::isNull(shares[1].toMap().value(QStringLiteral("user_id"))))
        << "a visitor's share belongs to no user";
    // With no user to hold it, the visitor's share is tied to the device id that share() sent.
    EXPECT_EQ(shares[1].toMap().value(QStringLiteral("device_id")).toString(), u"device-1");
    EXPECT_EQ(shares[2].toMap().value(QStringLiteral("source_type")).toString(), u"Note");
}

} // namespace
} // namespace storeservertest
