/*
 * Exercises what a reader gets to see of other people's book notes: the authors of a book, the
 * notes of a chapter, the like state of one note, and the notes a new server starts with. Notes
 * are planted through the server's test hook, which needs no session, and are then read back
 * through the community calls with a signed-in reader's cookie. The tests use book numbers and
 * user names of their own, so the notes of one do not turn up in the lists of another. The seeding
 * test is the exception: it starts servers itself on a private data directory, because it has to
 * restart one.
 */
#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

namespace storeservertest {
namespace {

// Wraps the community calls so that a test supplies the cookie and the user name separately. That
// lets a request claim a user while carrying no session.
class NotesCommunityTest : public StoreServerTest {
protected:
    // An empty user turns the request into a visitor's, with a device id in place of the user
    // name. The caller's field goes between the device fields and the test's own.
    static Answer community(const char* path, const QByteArray& cookie, const QString& user,
                            const Fields& fields) {
        const Fields caller{user.isEmpty()
                                ? QPair(QStringLiteral("device_id"), QStringLiteral("device-1"))
                                : QPair(QStringLiteral("qv_user_name"), user)};
        return getCommunity(QString::fromLatin1(path), deviceFields() + caller + fields, cookie);
    }
    // Asks for the like state of a note by its numeric id. The answer also carries the guid, which
    // is what the like calls take.
    static Answer recommended(const QByteArray& cookie, const QString& user, qint64 id) {
        return post(
            "/community/notes/recommended",
            encodeForm(deviceFields() + Fields{{QStringLiteral("qv_user_name"), user},
                                               {QStringLiteral("id"), QString::number(id)}}),
            cookie);
    }
    // Serves both directions: the path selects liking or unliking, and the fields are the same.
    // The note is named by its guid, not by its id.
    static Answer like(const char* path, const QByteArray& cookie, const QString& user,
                       const QString& guid) {
        return post(QByteArray("/community") + path,
                    encodeForm(deviceFields() + Fields{{QStringLiteral("qv_user_name"), user},
                                                       {QStringLiteral("entity_guid"), guid}}),
                    cookie);
    }
    // For answers whose body is a bare JSON array, which the object in the answer's json field
    // cannot hold.
    static QVariantList array(const Answer& answer) {
        return platform::Json::parseArray(answer.body).value;
    }
    // Stores a note straight through the hook and returns its id. The note belongs to whichever
    // user is named, so a test can write for authors who have not signed in. By default it is
    // public and sits in paragraph 1.
    static qint64 addNote(const QString& user, const QString& bookId, const QString& itemRef,
                          const QString& content, const QString& isPrivate = QStringLiteral("0"),
                          const QString& paragraph = QStringLiteral("1")) {
        const auto reply = server().hook("POST", QStringLiteral("/notes/note"),
                                         {{QStringLiteral("user_name"), user},
                                          {QStringLiteral("book_id"), bookId},
                                          {QStringLiteral("chapter_itemref"), itemRef},
                                          {QStringLiteral("from_para_index"), paragraph},
                                          {QStringLiteral("content"), content},
                                          {QStringLiteral("is_private"), isPrivate}});
        // Does not stop the test; after a failed call the id read below would be 0.
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("id")).toLongLong();
    }
};

TEST_F(NotesCommunityTest, AuthorsOfPublicNotesComeMostNotesFirstAndPageByTwenty) {
    const QByteArray cookie = signIn(QStringLiteral("list_reader"));
    // 22 authors with one public note each, one with three, one with only private notes and
    // one whose only note was deleted.
    for (int i = 0; i < 22; ++i) {
        // The number is padded to two digits, giving list_author00 to list_author21, so these are
        // 22 different authors.
        addNote(QStringLiteral("list_author%1").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("601"), QStringLiteral("c1"), QStringLiteral("abc"));
    }
    // Three notes of five characters each: the first entry is checked below for a count of 3 and a
    // content size of 15. Being the only author with more than one note also puts this one at the
    // head of the list.
    for (int i = 0; i < 3; ++i) {
        addNote(QStringLiteral("list_busy"), QStringLiteral("601"), QStringLiteral("c2"),
                QStringLiteral("12345"));
    }
    // The last argument makes the note private, so its author must not be listed.
    addNote(QStringLiteral("list_private"), QStringLiteral("601"), QStringLiteral("c1"),
            QStringLiteral("secret"), QStringLiteral("1"));
    // The note is stored as an ordinary public one and deleted by a second call, which needs the
    // id returned here.
    const qint64 gone = addNote(QStringLiteral("list_gone"), QStringLiteral("601"),
                                QStringLiteral("c1"), QStringLiteral("bye"));
    ASSERT_TRUE(server()
                    .hook("POST", QStringLiteral("/notes/change"),
                          {{QStringLiteral("id"), QString::number(gone)},
                           {QStringLiteral("deleted"), QStringLiteral("1")}})
                    .ok());
    QStringList names;
    QList<int> pageSizes;
    // Pages count from 0. With 23 authors to list, the third round asks for a page past the end
    // and must get an empty list, not an error.
    for (int page = 0; page < 3; ++page) {
        const Answer answer = community("/notes/users_list", cookie, QStringLiteral("list_reader"),
                                        {{QStringLiteral("book_id"), QStringLiteral("601")},
                                         {QStringLiteral("page"), QString::number(page)}});
        ASSERT_EQ(answer.status, 200);
        const QVariantList entries = array(answer);
        pageSizes.append(entries.size());
        for (const QVariant& entry : entries) {
            const QVariantMap user = entry.toMap().value(QStringLiteral("user")).toMap();
            names.append(user.value(QStringLiteral("qv_user_name")).toString());
            // The id is given out by the server, so the test can ask no more than that it is
            // positive.
            EXPECT_GT(user.value(QStringLiteral("id")).toLongLong(), 0);
            EXPECT_TRUE(user.contains(QStringLiteral("name")));
        }
        if (page == 0) {
            const QVariantMap first = entries.front().toMap();
            EXPECT_EQ(first.value(QStringLiteral("note_count")).toInt(), 3);
            EXPECT_EQ(first.value(QStringLiteral("content_size")).toInt(), 15);
        }
    }
    // 22 authors with one note and one with three make 23: a full page of 20, the remaining 3,
    // then nothing.
    EXPECT_EQ(pageSizes, (QList<int>{20, 3, 0}));
    ASSERT_EQ(names.size(), 23);
    EXPECT_EQ(names.front(), QStringLiteral("list_busy"));
    EXPECT_FALSE(names.contains(QStringLiteral("list_private")));
    EXPECT_FALSE(names.contains(QStringLiteral("list_gone")));
    // The return value is the number of entries removed, so 0 means that no author appeared twice,
    // within a page or across two of them.
    EXPECT_EQ(names.removeDuplicates(), 0);
}

TEST_F(NotesCommunityTest, AChapterAnswersItsPublicNotesByPlace) {
    const QByteArray cookie = signIn(QStringLiteral("chap_reader"));
    // The three notes are stored with paragraphs 9, 3 and 5, in that order. The expected answer 3,
    // 5, 9 therefore cannot come from the order of storing or of the ids.
    const qint64 later =
        addNote(QStringLiteral("chap_x"), QStringLiteral("602"), QStringLiteral("c2"),
                QStringLiteral("later"), QStringLiteral("0"), QStringLiteral("9"));
    const qint64 earlier =
        addNote(QStringLiteral("chap_y"), QStringLiteral("602"), QStringLiteral("c2"),
                QStringLiteral("earlier"), QStringLiteral("0"), QStringLiteral("3"));
    // The reader's own public note belongs in the answer too, between the two others.
    const qint64 own =
        addNote(QStringLiteral("chap_reader"), QStringLiteral("602"), QStringLiteral("c2"),
                QStringLiteral("mine"), QStringLiteral("0"), QStringLiteral("5"));
    // From here on come three notes that must stay out of the answer, each for one reason: it is
    // private, it is in another chapter, or it is in another book.
    addNote(QStringLiteral("chap_x"), QStringLiteral("602"), QStringLiteral("c2"),
            QStringLiteral("hidden"), QStringLiteral("1"));
    addNote(QStringLiteral("chap_x"), QStringLiteral("602"), QStringLiteral("c3"),
            QStringLiteral("elsewhere"));
    addNote(QStringLiteral("chap_x"), QStringLiteral("603"), QStringLiteral("c2"),
            QStringLiteral("another book"));
    const Answer answer =
        community("/notes/notes_by_chapter", cookie, QStringLiteral("chap_reader"),
                  {{QStringLiteral("book_id"), QStringLiteral("602")},
                   {QStringLiteral("chapter_itemref"), QStringLiteral("c2")}});
    ASSERT_EQ(answer.code(), QStringLiteral("0")) << answer.body.toStdString();
    QList<qint64> ids;
    for (const QVariant& note : answer.json.value(QStringLiteral("notes")).toList()) {
        ids.append(note.toMap().value(QStringLiteral("id")).toLongLong());
        EXPECT_FALSE(note.toMap().value(QStringLiteral("is_private")).toBool());
    }
    EXPECT_EQ(ids, (QList<qint64>{earlier, own, later}));
    // A visitor may read them too; a chapter without notes answers an empty list.
    const Answer visitor = community("/notes/notes_by_chapter", {}, QString(),
                                     {{QStringLiteral("book_id"), QStringLiteral("602")},
                                      {QStringLiteral("chapter_itemref"), QStringLiteral("c9")}});
    // An empty chapter is a success with code 0, not an error.
    EXPECT_EQ(visitor.code(), QStringLiteral("0"));
    EXPECT_TRUE(visitor.json.value(QStringLiteral("notes")).toList().isEmpty());
}

TEST_F(NotesCommunityTest, RefusesBadBookAndChapterParameters) {
    const QByteArray cookie = signIn(QStringLiteral("bad_reader"));
    const Fields none;
    // The rows are a missing book, a book together with a document sign, a negative page, a
    // missing chapter and a chapter without its book. All of them are sent with a valid session,
    // so the parameters are left as the cause of the refusal.
    struct Case {
        const char* path;
        Fields fields;
    } cases[] = {
        {"/notes/users_list", none},
        {"/notes/users_list",
         {{QStringLiteral("book_id"), QStringLiteral("1")},
          {QStringLiteral("document_sign"), QStringLiteral("abc")}}},
        {"/notes/users_list",
         {{QStringLiteral("book_id"), QStringLiteral("1")},
          {QStringLiteral("page"), QStringLiteral("-1")}}},
        {"/notes/notes_by_chapter", {{QStringLiteral("book_id"), QStringLiteral("1")}}},
        {"/notes/notes_by_chapter", {{QStringLiteral("chapter_itemref"), QStringLiteral("c1")}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(community(c.path, cookie, QStringLiteral("bad_reader"), c.fields).code(),
                  QStringLiteral("1"))
            << c.path;
    }
}

TEST_F(NotesCommunityTest, AReaderLikesANoteThroughItsGuid) {
    const QByteArray fan = signIn(QStringLiteral("like_fan"));
    const QByteArray other = signIn(QStringLiteral("like_other"));
    const qint64 id = addNote(QStringLiteral("like_author"), QStringLiteral("604"),
                              QStringLiteral("c1"), QStringLiteral("liked"));
    // Read before anyone has liked the note, to fix the starting state and to obtain the guid.
    const Answer before = recommended(fan, QStringLiteral("like_fan"), id);
    ASSERT_EQ(before.code(), QStringLiteral("0")) << before.body.toStdString();
    EXPECT_FALSE(before.json.value(QStringLiteral("recommended")).toBool());
    const QString guid = before.json.value(QStringLiteral("guid")).toString();
    // Fatal, because the like calls below would otherwise be aimed at something that is not this
    // note.
    ASSERT_EQ(guid, QStringLiteral("note-%1").arg(id));

    // The steps build on each other, so their order matters: the count goes 1, 2, 1. The cookie is
    // a pointer to one of the two sessions above. The fanLikes field holds what the first reader
    // must see after the step, whoever took it.
    struct Step {
        const char* path;
        const QByteArray* cookie;
        QString user;
        bool fanLikes;
        int likes;
    } steps[] = {
        {"/recommends/like", &fan, QStringLiteral("like_fan"), true, 1},
        {"/recommends/like", &other, QStringLiteral("like_other"), true, 2},
        {"/recommends/unlike", &fan, QStringLiteral("like_fan"), false, 1},
    };
    for (const Step& step : steps) {
        const Answer liked = like(step.path, *step.cookie, step.user, guid);
        EXPECT_EQ(liked.json.value(QStringLiteral("recommend_num")).toInt(), step.likes)
            << step.path;
        // Asked as the first reader in every round. After the other reader's like, the flag must
        // still be true for the first one while the count has risen to 2.
        const Answer state = recommended(fan, QStringLiteral("like_fan"), id);
        EXPECT_EQ(state.json.value(QStringLiteral("recommended")).toBool(), step.fanLikes)
            << step.path;
        EXPECT_EQ(state.json.value(QStringLiteral("recommend_num")).toInt(), step.likes);
    }
}

TEST_F(NotesCommunityTest, OnlyVisibleNotesAnswerTheirLikeState) {
    const QByteArray reader = signIn(QStringLiteral("state_reader"));
    const qint64 hidden = addNote(QStringLiteral("state_author"), QStringLiteral("605"),
                                  QStringLiteral("c1"), QStringLiteral("x"), QStringLiteral("1"));
    // Private like the note above, but written by the reader who asks, so it must be answered.
    const qint64 mine = addNote(QStringLiteral("state_reader"), QStringLiteral("605"),
                                QStringLiteral("c1"), QStringLiteral("y"), QStringLiteral("1"));
    const qint64 deleted = addNote(QStringLiteral("state_author"), QStringLiteral("605"),
                                   QStringLiteral("c1"), QStringLiteral("z"));
    ASSERT_TRUE(server()
                    .hook("POST", QStringLiteral("/notes/change"),
                          {{QStringLiteral("id"), QString::number(deleted)},
                           {QStringLiteral("deleted"), QStringLiteral("1")}})
                    .ok());
    // A private note of somebody else, a deleted one and one that does not exist all get the same
    // code -1, so the answer does not tell them apart.
    struct Case {
        const char* name;
        qint64 id;
        QByteArray cookie;
        const char* code;
    } cases[] = {
        {"another reader's private note", hidden, reader, "-1"},
        {"a deleted note", deleted, reader, "-1"},
        {"no such note", 987654321, reader, "-1"},
        {"the reader's own private note", mine, reader, "0"},
        {"no session", mine, {}, "3"},
    };
    for (const Case& c : cases) {
        // The user name is the same in each row. The "no session" row thus claims the note's own
        // author and is refused with 3 because the cookie is missing.
        EXPECT_EQ(recommended(c.cookie, QStringLiteral("state_reader"), c.id).code(),
                  QLatin1String(c.code))
            << c.name;
    }
}

TEST_F(NotesCommunityTest, AFreshServerHasOtherReadersNotesOnTheSeedBooks) {
    const QByteArray cookie = signIn(QStringLiteral("seed_reader"));
    // The id of the seeded book is looked up through the search, so the test does not depend on
    // the number the server gave it.
    const Answer found = postFunction(
        QStringLiteral("searchBookV2"),
        deviceFields() + Fields{{QStringLiteral("body"), QStringLiteral("{\"keyword\":\"论语\","
                                                                        "\"pageSize\":10,"
                                                                        "\"currentPage\":1}")}});
    const QVariantList books = found.json.value(QStringLiteral("bookList")).toList();
    ASSERT_FALSE(books.isEmpty()) << found.body.toStdString();
    const QString bookId = books.front().toMap().value(QStringLiteral("ebookId")).toString();
    const Answer authors = community("/notes/users_list", cookie, QStringLiteral("seed_reader"),
                                     {{QStringLiteral("book_id"), bookId}});
    QStringList names;
    // Takes the display name and not the account name that the paging test compares.
    for (const QVariant& entry : array(authors)) {
        names.append(entry.toMap()
                         .value(QStringLiteral("user"))
                         .toMap()
                         .value(QStringLiteral("name"))
                         .toString());
    }
    // Both lists are sorted before comparing, so this test checks who wrote notes and leaves the
    // order open.
    names.sort();
    QStringList expected{QString::fromUtf8("手机读者"), QString::fromUtf8("普通读者"),
                         QString::fromUtf8("林间读书人"), QString::fromUtf8("月下书友"),
                         // two of the community's seeded people
                         QString::fromUtf8("林秋读书"), QString::fromUtf8("陈默")};
    expected.sort();
    EXPECT_EQ(names, expected);
    const Answer chapter =
        community("/notes/notes_by_chapter", cookie, QStringLiteral("seed_reader"),
                  {{QStringLiteral("book_id"), bookId},
                   {QStringLiteral("chapter_itemref"), QStringLiteral("c1")}});
    const QVariantList notes = chapter.json.value(QStringLiteral("notes")).toList();
    // Fatal, since the first note is read right after it.
    ASSERT_EQ(notes.size(), 6);
    const QVariantMap first = notes.front().toMap();
    EXPECT_EQ(first.value(QStringLiteral("quote_text")).toString(),
              QString::fromUtf8("学而时习之，不亦说乎"));
    EXPECT_EQ(first.value(QStringLiteral("from_para_index")).toInt(), 1);
    // The quoted text has ten characters and 14 - 4 = 10, so the end offset lies just past the
    // last quoted character.
    EXPECT_EQ(first.value(QStringLiteral("from_offset_in_para")).toInt(), 4);
    EXPECT_EQ(first.value(QStringLiteral("to_offset_in_para")).toInt(), 14);
    EXPECT_EQ(first.value(QStringLiteral("chapter_name")).toString(),
              QString::fromUtf8("学而第一"));
}

// Needs a server it can stop and start again, so it does not use the fixture and its server.
TEST(NotesSeedTest, TheSeedNotesComeOnceHoweverOftenTheServerStarts) {
    // Declared before the servers, so it is destroyed after them and the directory stays in place
    // while they run.
    const QTemporaryDir data;
    const testsupport::StoreServer::Options options{{}, data.path(), false};
    // Asks without a user name, so that the count covers the notes of all authors.
    const auto storedNotes = [](const testsupport::StoreServer& server) {
        return server.hook("GET", QStringLiteral("/notes"))
            .json.value(QStringLiteral("notes"))
            .toList()
            .size();
    };
    {
        // The inner block ends the first server before the second one starts on the same
        // directory.
        testsupport::StoreServer first(options);
        ASSERT_TRUE(first.isRunning()) << first.startError().toStdString();
        EXPECT_EQ(storedNotes(first), 16);
    }
    testsupport::StoreServer second(options);
    ASSERT_TRUE(second.isRunning()) << second.startError().toStdString();
    // Seeding a second time would leave 32 notes instead of 16.
    EXPECT_EQ(storedNotes(second), 16);
}

} // namespace
} // namespace storeservertest
