// Reading periods (table readstats): saving, total time, pending periods and marking them
// uploaded.

#include "tests/data/DataTestSupport.h"

#include "src/data/ReadStatistics.h"

#include <gtest/gtest.h>

namespace rxdbmanagerreadstatisticstest {

using namespace datatest;

namespace {

// Saves reading periods through manager() and checks the rows in readstats, the summed reading
// time, the list still waiting for upload and the effect of marking. period() builds the input,
// and pending() turns the waiting list into short strings, so one comparison covers both content
// and order. saveReadStatis adds a row at each call, while saveReadStatisOfSession puts the row's
// id into the caller's object and goes on with that row until it has been uploaded. Several counts
// run over the whole table, so these tests need it empty at the start.
const QString kPin = QStringLiteral("alice");

QDateTime at(double seconds) {
    return KQDatabase::dateFromSeconds(seconds);
}

// The length is independent of the two times, so a test can store a value they don't give, such as
// 10.7 for 300 to 310.
ReadStatistics period(qint64 bookID, qint64 docID, double start, double end, double length,
                      const QString& pin = kPin) {
    ReadStatistics p;
    p.userPin = pin;
    p.ebookID = bookID;
    p.docID = docID;
    p.startDt = at(start);
    p.endDt = at(end);
    p.length = length;
    return p;
}

void bindDocument(qint64 docID, qint64 serverID, const QString& pin = kPin) {
    // A failed ASSERT leaves this helper, not the calling test, which would run on without the
    // binding.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO docbind (doc_id, user_pin, server_id) VALUES "
                                    "(?, ?, ?)"),
                     {docID, pin, serverID}));
}

// The pending periods as "book/doc/server@end".
QStringList pending(const QString& pin = kPin) {
    QStringList out;
    for (const auto& p : manager().allNotSyncedStatistic(pin)) {
        // A book gives "11/0/0@200", a document bound to server id 900 gives "0/5/900@50". arg()
        // writes a whole double without decimals, hence 200 and not 200.0.
        out << QStringLiteral("%1/%2/%3@%4")
                   .arg(p->ebookID)
                   .arg(p->docID)
                   .arg(p->docServerID)
                   .arg(KQDatabase::secondsFromDate(p->endDt));
    }
    return out;
}

} // namespace

TEST(RXDBManagerReadStatistics, SavedPeriodReadsBackWithEveryField) {
    ReadStatistics p = period(12, 0, 1000.5, 1090.9, 90.9);
    p.startChapterItemRef = QStringLiteral("ch1");
    p.endChapterItemRef = QStringLiteral("ch2");
    p.startParaIdx = 3;
    p.endParaIdx = 17;
    p.startPage = 4;
    p.endPage = 9;
    ASSERT_TRUE(manager().saveReadStatis(p));
    EXPECT_EQ(number(QStringLiteral("SELECT sync FROM readstats")), 0);

    const auto all = manager().allNotSyncedStatistic(kPin);
    ASSERT_EQ(all.size(), 1u);
    const ReadStatistics& read = *all.front();
    EXPECT_GT(read.dbID, 0);
    EXPECT_EQ(read.ebookID, 12);
    EXPECT_EQ(read.docID, 0);
    EXPECT_EQ(read.startDt, at(1000.5));
    EXPECT_EQ(read.endDt, at(1090.9));
    EXPECT_EQ(read.length, 90); // whole seconds
    EXPECT_EQ(read.startChapterItemRef, QStringLiteral("ch1"));
    EXPECT_EQ(read.endChapterItemRef, QStringLiteral("ch2"));
    EXPECT_EQ(read.startParaIdx, 3);
    EXPECT_EQ(read.endParaIdx, 17);
    EXPECT_EQ(read.startPage, 4);
    EXPECT_EQ(read.endPage, 9);
}

TEST(RXDBManagerReadStatistics, TotalTimeDropsTheFractionOfTheSum) {
    ASSERT_TRUE(manager().saveReadStatis(period(12, 0, 100, 190.4, 90.4)));
    ASSERT_TRUE(manager().saveReadStatis(period(12, 0, 200, 230.9, 30.9)));
    ASSERT_TRUE(manager().saveReadStatis(period(12, 0, 300, 400, 100, QStringLiteral("bob"))));
    ASSERT_TRUE(manager().saveReadStatis(period(0, 5, 300, 310, 10.7)));
    // The fractions are summed before the cut: 90.4 + 30.9 = 121.3 gives 121, where cutting each
    // length first would give 90 + 30 = 120. Bob's 100 s for the same book stay out.
    EXPECT_EQ(manager().timeIntervalWithEbookID(12, kPin), 121);
    // A negative id asks for a document: -5 finds the period with docID 5, and its 10.7 s become
    // 10.
    EXPECT_EQ(manager().timeIntervalWithEbookID(-5, kPin), 10);
    EXPECT_EQ(manager().timeIntervalWithEbookID(13, kPin), 0);
}

TEST(RXDBManagerReadStatistics, SamePeriodTwiceMakesTwoRows) {
    ASSERT_TRUE(manager().saveReadStatis(period(12, 0, 100, 200, 100)));
    ASSERT_TRUE(manager().saveReadStatis(period(12, 0, 100, 200, 100)));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM readstats")), 2);
}

TEST(RXDBManagerReadStatistics, PendingListsBooksThenBoundDocuments) {
    bindDocument(5, 900);
    bindDocument(6, 0);                          // no server id: stays pending, never listed
    bindDocument(7, 700, QStringLiteral("bob")); // another account's binding
    ASSERT_TRUE(manager().saveReadStatis(period(0, 5, 10, 50, 40)));
    ASSERT_TRUE(manager().saveReadStatis(period(0, 6, 10, 60, 50)));
    ASSERT_TRUE(manager().saveReadStatis(period(0, 7, 10, 65, 55)));
    ASSERT_TRUE(manager().saveReadStatis(period(12, 0, 10, 300, 290)));
    ASSERT_TRUE(manager().saveReadStatis(period(11, 0, 10, 200, 190)));
    ASSERT_TRUE(manager().saveReadStatis(period(11, 0, 10, 250, 240, QStringLiteral("bob"))));
    // No end, or an end before 1 s after 1970: left out and left pending.
    ASSERT_TRUE(manager().saveReadStatis(period(13, 0, 0, 0.5, 1)));
    ReadStatistics noEnd = period(14, 0, 10, 0, 1);
    // period() has already set the end to at(0), so it is replaced by an invalid date to get a
    // period with no end at all.
    noEnd.endDt = QDateTime();
    ASSERT_TRUE(manager().saveReadStatis(noEnd));

    // Book 11 comes before 12 although it was saved later, and the document comes last although
    // its end, 50, is the earliest. Bob's period for book 11 doesn't show up in alice's list.
    EXPECT_EQ(pending(), (QStringList{QStringLiteral("11/0/0@200"), QStringLiteral("12/0/0@300"),
                                      QStringLiteral("0/5/900@50")}));
    // Eight saves, eight rows: being left out of the list doesn't mark a period as uploaded.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM readstats WHERE sync=0")), 8);
}

TEST(RXDBManagerReadStatistics, MarkingKeepsLaterPeriodsPending) {
    ASSERT_TRUE(manager().saveReadStatis(period(11, 0, 10, 100, 90)));
    ASSERT_TRUE(manager().saveReadStatis(period(11, 0, 10, 200, 190)));
    ASSERT_TRUE(manager().saveReadStatis(period(11, 0, 10, 300, 290)));
    ASSERT_TRUE(manager().saveReadStatis(period(11, 0, 10, 150, 140, QStringLiteral("bob"))));
    // The limit includes its own second: the periods ending at 100 and 200 are marked, the one
    // ending at 300 is not. Bob's ends at 150, below the limit, but belongs to another pin.
    ASSERT_TRUE(manager().markAllStatisticAsSync(at(200), kPin));
    EXPECT_EQ(pending(), QStringList{QStringLiteral("11/0/0@300")});
    EXPECT_EQ(pending(QStringLiteral("bob")), QStringList{QStringLiteral("11/0/0@150")});
}

TEST(RXDBManagerReadStatistics, SessionSavedThreeTimesIsOneRowSummedOnce) {
    ReadStatistics session = period(12, 0, 100, 160, 60);
    ASSERT_TRUE(manager().saveReadStatisOfSession(session));
    // The first save has to fill in dbID, because the later saves find their row through it.
    const qint64 row = session.dbID;
    EXPECT_GT(row, 0);
    for (const double end : {200.0, 250.0}) {
        session.endDt = at(end);
        // The length is that of the whole session so far, 100 and then 150, not the time since the
        // last save.
        session.length = end - 100;
        session.endChapterItemRef = QStringLiteral("ch%1").arg(end);
        ASSERT_TRUE(manager().saveReadStatisOfSession(session));
        EXPECT_EQ(session.dbID, row);
    }
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM readstats")), 1);
    // The row is overwritten, not added to: the result is the last length, 150, and not 60 + 100 +
    // 150 = 310.
    EXPECT_EQ(manager().timeIntervalWithEbookID(12, kPin), 150);
    EXPECT_EQ(pending(), QStringList{QStringLiteral("12/0/0@250")});
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM readstats WHERE end_chapter='ch250'")),
              1);
}

TEST(RXDBManagerReadStatistics, SessionRowAlreadyUploadedGetsOnlyTheNewTimeInANewRow) {
    ReadStatistics session = period(12, 0, 100, 160, 60);
    ASSERT_TRUE(manager().saveReadStatisOfSession(session));
    const qint64 uploaded = session.dbID;
    // The limit equals the session's end, so its row counts as uploaded and must not grow any
    // more.
    ASSERT_TRUE(manager().markAllStatisticAsSync(at(160), kPin));

    session.endDt = at(200);
    session.length = 100;
    // The caller still passes the full 100 s. The save has to take off the 60 s already uploaded
    // and put the new row's id into session.dbID.
    ASSERT_TRUE(manager().saveReadStatisOfSession(session));
    EXPECT_NE(session.dbID, uploaded);
    EXPECT_EQ(manager().timeIntervalWithEbookID(12, kPin), 100); // 60 uploaded + 40 new
    EXPECT_EQ(pending(), QStringList{QStringLiteral("12/0/0@200")});

    // The new row is the session's row from now on.
    session.endDt = at(230);
    session.length = 130;
    ASSERT_TRUE(manager().saveReadStatisOfSession(session));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM readstats")), 2);
    // The second row now holds 130 - 60 = 70 s, so both rows together give the session's length
    // again.
    EXPECT_EQ(manager().timeIntervalWithEbookID(12, kPin), 130);
}

} // namespace rxdbmanagerreadstatisticstest
