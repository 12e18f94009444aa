// Reading periods (table readstats): saved by the reading screens, summed for the end-of-book
// page, and pending until the statistics upload marks them sent.

#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"
#include "src/data/ReadStatistics.h"

namespace {

// The twelve values are bound by position, and both save methods pass them in this order. The sync
// column is not listed, so a new row starts with that column's default.
const QString kInsertPeriod = QStringLiteral(
    "INSERT INTO readstats (user_pin,book_id,document_id,start_dt,end_dt,length,start_chapter,"
    "end_chapter,start_para_idx,end_para_idx,start_page,end_page) VALUES "
    "(?,?,?,?,?,?,?,?,?,?,?,?)");
// Only the end side of the period and its length change. The start columns keep what the insert
// wrote, which is why the length has to be computed from the stored start.
const QString kUpdateSessionEnd = QStringLiteral(
    "UPDATE readstats SET end_dt=?,length=?,end_chapter=?,end_para_idx=?,end_page=? WHERE id=?");
const QString kStoredEnd = QStringLiteral("SELECT end_dt FROM readstats WHERE id=?");
// Gives a start only while the row exists and is unsent. saveReadStatisOfSession uses this to tell
// a row it may still extend from one it must leave alone.
const QString kPendingRowStart =
    QStringLiteral("SELECT start_dt FROM readstats WHERE id=? AND sync = 0");
const QString kSumOfBook =
    QStringLiteral("SELECT SUM(length) FROM readstats WHERE book_id=? AND user_pin=?");
const QString kSumOfDocument =
    QStringLiteral("SELECT SUM(length) FROM readstats WHERE document_id=? AND user_pin=?");
const QString kPendingOfBooks = QStringLiteral(
    "SELECT * FROM readstats WHERE user_pin=? AND sync = 0 AND book_id>0 ORDER BY end_dt");
// Only the reader's own binding gives a document its server id: another account's binding
// of the same file would send the period twice, under a server id that is not the reader's.
const QString kPendingOfDocuments = QStringLiteral(
    "SELECT * FROM readstats,docbind WHERE readstats.document_id=docbind.doc_id AND "
    "readstats.sync = 0 AND readstats.user_pin=? AND readstats.document_id>0 AND "
    "docbind.server_id>0 AND docbind.user_pin=readstats.user_pin ORDER BY readstats.end_dt");
// The rows the two reads above give (an end before 1 s after 1970 is no session).
const QString kPendingCount = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM readstats WHERE user_pin=?1 AND sync = 0 AND book_id>0 AND "
    "end_dt>=1) + (SELECT COUNT(*) FROM readstats,docbind WHERE "
    "readstats.document_id=docbind.doc_id AND readstats.sync = 0 AND readstats.user_pin=?1 AND "
    "readstats.document_id>0 AND docbind.server_id>0 AND docbind.user_pin=readstats.user_pin AND "
    "readstats.end_dt>=1)");
const QString kMarkSynced =
    QStringLiteral("UPDATE readstats SET sync = 1 WHERE sync = 0 AND end_dt<=? AND user_pin=?");
// The end time is part of the match, so a row that was extended after it was read for the upload
// stays pending. A row sent with end 10:00 and meanwhile extended to 10:05 is not marked.
const QString kMarkSentRow = QStringLiteral(
    "UPDATE readstats SET sync = 1 WHERE id=? AND end_dt=? AND sync = 0 AND user_pin=?");
const QString kMarkBooksPending = QStringLiteral("UPDATE readstats SET sync = 0 WHERE book_id > 0");

// Appends to the list rather than replacing it, so two queries can fill one list. Rows from which
// initWithKQResultSet builds no period are left out.
void appendPeriods(KQResultSet rows, RXDBManager::ReadStatisticsList& periods) {
    while (rows.next()) {
        if (auto period = ReadStatistics::initWithKQResultSet(rows)) {
            periods.push_back(std::move(period));
        }
    }
    rows.close();
}

} // namespace

bool RXDBManager::saveReadStatis(const ReadStatistics& period) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        ok = db.executeUpdate(kInsertPeriod,
                              {period.userPin, period.ebookID, period.docID, period.startDt,
                               period.endDt, period.length, period.startChapterItemRef,
                               period.endChapterItemRef, period.startParaIdx, period.endParaIdx,
                               period.startPage, period.endPage});
        // The commit stands first so that it runs even after a failed insert. Written as ok &&
        // db.commit(), a failure would skip it and leave the transaction open.
        ok = db.commit() && ok;
    });
    return ok;
}

// Can be called again and again while a session runs. Without a row id it inserts, a pending row
// is extended, and a row already sent or gone is followed by a new one. The id of an inserted row
// goes back into session.dbID, and the next call continues from there.
bool RXDBManager::saveReadStatisOfSession(ReadStatistics& session) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        const auto insert = [&](const ReadStatistics& row) {
            const bool inserted = db.executeUpdate(
                kInsertPeriod, {row.userPin, row.ebookID, row.docID, row.startDt, row.endDt,
                                row.length, row.startChapterItemRef, row.endChapterItemRef,
                                row.startParaIdx, row.endParaIdx, row.startPage, row.endPage});
            // A failed insert leaves the old id in place, so the next call takes its decision from
            // the same state again.
            if (inserted) {
                session.dbID = db.lastInsertRowId();
            }
            return inserted;
        };
        // The row's own start: after an upload the session's row begins later than it.
        const auto lengthFrom = [&](const QDateTime& start) {
            // Milliseconds become seconds with a fraction: 90500 ms gives 90.5. The end is the
            // session's, whichever start is passed in.
            return double(start.msecsTo(session.endDt)) / 1000.0;
        };
        if (session.dbID <= 0) {
            ok = insert(session);
        } else if (const QDateTime rowStart = db.dateForQuery(kPendingRowStart, {session.dbID});
                   rowStart.isValid()) {
            // The length is recomputed from the stored start and not added up, so repeated saves
            // do not count time twice. A row begun at 10:00:00 and saved at 10:02:30 gets 150.0.
            ok = db.executeUpdate(kUpdateSessionEnd,
                                  {session.endDt, lengthFrom(rowStart), session.endChapterItemRef,
                                   session.endParaIdx, session.endPage, session.dbID});
        } else {
            // Uploaded (or gone): only the time after the stored end is new.
            const QDateTime storedEnd = db.dateForQuery(kStoredEnd, {session.dbID});
            // Works on a copy, so the caller's session keeps its own start and length; of the
            // session itself, just the row id changes.
            ReadStatistics rest = session;
            // The cut is made when the stored end lies strictly inside the session. For a session
            // from 10:00 to 10:30 with a row stored up to 10:20, the new row runs from 10:20 to
            // 10:30 with length 600. Without such an end the session is inserted whole.
            if (storedEnd.isValid() && storedEnd > rest.startDt && storedEnd < rest.endDt) {
                rest.startDt = storedEnd;
                rest.length = lengthFrom(storedEnd);
            }
            ok = insert(rest);
        }
        ok = db.commit() && ok;
    });
    return ok;
}

qint64 RXDBManager::timeIntervalWithEbookID(qint64 entityID, const QString& userPin) {
    qint64 seconds = 0;
    inDatabase([&](KQDatabase& db) {
        // A negative id means an imported document and is turned positive for the query: -7 sums
        // document 7, while 7 sums book 7.
        seconds = entityID < 0 ? db.intForQuery(kSumOfDocument, {-entityID, userPin})
                               : db.intForQuery(kSumOfBook, {entityID, userPin});
    });
    return seconds;
}

RXDBManager::ReadStatisticsList RXDBManager::allNotSyncedStatistic(const QString& userPin) {
    ReadStatisticsList periods;
    inDatabase([&](KQDatabase& db) {
        // The books come first and the documents after them. Each part is ordered by its end time,
        // but the joined list is not one continuous time order.
        appendPeriods(db.executeQuery(kPendingOfBooks, {userPin}), periods);
        appendPeriods(db.executeQuery(kPendingOfDocuments, {userPin}), periods);
    });
    return periods;
}

qint64 RXDBManager::notSyncedStatisticCount(const QString& userPin) {
    qint64 count = 0;
    // The statement uses the numbered parameter ?1 in both of its counts, so the pin is passed
    // once.
    inDatabase([&](KQDatabase& db) { count = db.longForQuery(kPendingCount, {userPin}); });
    return count;
}

bool RXDBManager::markAllStatisticAsSync(const QDateTime& date, const QString& userPin) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        // The limit is inclusive: a pending period ending exactly at the date is marked too, and
        // later ones stay pending.
        ok = db.executeUpdate(kMarkSynced, {date, userPin});
        ok = db.commit() && ok;
    });
    return ok;
}

bool RXDBManager::markStatisticsAsSync(const std::vector<SentStatistic>& sent,
                                       const QString& userPin) {
    // Starts as true, so an empty list succeeds if the commit does. A row that fails makes the
    // result false but does not keep the following rows from being marked.
    bool ok = true;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        for (const SentStatistic& row : sent) {
            ok = db.executeUpdate(kMarkSentRow, {row.dbID, row.endDt, userPin}) && ok;
        }
        ok = db.commit() && ok;
    });
    return ok;
}

bool RXDBManager::markAllEbookStatisticNotSynced() {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        // Applies to the book periods of every account, since the statement has no pin; document
        // periods keep their flag.
        ok = db.executeUpdate(kMarkBooksPending, {});
        ok = db.commit() && ok;
    });
    return ok;
}
