/*
 * Exercises how an app keeps its own notes in step with the server: fetching changes page by page
 * from a cursor, and pushing a batch of create, update and destroy actions. Most tests plant notes
 * through the server's test hook with chosen times, then compare what a fetch or push answers with
 * what is stored. A fetch is ordered by time of change and then by id, and its cursor is made from
 * the last note received. A push answers with one result per action in the same order, unless a
 * test has queued a script that reshapes the reply. User names and book numbers differ from test
 * to test, which keeps their notes apart.
 */
#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

namespace storeservertest {
namespace {

constexpr qint64 kSecond = 1425169800; // 2015-03-01T08:30:00+08:00

// Reads the literal as UTF-8, which the Chinese texts need; a Latin-1 conversion would turn each
// of their bytes into a character.
QString text(const char* value) {
    return QString::fromUtf8(value);
}

// A note text as the app sends it in a push: a backslash before every character a search
// syntax treats specially, then percent-escaped.
QString escapedForPush(const QString& value) {
    // The order of the two layers matters: backslashes first, then the percent escapes, which
    // cover the added backslashes as well. For example a-b becomes a\-b and then a%5C-b, the
    // hyphen being left as it is by the percent escape.
    QString slashed;
    for (const QChar c : value) {
        // A line break becomes two characters, a backslash and the letter n, and not a backslash
        // followed by a real line break.
        if (c == u'\n') {
            slashed += QStringLiteral("\\n");
        } else if (QStringLiteral("\\+-&!(){}[]^~*?:\"/").contains(c)) {
            slashed += u'\\';
            slashed += c;
        } else {
            slashed += c;
        }
    }
    // Percent-encoding works on the UTF-8 bytes and leaves plain ASCII, so the Latin-1 conversion
    // loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(slashed));
}

// Its helpers cover the two sides that the tests compare: requests made as the app makes them, and
// the hook that plants notes and reads back what is stored.
class NotesSyncTest : public StoreServerTest {
protected:
    // The fetch as the app builds it: its own parameters joined with "&&", then the device
    // parameters.
    static Answer fetch(const QByteArray& cookie, const QString& user, const QString& rest) {
        // The remaining parameters are appended as they stand, without escaping, so a test can
        // send broken ones. The doubled ampersand leaves an empty parameter that the server has to
        // skip.
        return get(
            "/community/notes/user_book_notes.json?qv_user_name=" + QUrl::toPercentEncoding(user) +
                "&&" + rest.toUtf8() + '&' + encodeForm(deviceFields()),
            cookie);
    }
    // A push of `actions`: the body "notes=" and the JSON text, as the app sends it.
    static Answer push(const QByteArray& cookie, const QString& user, const QVariantList& actions) {
        // The JSON goes into the body without form encoding. The texts in it come from
        // escapedForPush where they hold special characters, so an ampersand in a note travels as
        // %26 and does not split the form.
        const auto json =
            platform::Json::serialize(QVariantMap{{QStringLiteral("notes"), actions}});
        return post("/community/notes/sync.json?qv_user_name=" + QUrl::toPercentEncoding(user) +
                        '&' + encodeForm(deviceFields()),
                    "notes=" + json.value, cookie);
    }
    // An accepted push answers with a bare array, while a refused one carries a code that is read
    // from the answer itself.
    static QVariantList results(const Answer& answer) {
        return platform::Json::parseArray(answer.body).value;
    }
    static QVariantList notesOf(const Answer& answer) {
        return answer.json.value(QStringLiteral("notes")).toList();
    }
    // Keeps the order of the answer, so comparing the result also checks the sorting.
    static QList<qint64> idsOf(const Answer& answer) {
        QList<qint64> ids;
        for (const QVariant& note : notesOf(answer)) {
            ids.append(note.toMap().value(QStringLiteral("id")).toLongLong());
        }
        return ids;
    }
    static testsupport::StoreServer::HookReply hook(const char* method, const char* path,
                                                    const Fields& fields) {
        return server().hook(method, QString::fromLatin1(path), fields);
    }
    // The id of one note stored through the hook.
    static qint64 addNote(const Fields& fields) {
        // The fields are passed on unchanged, so whatever a test leaves out is up to the server.
        // The check is not fatal, and after a failure the id is 0.
        const auto reply = hook("POST", "/notes/note", fields);
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("id")).toLongLong();
    }
    // Looks the note up in the stored data and not through a fetch, so deleted notes are found
    // with their fields. An unknown id gives an empty map, in which every field is absent.
    static QVariantMap storedNote(const QString& user, qint64 id) {
        const auto reply = hook("GET", "/notes", {{QStringLiteral("user_name"), user}});
        for (const QVariant& note : reply.json.value(QStringLiteral("notes")).toList()) {
            if (note.toMap().value(QStringLiteral("id")).toLongLong() == id) {
                return note.toMap();
            }
        }
        return {};
    }
    // A complete create action with numbers sent as text. The three free texts go through
    // escapedForPush, so a test passes plain content and expects the same plain content in the
    // store.
    static QVariantMap create(const QString& bookId, const QString& content) {
        return {{QStringLiteral("action"), QStringLiteral("create")},
                {QStringLiteral("book_id"), bookId},
                {QStringLiteral("chapter_name"), escapedForPush(text("第一章"))},
                {QStringLiteral("chapter_id"), QStringLiteral("2")},
                {QStringLiteral("chapter_playorder"), QStringLiteral("2")},
                {QStringLiteral("chapter_itemref"), QStringLiteral("c3")},
                {QStringLiteral("written_at"), QStringLiteral("1425169700")},
                {QStringLiteral("from_para_index"), QStringLiteral("4")},
                {QStringLiteral("from_offset_in_para"), QStringLiteral("1")},
                {QStringLiteral("to_para_index"), QStringLiteral("5")},
                {QStringLiteral("to_offset_in_para"), QStringLiteral("9")},
                {QStringLiteral("content"), escapedForPush(content)},
                {QStringLiteral("quote_text"), escapedForPush(text("道可道"))},
                {QStringLiteral("is_private"), QStringLiteral("0")}};
    }
};

TEST_F(NotesSyncTest, PagesThroughNotesOfOneSecondOnceEach) {
    const QByteArray cookie = signIn(QStringLiteral("pager"));
    // 60 notes in one second, then 10 in the next.
    const auto first = hook("POST", "/notes/seed",
                            {{QStringLiteral("user_name"), QStringLiteral("pager")},
                             {QStringLiteral("book_id"), QStringLiteral("501")},
                             {QStringLiteral("count"), QStringLiteral("60")},
                             {QStringLiteral("first_updated_at"), QString::number(kSecond)},
                             {QStringLiteral("per_second"), QStringLiteral("60")}});
    ASSERT_TRUE(first.ok()) << first.body.toStdString();
    // These ten notes fall one second after the sixty, so the paging has to cross from one second
    // into the next.
    ASSERT_TRUE(hook("POST", "/notes/seed",
                     {{QStringLiteral("user_name"), QStringLiteral("pager")},
                      {QStringLiteral("book_id"), QStringLiteral("501")},
                      {QStringLiteral("count"), QStringLiteral("10")},
                      {QStringLiteral("first_updated_at"), QString::number(kSecond + 1)},
                      {QStringLiteral("per_second"), QStringLiteral("10")}})
                    .ok());
    // The first batch's first id is enough, because the ids of both batches are expected to follow
    // on without a gap.
    const qint64 firstId = first.json.value(QStringLiteral("first_id")).toLongLong();

    QList<qint64> seen;
    QList<int> totals;
    QString cursor;
    // The limit of ten rounds ends the test even if the cursor does not advance; four rounds are
    // expected.
    for (int page = 0; page < 10; ++page) {
        // The cursor is empty in the first round, which asks for the book from its beginning.
        const Answer answer =
            fetch(cookie, QStringLiteral("pager"),
                  QStringLiteral("book_id=501") + cursor + QStringLiteral("&&count=25"));
        ASSERT_EQ(answer.code(), QStringLiteral("0")) << answer.body.toStdString();
        const QVariantList notes = notesOf(answer);
        // Recorded before the empty page ends the loop, so the closing 0 is part of the list. The
        // value is the number of notes on this page, not in the whole book.
        totals.append(answer.json.value(QStringLiteral("total")).toInt());
        if (notes.isEmpty()) {
            break;
        }
        seen += idsOf(answer);
        // The cursor needs both the second and the id. The first page ends at the 25th of 60 notes
        // that share one second; with the time alone, the next page would start again at the first
        // of them.
        const QVariantMap last = notes.last().toMap();
        // The server sends the time as text with an offset, while the cursor wants seconds since
        // the epoch.
        const qint64 lastSecond =
            QDateTime::fromString(last.value(QStringLiteral("updated_at")).toString(), Qt::ISODate)
                .toSecsSinceEpoch();
        cursor = QStringLiteral("&&since_updated_at=%1&&since_id=%2")
                     .arg(lastSecond)
                     .arg(last.value(QStringLiteral("id")).toLongLong());
    }
    QList<qint64> expected;
    // 60 and 10 notes make 70 ids in a row. The comparison shows at once that none is missing,
    // repeated or out of order.
    for (qint64 id = firstId; id < firstId + 70; ++id) {
        expected.append(id);
    }
    EXPECT_EQ(seen, expected);
    // 25 + 25 + 20 = 70, followed by the empty page that ends the loop.
    EXPECT_EQ(totals, (QList<int>{25, 25, 20, 0}));
}

TEST_F(NotesSyncTest, ACursorStartsAtItsSecondOrAfterItsNote) {
    const QByteArray cookie = signIn(QStringLiteral("cursor"));
    const auto seeded = hook("POST", "/notes/seed",
                             {{QStringLiteral("user_name"), QStringLiteral("cursor")},
                              {QStringLiteral("book_id"), QStringLiteral("502")},
                              {QStringLiteral("count"), QStringLiteral("6")},
                              {QStringLiteral("first_updated_at"), QString::number(kSecond)},
                              {QStringLiteral("per_second"), QStringLiteral("3")}});
    ASSERT_TRUE(seeded.ok());
    // Six notes at three per second: id0 to id0 + 2 fall in the first second, id0 + 3 to id0 + 5
    // in the next.
    const qint64 id0 = seeded.json.value(QStringLiteral("first_id")).toLongLong();
    // A time alone includes the notes of that very second; with an id beside it, the answer begins
    // after that note and goes on into later seconds. From the first second and id0 + 2, the last
    // note of that second, a count of 2 gives id0 + 3 and id0 + 4 and leaves out id0 + 5.
    struct Case {
        QString query;
        QList<qint64> ids;
    } cases[] = {
        {QStringLiteral("&&count=25"), {id0, id0 + 1, id0 + 2, id0 + 3, id0 + 4, id0 + 5}},
        {QStringLiteral("&&since_updated_at=%1&&count=25").arg(kSecond),
         {id0, id0 + 1, id0 + 2, id0 + 3, id0 + 4, id0 + 5}},
        {QStringLiteral("&&since_updated_at=%1&&count=25").arg(kSecond + 1),
         {id0 + 3, id0 + 4, id0 + 5}},
        {QStringLiteral("&&since_updated_at=%1&&since_id=%2&&count=25").arg(kSecond).arg(id0 + 1),
         {id0 + 2, id0 + 3, id0 + 4, id0 + 5}},
        {QStringLiteral("&&since_updated_at=%1&&since_id=%2&&count=2").arg(kSecond).arg(id0 + 2),
         {id0 + 3, id0 + 4}},
        {QStringLiteral("&&since_updated_at=%1&&count=25").arg(kSecond + 2), {}},
    };
    // The last row starts after the newest note and must be a success with an empty list.
    for (const Case& c : cases) {
        const Answer answer =
            fetch(cookie, QStringLiteral("cursor"), QStringLiteral("book_id=502") + c.query);
        ASSERT_EQ(answer.code(), QStringLiteral("0")) << c.query.toStdString();
        EXPECT_EQ(idsOf(answer), c.ids) << c.query.toStdString();
        EXPECT_EQ(answer.json.value(QStringLiteral("total")).toInt(), c.ids.size());
    }
}

TEST_F(NotesSyncTest, TheAuthorSeesTombstonesAndOthersOnlyWhatWasPublic) {
    const QByteArray author = signIn(QStringLiteral("tomb_author"));
    const QByteArray reader = signIn(QStringLiteral("tomb_reader"));
    // Stores one note of the author at a given second. The flags are text because the hook takes
    // form fields.
    const auto note = [](const char* content, const char* isPrivate, const char* deleted,
                         qint64 second) {
        return addNote({{QStringLiteral("user_name"), QStringLiteral("tomb_author")},
                        {QStringLiteral("book_id"), QStringLiteral("503")},
                        {QStringLiteral("content"), QString::fromLatin1(content)},
                        {QStringLiteral("is_private"), QString::fromLatin1(isPrivate)},
                        {QStringLiteral("deleted"), QString::fromLatin1(deleted)},
                        {QStringLiteral("updated_at"), QString::number(second)}});
    };
    // The five notes get rising times, so the fetch order is known. The changes below move two of
    // them to the end, at 5 and 6 seconds.
    const qint64 publicNote = note("public", "0", "0", kSecond);
    const qint64 privateNote = note("private", "1", "0", kSecond + 1);
    const qint64 publicGone = note("public then deleted", "0", "0", kSecond + 2);
    // Private and deleted from the moment it is stored, so other readers have had no chance to see
    // it.
    const qint64 privateGone = note("private and deleted", "1", "1", kSecond + 3);
    const qint64 madePrivate = note("public then private", "0", "0", kSecond + 4);
    // The change carries a later time, so a reader whose cursor is already past the note's first
    // time still gets the deletion.
    ASSERT_TRUE(hook("POST", "/notes/change",
                     {{QStringLiteral("id"), QString::number(publicGone)},
                      {QStringLiteral("deleted"), QStringLiteral("1")},
                      {QStringLiteral("updated_at"), QString::number(kSecond + 5)}})
                    .ok());
    // A public note turned private, which the author and the other readers must be shown
    // differently.
    ASSERT_TRUE(hook("POST", "/notes/change",
                     {{QStringLiteral("id"), QString::number(madePrivate)},
                      {QStringLiteral("is_private"), QStringLiteral("1")},
                      {QStringLiteral("updated_at"), QString::number(kSecond + 6)}})
                    .ok());

    // (id, deleted) in the order of the fetch.
    using Seen = QList<QPair<qint64, bool>>;
    const auto seen = [](const Answer& answer) {
        Seen list;
        for (const QVariant& value : notesOf(answer)) {
            const QVariantMap object = value.toMap();
            list.append({object.value(QStringLiteral("id")).toLongLong(),
                         object.value(QStringLiteral("deleted")).toBool()});
        }
        return list;
    };
    // The author gets all five in order of their last change: the first at 0 seconds, then those
    // at 1, 3, 5 and 6. The note made private counts as living here.
    const Answer own = fetch(author, QStringLiteral("tomb_author"), QStringLiteral("book_id=503"));
    EXPECT_EQ(seen(own), (Seen{{publicNote, false},
                               {privateNote, false},
                               {privateGone, true},
                               {publicGone, true},
                               {madePrivate, false}}));
    // To read someone else's notes the fetch needs the numeric user id, which the sign-in hook
    // gives for a name. The session used is still the reader's.
    const Answer others =
        fetch(reader, QStringLiteral("tomb_reader"),
              QStringLiteral("book_id=503&&user_id=%1")
                  .arg(hook("POST", "/sign-in",
                            {{QStringLiteral("user_name"), QStringLiteral("tomb_author")}})
                           .json.value(QStringLiteral("user_id"))
                           .toLongLong()));
    // Others see the note made private as deleted, so that a copy fetched earlier can go. The two
    // notes that were private from the start are left out completely, without even a tombstone.
    EXPECT_EQ(seen(others), (Seen{{publicNote, false}, {publicGone, true}, {madePrivate, true}}));
    // A tombstone carries only its id, the flag and the time.
    const QVariantMap tombstone = notesOf(others).at(1).toMap();
    // The keys of a QVariantMap come out sorted, so the expected list has to be in alphabetical
    // order.
    EXPECT_EQ(tombstone.keys(), (QStringList{QStringLiteral("deleted"), QStringLiteral("id"),
                                             QStringLiteral("updated_at")}));
    // The time of the deletion, kSecond + 5, and not the kSecond + 2 at which the note was stored.
    EXPECT_EQ(tombstone.value(QStringLiteral("updated_at")).toString(),
              QStringLiteral("2015-03-01T08:30:05+08:00"));
}

TEST_F(NotesSyncTest, ANoteObjectCarriesEveryFieldTheAppReads) {
    const QByteArray cookie = signIn(QStringLiteral("fields_author"));
    // The chapter, paragraph and offset fields have values that mostly differ, and so do the texts
    // and times, so fields swapped by the server would show up.
    const qint64 id = addNote({{QStringLiteral("user_name"), QStringLiteral("fields_author")},
                               {QStringLiteral("book_id"), QStringLiteral("504")},
                               {QStringLiteral("chapter_id"), QStringLiteral("3")},
                               {QStringLiteral("chapter_itemref"), QStringLiteral("c4")},
                               {QStringLiteral("chapter_name"), text("第三章")},
                               {QStringLiteral("from_para_index"), QStringLiteral("2")},
                               {QStringLiteral("from_offset_in_para"), QStringLiteral("5")},
                               {QStringLiteral("to_para_index"), QStringLiteral("3")},
                               {QStringLiteral("to_offset_in_para"), QStringLiteral("7")},
                               {QStringLiteral("content"), text("想法")},
                               {QStringLiteral("quote_text"), text("原文")},
                               {QStringLiteral("written_at"), QString::number(kSecond - 60)},
                               {QStringLiteral("updated_at"), QString::number(kSecond)}});
    const Answer answer =
        fetch(cookie, QStringLiteral("fields_author"), QStringLiteral("book_id=504"));
    ASSERT_EQ(notesOf(answer).size(), 1);
    const QVariantMap note = notesOf(answer).front().toMap();
    // The two times are given as the app reads them, with the +08:00 offset; writing was 60
    // seconds before the update, hence 08:29 against 08:30. The fields for documents and PDF pages
    // must be present as 0 for a note in a book.
    const QVariantMap expected{
        {QStringLiteral("id"), id},
        {QStringLiteral("deleted"), false},
        {QStringLiteral("updated_at"), QStringLiteral("2015-03-01T08:30:00+08:00")},
        {QStringLiteral("written_at"), QStringLiteral("2015-03-01T08:29:00+08:00")},
        {QStringLiteral("book_id"), 504},
        {QStringLiteral("document_id"), 0},
        {QStringLiteral("qv_user_name"), QStringLiteral("fields_author")},
        {QStringLiteral("chapter_id"), 3},
        {QStringLiteral("chapter_itemref"), QStringLiteral("c4")},
        {QStringLiteral("chapter_name"), text("第三章")},
        {QStringLiteral("from_para_index"), 2},
        {QStringLiteral("from_offset_in_para"), 5},
        {QStringLiteral("to_para_index"), 3},
        {QStringLiteral("to_offset_in_para"), 7},
        {QStringLiteral("content"), text("想法")},
        {QStringLiteral("quote_text"), text("原文")},
        {QStringLiteral("pdf_page"), 0},
        {QStringLiteral("is_private"), false},
        {QStringLiteral("guid"), QStringLiteral("note-%1").arg(id)},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // Compared as text, so it does not matter which number type the JSON parser picks. A
        // missing field reads as an empty string and fails against each of these values.
        EXPECT_EQ(note.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    }
    EXPECT_GT(note.value(QStringLiteral("user_id")).toLongLong(), 0);
    // Only its presence is checked, not its value.
    EXPECT_TRUE(note.contains(QStringLiteral("pdf_offset_x")));
}

TEST_F(NotesSyncTest, APushCreatesUpdatesAndDestroysInOrder) {
    const QByteArray cookie = signIn(QStringLiteral("pusher"));
    // Sets the server's time, because the checks at the end expect the pushed notes to carry
    // exactly kSecond as their time of change.
    ASSERT_TRUE(
        hook("POST", "/notes/clock", {{QStringLiteral("now"), QString::number(kSecond)}}).ok());
    // Starts ten seconds before the server's time, so the update in the push must move its time
    // visibly.
    const qint64 kept = addNote({{QStringLiteral("user_name"), QStringLiteral("pusher")},
                                 {QStringLiteral("book_id"), QStringLiteral("42")},
                                 {QStringLiteral("content"), QStringLiteral("old")},
                                 {QStringLiteral("updated_at"), QString::number(kSecond - 10)}});
    const qint64 doomed = addNote({{QStringLiteral("user_name"), QStringLiteral("pusher")},
                                   {QStringLiteral("book_id"), QStringLiteral("42")}});
    // The same book but another user, so the refusal in the push depends on the owner alone.
    const qint64 othersNote = addNote({{QStringLiteral("user_name"), QStringLiteral("bystander")},
                                       {QStringLiteral("book_id"), QStringLiteral("42")}});
    // Holds characters that matter to both layers of escaping: hyphen, parentheses, quotes and the
    // line break for the backslashes; percent sign, ampersand and Chinese text for the percent
    // escape.
    const QString written = text("a-b (c) \"q\" 100% & more\n第二行");
    // The order is part of the test. The same note is destroyed twice, and a later update then
    // meets it already gone.
    const QVariantList actions{
        create(QStringLiteral("42"), written),
        QVariantMap{{QStringLiteral("action"), QStringLiteral("update")},
                    {QStringLiteral("id"), QString::number(kept)},
                    {QStringLiteral("content"), escapedForPush(QStringLiteral("new"))},
                    {QStringLiteral("quote_text"), QString()},
                    {QStringLiteral("is_private"), QStringLiteral("1")},
                    {QStringLiteral("written_at"), QStringLiteral("1425169790")}},
        QVariantMap{{QStringLiteral("action"), QStringLiteral("destroy")},
                    {QStringLiteral("id"), QString::number(doomed)}},
        QVariantMap{{QStringLiteral("action"), QStringLiteral("destroy")},
                    {QStringLiteral("id"), QString::number(doomed)}},
        QVariantMap{{QStringLiteral("action"), QStringLiteral("update")},
                    {QStringLiteral("id"), QString::number(othersNote)}},
        QVariantMap{{QStringLiteral("action"), QStringLiteral("update")},
                    {QStringLiteral("id"), QString::number(doomed)}},
        QVariantMap{{QStringLiteral("action"), QStringLiteral("destroy")},
                    {QStringLiteral("id"), QStringLiteral("999999999")}},
        QVariantMap{{QStringLiteral("action"), QStringLiteral("create")},
                    {QStringLiteral("content"), QStringLiteral("no book")}},
        QVariantMap{{QStringLiteral("action"), QStringLiteral("create")},
                    {QStringLiteral("document_id"), QStringLiteral("987654")}},
        QVariantMap{{QStringLiteral("action"), QStringLiteral("rename")}},
    };
    const Answer answer = push(cookie, QStringLiteral("pusher"), actions);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    const QVariantList replies = results(answer);
    // Fatal, because the loop below reads the expected results by the same index.
    ASSERT_EQ(replies.size(), actions.size()) << answer.body.toStdString();
    // (code, success) of each result.
    const QList<QPair<int, bool>> expected{{0, true},  {0, true},  {0, true},  {0, true},
                                           {1, false}, {1, false}, {1, false}, {2, false},
                                           {2, false}, {2, false}};
    // The first four succeed, the repeated destroy among them. Code 1 goes to somebody else's
    // note, the one destroyed earlier and an unknown id. Code 2 goes to a create with neither book
    // nor document, a create in an unknown document and an unknown action. A failed action does
    // not stop the ones after it.
    for (qsizetype i = 0; i < replies.size(); ++i) {
        const QVariantMap result = replies[i].toMap();
        EXPECT_EQ(result.value(QStringLiteral("code")).toInt(), expected[i].first) << i;
        EXPECT_EQ(result.value(QStringLiteral("success")).toBool(), expected[i].second) << i;
    }
    const qint64 created = replies[0].toMap().value(QStringLiteral("id")).toLongLong();
    // The created note gets an id above one given out earlier, so ids keep rising.
    EXPECT_GT(created, doomed);
    EXPECT_EQ(replies[1].toMap().value(QStringLiteral("id")).toLongLong(), kept);

    const QVariantMap stored = storedNote(QStringLiteral("pusher"), created);
    // The stored text equals the one before escaping, so the server has undone the percent escapes
    // and then the backslashes.
    EXPECT_EQ(stored.value(QStringLiteral("content")).toString(), written);
    EXPECT_EQ(stored.value(QStringLiteral("chapter_name")).toString(), text("第一章"));
    EXPECT_EQ(stored.value(QStringLiteral("quote_text")).toString(), text("道可道"));
    EXPECT_EQ(stored.value(QStringLiteral("chapter_itemref")).toString(), QStringLiteral("c3"));
    EXPECT_EQ(stored.value(QStringLiteral("chapter_id")).toLongLong(), 2);
    EXPECT_EQ(stored.value(QStringLiteral("book_id")).toLongLong(), 42);
    EXPECT_EQ(stored.value(QStringLiteral("to_offset_in_para")).toLongLong(), 9);
    EXPECT_EQ(stored.value(QStringLiteral("is_private")).toLongLong(), 0);
    EXPECT_EQ(stored.value(QStringLiteral("written_at")).toLongLong(), 1425169700);
    // The time of change comes from the server's clock, while the time of writing above is the one
    // the app sent.
    EXPECT_EQ(stored.value(QStringLiteral("updated_at")).toLongLong(), kSecond);
    const QVariantMap updated = storedNote(QStringLiteral("pusher"), kept);
    EXPECT_EQ(updated.value(QStringLiteral("content")).toString(), QStringLiteral("new"));
    EXPECT_EQ(updated.value(QStringLiteral("is_private")).toLongLong(), 1);
    EXPECT_EQ(updated.value(QStringLiteral("updated_at")).toLongLong(), kSecond);
    // Destroying marks the note and keeps it stored, which is what lets later fetches report it as
    // deleted.
    EXPECT_EQ(storedNote(QStringLiteral("pusher"), doomed).value(QStringLiteral("deleted")), 1);
    ASSERT_TRUE(hook("POST", "/notes/clock", {{QStringLiteral("now"), QStringLiteral("0")}}).ok());
}

TEST_F(NotesSyncTest, APushMayBeLargerThanOtherCommunityRequests) {
    const QByteArray cookie = signIn(QStringLiteral("big_pusher"));
    // 800 creates with 500 characters of content each come to 400,000 characters before the other
    // fields and the JSON around them.
    const QVariantList actions(800, create(QStringLiteral("44"), QString(500, QLatin1Char('x'))));
    const Answer answer = push(cookie, QStringLiteral("big_pusher"), actions);
    const QVariantList replies = results(answer);
    // A failure prints just the first 200 bytes of the answer, which may be very long.
    ASSERT_EQ(replies.size(), 800) << answer.body.left(200).toStdString();
    // The last action was accepted too, so the batch was worked through to its end.
    EXPECT_EQ(replies.last().toMap().value(QStringLiteral("code")).toInt(), 0);
}

TEST_F(NotesSyncTest, ADocumentsNotesGoByItsSign) {
    const QByteArray cookie = signIn(QStringLiteral("doc_reader"));
    // The document has to be registered first: the call ties its sign to an id. The push below
    // names the document by that id, and the fetch names it by the sign.
    const Answer document =
        post("/community/documents.json",
             encodeForm(deviceFields() +
                        Fields{{QStringLiteral("qv_user_name"), QStringLiteral("doc_reader")},
                               {QStringLiteral("sign"), QStringLiteral("d41d8cd98f00b204")},
                               {QStringLiteral("name"), QStringLiteral("a.epub")}}),
             cookie);
    const QString documentId = document.json.value(QStringLiteral("document_id")).toString();
    ASSERT_FALSE(documentId.isEmpty()) << document.body.toStdString();
    QVariantMap action = create(QString(), QStringLiteral("in a document"));
    // The key is removed and not left empty, so the action names a document and no book at all.
    action.remove(QStringLiteral("book_id"));
    action.insert(QStringLiteral("document_id"), documentId);
    const QVariantList replies = results(push(cookie, QStringLiteral("doc_reader"), {action}));
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies[0].toMap().value(QStringLiteral("code")).toInt(), 0);
    const Answer answer = fetch(cookie, QStringLiteral("doc_reader"),
                                QStringLiteral("document_sign=d41d8cd98f00b204&&count=25"));
    ASSERT_EQ(notesOf(answer).size(), 1) << answer.body.toStdString();
    const QVariantMap note = notesOf(answer).front().toMap();
    EXPECT_EQ(note.value(QStringLiteral("content")).toString(), QStringLiteral("in a document"));
    EXPECT_EQ(note.value(QStringLiteral("document_id")).toString(), documentId);
    // A note in a document reports 0 as its book, the reverse of the book note whose document id
    // is 0.
    EXPECT_EQ(note.value(QStringLiteral("book_id")).toLongLong(), 0);
}

TEST_F(NotesSyncTest, OnlyTheSessionsUserFetchesAndPushes) {
    const QByteArray alice = signIn(QStringLiteral("sess_alice"));
    const QByteArray bob = signIn(QStringLiteral("sess_bob"));
    // All rows ask for the same user and differ in the cookie, so the codes 3 and 4 tell a missing
    // session from somebody else's.
    struct Case {
        const char* name;
        QByteArray cookie;
        const char* code;
    } cases[] = {
        {"no session", {}, "3"},
        {"another user's session", bob, "4"},
        {"the user's session", alice, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fetch(c.cookie, QStringLiteral("sess_alice"), QStringLiteral("book_id=7")).code(),
                  QLatin1String(c.code))
            << c.name;
        // An empty batch checks the access without storing anything.
        const Answer pushed = push(c.cookie, QStringLiteral("sess_alice"), {});
        // An accepted push has no code to compare, so success is recognised by the empty array,
        // and refusals by the same code as the fetch.
        if (QLatin1String(c.code) == u"0") {
            EXPECT_EQ(pushed.body, QByteArray("[]")) << c.name;
        } else {
            EXPECT_EQ(pushed.code(), QLatin1String(c.code)) << c.name;
        }
    }
    // A visitor (device id, no user) is refused as well.
    const Answer visitor = get("/community/notes/user_book_notes.json?device_id=d1&book_id=7&" +
                               encodeForm(deviceFields()));
    // The same code as for a user name without a session: naming a device does not open the notes.
    EXPECT_EQ(visitor.code(), QStringLiteral("3"));
}

TEST_F(NotesSyncTest, RefusesBadParameters) {
    const QByteArray cookie = signIn(QStringLiteral("params"));
    // In turn: no book, a book and a document together, book numbers that are 0 or not a number, a
    // cursor id without its time, a count of 0 or 101, and a negative time.
    for (const char* query : {"count=25", "book_id=1&&document_sign=abc", "book_id=0", "book_id=x",
                              "book_id=1&&since_id=4", "book_id=1&&count=0", "book_id=1&&count=101",
                              "book_id=1&&since_updated_at=-1"}) {
        EXPECT_EQ(fetch(cookie, QStringLiteral("params"), QString::fromLatin1(query)).code(),
                  QStringLiteral("1"))
            << query;
    }
    const QByteArray path =
        "/community/notes/sync.json?qv_user_name=params&" + encodeForm(deviceFields());
    // Text that is not JSON, JSON of the wrong shape, an object without a list, a list entry that
    // is no object, and a form without the notes field. An empty list is not among them, since the
    // session test above has it accepted.
    for (const QByteArray& body :
         {QByteArray("notes=not json"), QByteArray("notes=[]"), QByteArray("notes={}"),
          QByteArray("notes={\"notes\":[1]}"), QByteArray("other=1")}) {
        EXPECT_EQ(post(path, body, cookie).code(), QStringLiteral("1")) << body.toStdString();
    }
}

TEST_F(NotesSyncTest, ScriptedRepliesReshapeAPushThatIsStillApplied) {
    const QByteArray cookie = signIn(QStringLiteral("scripted"));
    // The same two creates are pushed in each round, so the rounds differ only in the script.
    const QVariantList two{create(QStringLiteral("43"), QStringLiteral("one")),
                           create(QStringLiteral("43"), QStringLiteral("two"))};
    struct Case {
        const char* name;
        Fields script;
        // The status applies to the reply alone. In the last row it is 500 and the results are
        // still sent in full.
        int status;
        // (code, success, has id) of each result; success -1: absent.
        QList<std::tuple<int, int, bool>> results;
    } cases[] = {
        {"plain", {}, 200, {{0, 1, true}, {0, 1, true}}},
        {"code 1",
         {{QStringLiteral("code"), QStringLiteral("1")}},
         200,
         {{1, 1, true}, {1, 1, true}}},
        {"code 5 without success",
         {{QStringLiteral("code"), QStringLiteral("5")},
          {QStringLiteral("success"), QStringLiteral("none")}},
         200,
         {{5, -1, true}, {5, -1, true}}},
        {"success false",
         {{QStringLiteral("success"), QStringLiteral("false")}},
         200,
         {{0, 0, true}, {0, 0, true}}},
        {"second without id",
         {{QStringLiteral("results"), QStringLiteral("[{}, {\"id\": null, \"code\": 3}]")}},
         200,
         {{0, 1, true}, {3, 1, false}}},
        {"one result too few",
         {{QStringLiteral("count"), QStringLiteral("1")}},
         200,
         {{0, 1, true}}},
        {"one result too many",
         {{QStringLiteral("count"), QStringLiteral("3")}},
         200,
         {{0, 1, true}, {0, 1, true}, {0, 1, false}}},
        {"status 500",
         {{QStringLiteral("status"), QStringLiteral("500")}},
         500,
         {{0, 1, true}, {0, 1, true}}},
    };
    // A script is queued just before the push it is meant for. The first row queues none and shows
    // the plain reply that the others depart from.
    for (const Case& c : cases) {
        if (!c.script.isEmpty()) {
            ASSERT_TRUE(hook("POST", "/notes/push-replies", c.script).ok()) << c.name;
        }
        // Counted around the push, because notes from earlier rounds are still there.
        const auto before =
            hook("GET", "/notes", {{QStringLiteral("user_name"), QStringLiteral("scripted")}})
                .json.value(QStringLiteral("notes"))
                .toList()
                .size();
        const Answer answer = push(cookie, QStringLiteral("scripted"), two);
        EXPECT_EQ(answer.status, c.status) << c.name;
        const QVariantList replies = results(answer);
        ASSERT_EQ(replies.size(), c.results.size()) << c.name << " " << answer.body.toStdString();
        for (qsizetype i = 0; i < replies.size(); ++i) {
            const QVariantMap result = replies[i].toMap();
            // A script with a null id takes the id out of that result, and a result beyond the two
            // actions has none because no note stands behind it.
            const auto [code, success, hasId] = c.results[i];
            EXPECT_EQ(result.value(QStringLiteral("code")).toInt(), code) << c.name << i;
            // Three outcomes in one number: 1 for true, 0 for false and -1 when the field is
            // absent, which a plain conversion to bool could not tell from false.
            EXPECT_EQ(result.contains(QStringLiteral("success"))
                          ? int(result.value(QStringLiteral("success")).toBool())
                          : -1,
                      success)
                << c.name << i;
            EXPECT_EQ(result.contains(QStringLiteral("id")), hasId) << c.name << i;
        }
        const auto after =
            hook("GET", "/notes", {{QStringLiteral("user_name"), QStringLiteral("scripted")}})
                .json.value(QStringLiteral("notes"))
                .toList()
                .size();
        // Both notes are stored whatever the reply says, even when it reports status 500 or holds
        // one result. An app that believes such a reply and pushes again would therefore create
        // the notes twice.
        EXPECT_EQ(after, before + 2) << c.name;
    }
    // A script holds for the pushes it was queued for, and can be taken back.
    ASSERT_TRUE(hook("POST", "/notes/push-replies",
                     {{QStringLiteral("code"), QStringLiteral("1")},
                      {QStringLiteral("times"), QStringLiteral("2")}})
                    .ok());
    // Taken back before any push has used it, although it was queued for two.
    ASSERT_TRUE(hook("DELETE", "/notes/push-replies", {}).ok());
    const QVariantList replies = results(push(cookie, QStringLiteral("scripted"), two));
    ASSERT_EQ(replies.size(), 2);
    // Code 0 and not the scripted 1 shows that nothing of the script was left for this push.
    EXPECT_EQ(replies[0].toMap().value(QStringLiteral("code")).toInt(), 0);
}

} // namespace
} // namespace storeservertest
