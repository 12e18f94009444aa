/*
 * Checks a SQLite wrapper against real database files: values bound and read back by type, scalar
 * queries, refused statements, transactions, the cache of prepared statements, and a queue that
 * runs blocks one at a time for several threads. Tests on the fixture start with an open
 * connection and an empty table t, while the others open files of their own under the platform's
 * home directory. CREATE TABLE is plain, without IF NOT EXISTS, so a test needs its database file
 * to be absent at the start. The queue tests rely on inDatabase returning only after its block has
 * run, because they read captured results right after the call.
 */
#include "src/data/KQDatabase.h"
#include "src/data/KQDatabaseQueue.h"

#include "platform/core/Paths.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace kqdatabasetest {

namespace {

// SQLite creates a missing database file but not a missing directory, so home is made first. Only
// home is made: a name with folders in it, such as "missing/none.sqlite", still points into a
// directory that does not exist, and the tests for failed opens depend on that.
QString databasePath(const QString& name) {
    platform::Paths::ensureDirectory(platform::Paths::home());
    return platform::Paths::home() + u'/' + name;
}

// Table t has one column for each kind of value: integer, real, text and blob. Id is an INTEGER
// PRIMARY KEY, so SQLite numbers the rows itself when an insert leaves it out.
class KQDatabaseTable : public ::testing::Test {
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so no test runs against a closed
    // connection or a missing table.
    void SetUp() override {
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.executeUpdate(QStringLiteral(
            "CREATE TABLE t (id INTEGER PRIMARY KEY, i INTEGER, r REAL, s TEXT, b BLOB)")));
    }

    // GoogleTest builds a new fixture object for each test, so connection state such as an open
    // transaction or kept statements does not carry over. The file does not open until SetUp.
    KQDatabase db{databasePath(QStringLiteral("kq.sqlite"))};
};

} // namespace

TEST_F(KQDatabaseTable, BindsEachKindAndReadsItBack) {
    // The milliseconds end in 250 because .25 has an exact binary form: 1500000000250 ms is
    // 1500000000.25 s, so the REAL column can be compared as text without rounding noise.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1500000000250, Qt::UTC);
    struct Case {
        const char* name;
        QVariant value;
        const char* column;
        QString expectedText;
        bool expectNull;
    };
    // The large integer is 2^53 + 1, which a double cannot hold; a detour through floating point
    // would read back as 9007199254740992. The null string, the invalid variant and the invalid
    // date must all become SQL NULL, while the empty string must stay a value.
    const std::vector<Case> cases = {
        {"bool", true, "i", QStringLiteral("1"), false},
        {"int", 42, "i", QStringLiteral("42"), false},
        {"int64 past 32 bits", qint64(9007199254740993), "i", QStringLiteral("9007199254740993"),
         false},
        {"negative", qint64(-7), "i", QStringLiteral("-7"), false},
        {"double", 0.25, "r", QStringLiteral("0.25"), false},
        {"float", 0.5f, "r", QStringLiteral("0.5"), false},
        {"text", QStringLiteral("佚名 & ' \" ;"), "s", QStringLiteral("佚名 & ' \" ;"), false},
        {"empty text", QStringLiteral(""), "s", QStringLiteral(""), false},
        {"null text", QString(), "s", QString(), true},
        {"invalid variant", QVariant(), "s", QString(), true},
        {"invalid date", QDateTime(), "r", QString(), true},
        {"blob", QByteArray("a\0b", 3), "b", QString(), false},
        {"date", date, "r", QStringLiteral("1500000000.25"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString column = QString::fromLatin1(c.column);
        ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM t")));
        // A column name cannot be a bound parameter, so it is put into the text from the fixed
        // list above; the value itself goes through the placeholder.
        ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO t (%1) VALUES (?)").arg(column),
                                     {c.value}));
        KQResultSet rows = db.executeQuery(QStringLiteral("SELECT * FROM t"));
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.columnIsNull(column), c.expectNull);
        // The blob holds a zero byte in the middle, so it is compared as three bytes and not as
        // text, which could end at the zero.
        if (column == u"b") {
            EXPECT_EQ(rows.dataForColumn(column), c.value.toByteArray());
        } else if (!c.expectNull) {
            EXPECT_EQ(rows.stringForColumn(column), c.expectedText);
        }
        EXPECT_FALSE(rows.next());
    }
}

TEST_F(KQDatabaseTable, TypedReadsAndNulls) {
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1500000000250, Qt::UTC);
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO t (i, r, s) VALUES (?, ?, ?)"),
                                 {qint64(5000000000), date, QStringLiteral("")}));
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO t (i) VALUES (NULL)")));
    KQResultSet rows = db.executeQuery(QStringLiteral("SELECT * FROM t ORDER BY id"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.longLongIntForColumn(QStringLiteral("i")), 5000000000);
    // 5000000000 - 4294967296 = 705032704, so the low 32 bits are a positive number that looks
    // plausible. Callers with large values need the 64-bit read.
    EXPECT_EQ(rows.intForColumn(QStringLiteral("I")), qint32(5000000000 & 0xffffffff))
        << "column names compare without letter case; 32-bit reads cut";
    EXPECT_EQ(rows.dateForColumn(QStringLiteral("r")), date);
    EXPECT_FALSE(rows.stringForColumn(QStringLiteral("s")).isNull()) << "empty is not absent";
    EXPECT_TRUE(rows.stringForColumn(QStringLiteral("s")).isEmpty());
    // An unknown column reads as 0, just as a NULL does in the next row, so this result alone does
    // not tell the two apart.
    EXPECT_EQ(rows.intForColumn(QStringLiteral("no_such_column")), 0);

    // The second row has NULL in every column but id. Numbers and booleans fall back to zero and
    // false, while text, dates and blobs keep the absence visible as a null or invalid value.
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.longLongIntForColumn(QStringLiteral("i")), 0);
    EXPECT_FALSE(rows.boolForColumn(QStringLiteral("i")));
    EXPECT_EQ(rows.doubleForColumn(QStringLiteral("r")), 0.0);
    EXPECT_TRUE(rows.stringForColumn(QStringLiteral("s")).isNull());
    EXPECT_FALSE(rows.dateForColumn(QStringLiteral("r")).isValid());
    EXPECT_TRUE(rows.dataForColumn(QStringLiteral("b")).isNull());
    EXPECT_FALSE(rows.next());
    EXPECT_EQ(rows.intForColumn(QStringLiteral("i")), 0) << "no row after the end";
}

// The table is empty, so id 1 matches nothing and each scalar query has to supply its own default.
// Text, date and blob results stay null or invalid, which tells them apart from a stored empty
// value.
TEST_F(KQDatabaseTable, ScalarQueriesWithoutRowsGiveEmptyValues) {
    const QString none = QStringLiteral("SELECT i FROM t WHERE id = ?");
    EXPECT_EQ(db.longForQuery(none, {1}), 0);
    EXPECT_EQ(db.intForQuery(none, {1}), 0);
    EXPECT_EQ(db.doubleForQuery(none, {1}), 0.0);
    EXPECT_FALSE(db.boolForQuery(none, {1}));
    EXPECT_TRUE(db.stringForQuery(none, {1}).isNull());
    EXPECT_FALSE(db.dateForQuery(none, {1}).isValid());
    EXPECT_TRUE(db.dataForQuery(none, {1}).isNull());
}

TEST_F(KQDatabaseTable, FailuresAreResultsNotCrashes) {
    EXPECT_FALSE(db.executeUpdate(QStringLiteral("INSERT INTO missing VALUES (1)")));
    EXPECT_FALSE(db.lastErrorMessage().isEmpty());
    EXPECT_FALSE(db.executeQuery(QStringLiteral("SELEC nonsense")).isValid());
    // Too few or too many arguments refuse to run rather than bind NULLs.
    EXPECT_FALSE(db.executeUpdate(QStringLiteral("INSERT INTO t (i, s) VALUES (?, ?)"), {1}));
    EXPECT_FALSE(db.executeUpdate(QStringLiteral("INSERT INTO t (i) VALUES (?)"), {1, 2}));
    // A count of zero shows that neither refused insert left a row behind; binding NULL for the
    // missing argument would have added one.
    EXPECT_EQ(db.longForQuery(QStringLiteral("SELECT COUNT(*) FROM t")), 0);
    KQResultSet empty;
    EXPECT_FALSE(empty.next());
    // Qt treats a null and an empty QString as equal here, so this only shows that the text is
    // empty.
    EXPECT_EQ(empty.stringForColumn(QStringLiteral("s")), QString());
}

TEST_F(KQDatabaseTable, ArgumentsAreNeverSQL) {
    // Spliced into the statement, this text would close the VALUES list and start a second
    // statement. Bound as an argument it is plain data and comes back character for character.
    const QString hostile = QStringLiteral("1); DROP TABLE t; --");
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO t (s) VALUES (?)"), {hostile}));
    EXPECT_EQ(db.stringForQuery(QStringLiteral("SELECT s FROM t")), hostile);
    // Identifiers cannot be bound, so they are quoted instead: an inner double quote is doubled,
    // which turns a"b into "a""b".
    EXPECT_EQ(KQDatabase::quotedIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

TEST_F(KQDatabaseTable, TheSameQueryRunsInsideItsOwnOpenCursor) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO t (i) VALUES (?)"), {i}));
    }
    const QString all = QStringLiteral("SELECT i FROM t ORDER BY i");
    int pairs = 0;
    KQResultSet outer = db.executeQuery(all);
    while (outer.next()) {
        // Both cursors use the same text while the outer one is halfway through. The inner run
        // needs a statement of its own, or it would move the outer cursor; three outer rows times
        // three inner rows give 9.
        KQResultSet inner = db.executeQuery(all);
        while (inner.next()) {
            ++pairs;
        }
    }
    EXPECT_EQ(pairs, 9);
    // The kept statement is free again and gives all rows from the start.
    EXPECT_EQ(db.longForQuery(all), 0);
    KQResultSet again = db.executeQuery(all);
    int rows = 0;
    while (again.next()) {
        ++rows;
    }
    EXPECT_EQ(rows, 3);
}

TEST_F(KQDatabaseTable, TransactionsCommitOrRollBack) {
    ASSERT_TRUE(db.beginTransaction());
    EXPECT_TRUE(db.inTransaction());
    db.executeUpdate(QStringLiteral("INSERT INTO t (i) VALUES (1)"));
    ASSERT_TRUE(db.rollback());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.longForQuery(QStringLiteral("SELECT COUNT(*) FROM t")), 0);

    ASSERT_TRUE(db.beginTransaction());
    db.executeUpdate(QStringLiteral("INSERT INTO t (i) VALUES (2)"));
    // The rolled back insert also gave up its row id. The id column has no AUTOINCREMENT, so the
    // first row in the empty table is number 1 again.
    EXPECT_EQ(db.lastInsertRowId(), 1);
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(db.longForQuery(QStringLiteral("SELECT i FROM t")), 2);
    // SQLite keeps the count of the latest INSERT, UPDATE or DELETE, so the COMMIT and the SELECT
    // in between do not reset it.
    EXPECT_EQ(db.changes(), 1);
}

TEST(KQDatabase, ReadOnlyConnectionsRefuseWrites) {
    const QString path = databasePath(QStringLiteral("ro.sqlite"));
    {
        // The writer creates the table and closes at the end of this scope. The table has to
        // exist, or the insert below would fail for that reason and not because the connection is
        // read-only.
        KQDatabase writer(path);
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(writer.executeUpdate(QStringLiteral("CREATE TABLE t (i INTEGER)")));
    }
    KQDatabase reader(path);
    ASSERT_TRUE(reader.open(KQDatabase::OpenMode::ReadOnly));
    EXPECT_FALSE(reader.executeUpdate(QStringLiteral("INSERT INTO t VALUES (1)")));
    KQDatabase missing(databasePath(QStringLiteral("missing/none.sqlite")));
    EXPECT_FALSE(missing.open());
}

TEST(KQDatabase, DatesKeepMillisecondsInUtc) {
    const QDateTime date(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    EXPECT_DOUBLE_EQ(KQDatabase::secondsFromDate(date), date.toMSecsSinceEpoch() / 1000.0);
    // A double near 1.77 billion has steps of about 0.0000002 s, so 890 ms survives the trip as
    // long as the way back rounds to the nearest millisecond.
    EXPECT_EQ(KQDatabase::dateFromSeconds(KQDatabase::secondsFromDate(date)), date);
    // Zero is a real date, the epoch, and must not be taken for an absent one; NaN is what gives
    // an invalid date.
    EXPECT_EQ(KQDatabase::dateFromSeconds(0).toMSecsSinceEpoch(), 0);
    EXPECT_FALSE(KQDatabase::dateFromSeconds(std::nan("")).isValid());
}

TEST(KQDatabaseQueue, BlocksRunOneAtATime) {
    const auto queue =
        KQDatabaseQueue::databaseQueueWithPath(databasePath(QStringLiteral("q.sqlite")));
    ASSERT_TRUE(queue);
    queue->inDatabase([](KQDatabase& db) {
        db.executeUpdate(QStringLiteral("CREATE TABLE c (n INTEGER)"));
        db.executeUpdate(QStringLiteral("INSERT INTO c VALUES (0)"));
    });
    // Read, then write back one more: lost updates would show if two blocks overlapped.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&queue] {
            for (int i = 0; i < 50; ++i) {
                queue->inDatabase([](KQDatabase& db) {
                    // The read and the write are two statements without a transaction, so only the
                    // queue keeps other threads out between them. Four threads with 50 rounds each
                    // must end at exactly 200.
                    const qint64 n = db.longForQuery(QStringLiteral("SELECT n FROM c"));
                    db.executeUpdate(QStringLiteral("UPDATE c SET n = ?"), {n + 1});
                });
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    qint64 total = 0;
    queue->inDatabase(
        [&](KQDatabase& db) { total = db.longForQuery(QStringLiteral("SELECT n FROM c")); });
    EXPECT_EQ(total, 200);
}

TEST(KQDatabaseQueue, LaterWritesRunInOrderInOneTransactionBeforeLaterBlocks) {
    const auto queue =
        KQDatabaseQueue::databaseQueueWithPath(databasePath(QStringLiteral("later.sqlite")));
    ASSERT_TRUE(queue);
    queue->inDatabase([](KQDatabase& db) {
        db.executeUpdate(QStringLiteral("CREATE TABLE w (n INTEGER, inside INTEGER)"));
    });
    // Writes given from several threads at once; each thread's own stay in its order.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&queue, t] {
            for (int i = 0; i < 25; ++i) {
                // Both t and i are captured by value, because the block may run after the loop has
                // moved on or the thread has ended.
                queue->inDatabaseLater([t, i](KQDatabase& db) {
                    // Each row records whether its block ran inside a transaction. The number t *
                    // 100 + i keeps the threads apart: thread 2 writes 200 to 224.
                    db.executeUpdate(QStringLiteral("INSERT INTO w VALUES (?, ?)"),
                                     {t * 100 + i, db.inTransaction()});
                });
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // A block queued after the writes sees every one of them.
    qint64 count = 0;
    qint64 outside = 0;
    std::vector<qint64> order;
    queue->inDatabase([&](KQDatabase& db) {
        count = db.longForQuery(QStringLiteral("SELECT COUNT(*) FROM w"));
        outside = db.longForQuery(QStringLiteral("SELECT COUNT(*) FROM w WHERE inside = 0"));
        // Values under 100 belong to thread 0. There is no ORDER BY on purpose to the check:
        // SQLite scans this table by row id, so the rows come in the order they were inserted.
        KQResultSet rows = db.executeQuery(QStringLiteral("SELECT n FROM w WHERE n < 100"));
        while (rows.next()) {
            order.push_back(rows.longLongIntForColumnIndex(0));
        }
    });
    EXPECT_EQ(count, 100);
    EXPECT_EQ(outside, 0);
    ASSERT_EQ(order.size(), 25u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST(KQDatabaseQueue, LaterWritesAreOnDiskWhenTheQueueCloses) {
    const QString path = databasePath(QStringLiteral("closing.sqlite"));
    {
        // Leaving this scope lets go of the queue with no waiting block after the writes, so
        // closing has to run what is still pending. The new connection below sees only what was
        // committed to the file.
        const auto queue = KQDatabaseQueue::databaseQueueWithPath(path);
        ASSERT_TRUE(queue);
        queue->inDatabase(
            [](KQDatabase& db) { db.executeUpdate(QStringLiteral("CREATE TABLE w (n INTEGER)")); });
        for (int i = 0; i < 10; ++i) {
            queue->inDatabaseLater([i](KQDatabase& db) {
                db.executeUpdate(QStringLiteral("INSERT INTO w VALUES (?)"), {i});
            });
        }
    }
    KQDatabase db(path);
    ASSERT_TRUE(db.open());
    EXPECT_EQ(db.longForQuery(QStringLiteral("SELECT COUNT(*) FROM w")), 10);
}

TEST(KQDatabaseQueue, NoQueueForAFileThatCannotOpen) {
    // The queue opens its file on creation and reports failure as a null pointer, so callers must
    // check the result before using it.
    EXPECT_EQ(
        KQDatabaseQueue::databaseQueueWithPath(databasePath(QStringLiteral("no/such/dir.sqlite"))),
        nullptr);
}

TEST(KQDatabaseQueueDeathTest, ABlockThatEntersItsOwnQueueStopsLoudly) {
    // The threadsafe style runs the test binary again for the child process instead of carrying on
    // from a bare fork, which matters when threads may already exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The outer call waits for its block, and the block would wait for the queue that is busy
    // running it. The process must therefore stop, with this text on standard error.
    EXPECT_DEATH(
        {
            const auto queue =
                KQDatabaseQueue::databaseQueueWithPath(databasePath(QStringLiteral("d.sqlite")));
            queue->inDatabase([&queue](KQDatabase&) { queue->inDatabase([](KQDatabase&) {}); });
        },
        "would never return");
}

TEST_F(KQDatabaseTable, KeptStatementsFollowSchemaChanges) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO t (i) VALUES (1)")));
    const QString all = QStringLiteral("SELECT * FROM t");
    {
        // The inner scope ends this cursor before the table is altered, so no open read is in the
        // way of ALTER TABLE.
        KQResultSet rows = db.executeQuery(all);
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.columnIndexForName("added"), -1);
    }
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("ALTER TABLE t ADD COLUMN added INTEGER DEFAULT 9")));
    // This is the same text as before, so a kept statement may be used again. Its column names
    // must be read afresh, or "added" would still give -1; existing rows take the default 9.
    KQResultSet rows = db.executeQuery(all);
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.intForColumn("added"), 9);
    EXPECT_EQ(rows.intForColumn("i"), 1);
}

TEST_F(KQDatabaseTable, KeptStatementsAreBoundedDroppingTheLeastRecentlyUsed) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO t (i) VALUES (7)")));
    const QString often = QStringLiteral("SELECT i FROM t");
    const QString once = QStringLiteral("SELECT i FROM t WHERE i = 7");
    ASSERT_EQ(db.longForQuery(once), 7);
    KQResultSet open = db.executeQuery(once); // a cursor outlives its statement's eviction
    // Three times the limit in new texts forces evictions. The query in often runs in every round
    // and so stays recent, while once was last used before the loop and ages out.
    for (int n = 0; n < 3 * KQDatabase::kStatementCacheLimit; ++n) {
        // Id-list queries: each text is new (ids no row has).
        EXPECT_EQ(db.longForQuery(QStringLiteral("SELECT count(*) FROM t WHERE id IN (%1, %2)")
                                      .arg(n + 1000)
                                      .arg(n + 1001)),
                  0);
        EXPECT_EQ(db.longForQuery(often), 7);
        EXPECT_LE(db.cachedStatementCount(), KQDatabase::kStatementCacheLimit);
    }
    EXPECT_EQ(db.cachedStatementCount(), KQDatabase::kStatementCacheLimit);
    EXPECT_TRUE(db.hasCachedStatement(often));
    EXPECT_FALSE(db.hasCachedStatement(once));
    // The first step of this cursor comes after its text has left the cache, so the cursor must
    // keep its statement alive by itself.
    ASSERT_TRUE(open.next());
    EXPECT_EQ(open.intForColumnIndex(0), 7);
}

} // namespace kqdatabasetest
