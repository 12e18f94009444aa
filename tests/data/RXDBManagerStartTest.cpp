// Opening the database: the first copy, the schema and build stamp at start, and life without
// a database.

#include "tests/data/DataTestSupport.h"

#include "src/data/BookModel.h"
#include "src/data/EBookReadProgress.h"

#include "platform/core/UserDefaults.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace rxdbmanagerstarttest {

using namespace datatest;

namespace {

QString localPath() {
    return platform::Paths::home() + QStringLiteral("/local.sqlite");
}

// Opens a connection of its own. For the local database, call it after the manager has gone out of
// scope, because a running manager holds its file alone.
QString stampOf(const QString& path) {
    KQDatabase db(path);
    db.open();
    return db.stringForQuery(QStringLiteral("SELECT build_version FROM global_config"));
}

qint64 numberOn(const QString& path, const QString& sql) {
    KQDatabase db(path);
    db.open();
    return db.longForQuery(sql);
}

// A local database from the package with two pagination rows, and a package copy whose stamp
// and page-break flag are given.
QString prepareStart(const QString& packageStamp, int clearPageBreak) {
    { RXDBManager first(localPath(), packagePath()); }
    // Runs after the first manager is closed, so the file is free. EXPECT is used because a failed
    // ASSERT returns without a value, which a function returning QString does not allow.
    EXPECT_TRUE(
        execOn(localPath(),
               {QStringLiteral("INSERT INTO pagesinfo (book_id, chapter_itemref) VALUES (1, 'c')"),
                QStringLiteral("INSERT INTO chapterinfo (book_id, itemref) VALUES (1, 'c')")}));
    const QString package = packageCopy(QStringLiteral("package.sqlite"));
    // Changes the copy alone, so the package that other tests start from keeps its own stamp and
    // flag.
    EXPECT_TRUE(execOn(package,
                       {QStringLiteral("UPDATE global_config SET build_version=?, "
                                       "clear_page_break=? WHERE id=1")},
                       {packageStamp, clearPageBreak}));
    return package;
}

} // namespace

// Both introduction flags are set beforehand, so their absence at the end shows that starting on a
// fresh copy removed them.
TEST(RXDBManagerStart, TheSharedInstanceCopiesThePackageIntoPrivateDocuments) {
    platform::UserDefaults::standard().setBool(true, QStringLiteral("HasShowIntroduction key"));
    platform::UserDefaults::standard().setBool(
        true, QStringLiteral("Has shown v1.3.2 version introdcution key"));

    RXDBManager& manager = RXDBManager::sharedInstance();
    const QString expected = platform::Paths::privateDocuments() + QStringLiteral("/zozuru.sqlite");
    EXPECT_EQ(manager.dbFilePath(), expected);
    EXPECT_TRUE(QFileInfo(expected).isFile());
    // The copy must accept writes even if the package it came from does not.
    EXPECT_TRUE(QFileInfo(expected).isWritable());
    ASSERT_TRUE(manager.dbQueue());
    EXPECT_TRUE(manager.allowAutoOpenBook());
    EXPECT_FALSE(manager.isIteratingDocuments());
    EXPECT_EQ(&RXDBManager::sharedInstance(), &manager);
    // The manager's connection holds the file alone: read through its queue.
    QString stamp;
    // The block has finished when inDatabase returns, so the stamp it fills through the reference
    // can be compared directly afterwards.
    manager.dbQueue()->inDatabase([&](KQDatabase& db) {
        stamp = db.stringForQuery(QStringLiteral("SELECT build_version FROM global_config"));
    });
    EXPECT_EQ(stamp, stampOf(packagePath()));
    EXPECT_FALSE(platform::UserDefaults::standard()
                     .objectForKey(QStringLiteral("HasShowIntroduction key"))
                     .isValid());
    EXPECT_FALSE(platform::UserDefaults::standard()
                     .objectForKey(QStringLiteral("Has shown v1.3.2 version introdcution key"))
                     .isValid());
}

// A start on a fresh copy must not alter the schema or reset the page-break flag, so both are
// compared with the package.
TEST(RXDBManagerStart, AFirstStartChangesNothingButTheCopy) {
    { RXDBManager manager(localPath(), packagePath()); }
    KQDatabase local(localPath());
    KQDatabase package(packagePath());
    ASSERT_TRUE(local.open());
    ASSERT_TRUE(package.open(KQDatabase::OpenMode::ReadOnly));
    // Joins the name and SQL of the schema objects into one string. Sorting by name makes the
    // order of creation irrelevant, and objects without SQL, such as automatic indexes, yield NULL
    // and are skipped by group_concat.
    const QString schema =
        QStringLiteral("SELECT group_concat(name || sql, ';') FROM (SELECT * FROM sqlite_master "
                       "ORDER BY name)");
    EXPECT_EQ(local.stringForQuery(schema), package.stringForQuery(schema));
    EXPECT_EQ(local.longForQuery(QStringLiteral("SELECT clear_page_break FROM global_config")),
              package.longForQuery(QStringLiteral("SELECT clear_page_break FROM global_config")));
}

TEST(RXDBManagerStart, ANewBuildStampClearsThePaginationsOnlyWhenThePackageAsks) {
    struct Case {
        const char* name;
        const char* packageStamp;
        int clearPageBreak;
        qint64 paginationRowsAfter;
    };
    // Both cases bring a stamp that differs from the local one. The flag then decides: with 1 the
    // single row in each pagination table is deleted, with 0 it stays.
    const Case cases[] = {
        {"new stamp with the flag", "9.9.9", 1, 0},
        {"new stamp without the flag", "9.9.9", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes each case begin with a new copy, so that rows and stamp from the previous case do
        // not count. It does not matter whether there was a file to remove.
        QFile::remove(localPath());
        const QString package = prepareStart(QString::fromLatin1(c.packageStamp), c.clearPageBreak);
        { RXDBManager restart(localPath(), package); }
        EXPECT_EQ(numberOn(localPath(), QStringLiteral("SELECT COUNT(*) FROM pagesinfo")),
                  c.paginationRowsAfter);
        EXPECT_EQ(numberOn(localPath(), QStringLiteral("SELECT COUNT(*) FROM chapterinfo")),
                  c.paginationRowsAfter);
        EXPECT_EQ(stampOf(localPath()), QString::fromLatin1(c.packageStamp));
        // The local flag ends up as 0 even when the package has 1: the request is carried out
        // during this start and not kept for later ones.
        EXPECT_EQ(
            numberOn(localPath(), QStringLiteral("SELECT clear_page_break FROM global_config")), 0);
    }
}

// The flag counts only together with a new stamp. Without this rule, a package with the flag set
// would throw away the paginations at every start.
TEST(RXDBManagerStart, TheSameStampClearsNothingWhateverTheFlag) {
    const QString package = prepareStart(stampOf(packagePath()), 1);
    { RXDBManager restart(localPath(), package); }
    EXPECT_EQ(numberOn(localPath(), QStringLiteral("SELECT COUNT(*) FROM pagesinfo")), 1);
    EXPECT_EQ(numberOn(localPath(), QStringLiteral("SELECT COUNT(*) FROM chapterinfo")), 1);
}

// With the config row gone there is no local stamp to compare or update, so the start has to
// insert a row, with id 1 and the package's stamp.
TEST(RXDBManagerStart, ALocalFileWithoutAConfigRowGetsTheStamp) {
    { RXDBManager first(localPath(), packagePath()); }
    ASSERT_TRUE(execOn(localPath(), {QStringLiteral("DELETE FROM global_config")}));
    { RXDBManager restart(localPath(), packagePath()); }
    EXPECT_EQ(numberOn(localPath(), QStringLiteral("SELECT id FROM global_config")), 1);
    EXPECT_EQ(stampOf(localPath()), stampOf(packagePath()));
}

TEST(RXDBManagerStart, APackageThatChangesATableKeepsItsRows) {
    { RXDBManager first(localPath(), packagePath()); }
    ASSERT_TRUE(execOn(localPath(),
                       {QStringLiteral("INSERT INTO bookshelf (item_type, item_id, "
                                       "user_pin, display_name) VALUES (0, 5, 'u', 'kept')")}));
    // The copy's bookshelf table gains a column, pinned, with default 3. The start must take over
    // the new table and carry the old row across.
    const QString package = packageCopy(QStringLiteral("package.sqlite"));
    ASSERT_TRUE(execOn(package, {QStringLiteral("DROP TABLE bookshelf"),
                                 QStringLiteral("CREATE TABLE bookshelf (id INTEGER PRIMARY KEY, "
                                                "seq REAL DEFAULT 0, item_type INTEGER DEFAULT 0, "
                                                "item_id INTEGER DEFAULT 0, user_pin TEXT, dirid "
                                                "INTEGER, access_time REAL, display_name TEXT, "
                                                "pinned INTEGER DEFAULT 3)")}));
    { RXDBManager restart(localPath(), package); }
    // Finds the row by its old name and the new default at once, so the 5 comes back only if the
    // row survived and the added column was filled.
    EXPECT_EQ(numberOn(localPath(), QStringLiteral("SELECT item_id FROM bookshelf WHERE "
                                                   "display_name='kept' AND pinned=3")),
              5);
}

// Without a package there is nothing to copy, so no queue and no local file come into being. The
// calls below must then answer with null, empty, false or 0, and saveBook, which returns nothing,
// must simply come back.
TEST(RXDBManagerStart, WithoutAPackageThereIsNoDatabaseAndNothingBreaks) {
    RXDBManager manager(localPath(), platform::Paths::home() + QStringLiteral("/missing.sqlite"));
    EXPECT_FALSE(manager.dbQueue());
    EXPECT_FALSE(QFileInfo::exists(localPath()));
    EXPECT_TRUE(manager.allowAutoOpenBook());
    EXPECT_FALSE(manager.bookModelWithBookID(1, QStringLiteral("u")));
    EXPECT_TRUE(manager.bookModelsWithBookID(1).empty());
    EXPECT_FALSE(manager.isUnzippedWithBookID(1));
    EXPECT_EQ(manager.totalPercentInBook(1), 0.0);
    EXPECT_TRUE(manager.archiveEbook(1, QStringLiteral("u")) == false);
    auto progress = std::make_shared<EBookReadProgress>();
    progress->setEbookID(1);
    EXPECT_FALSE(manager.saveReadProgressToDatabase(*progress));
    manager.saveBook(std::make_shared<BookModel>(), true);
}

// The queue runs one block at a time, so an operation started inside a block would wait for itself
// for ever. The program is expected to end with a message instead of hanging.
TEST(RXDBManagerStartDeathTest, AnOperationInsideADatabaseBlockStopsLoudly) {
    // In this style the child process runs the test again from the start instead of continuing
    // from a fork, which is more reliable when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            RXDBManager& manager = RXDBManager::sharedInstance();
            manager.dbQueue()->inDatabase(
                [&manager](KQDatabase&) { manager.bookModelWithBookID(1, QStringLiteral("u")); });
        },
        "would never return");
}

TEST(RXDBManagerStart, CommitsGoToAWriteAheadLogThatClosingFoldsIntoTheFile) {
    {
        // Lives in an inner scope so that the connection is closed before the file is examined;
        // SQLite writes the log back and deletes it when the last connection closes.
        RXDBManager manager(localPath(), packagePath());
        ASSERT_TRUE(manager.dbQueue());
        manager.dbQueue()->inDatabase([](KQDatabase& db) {
            auto mode = db.executeQuery(QStringLiteral("PRAGMA journal_mode"));
            ASSERT_TRUE(mode.next());
            EXPECT_EQ(mode.stringForColumnIndex(0), QStringLiteral("wal"));
            // Ends the reading statement before the insert, so no open cursor is left on the
            // connection while it writes.
            mode.close();
            EXPECT_TRUE(db.executeUpdate(
                QStringLiteral("INSERT INTO searchhistory (key, user_pin) VALUES ('w', 'p')")));
        });
    }
    // Closed, the file alone holds every commit: copies of it miss nothing.
    EXPECT_FALSE(QFileInfo::exists(localPath() + QStringLiteral("-wal")));
    EXPECT_EQ(numberOn(localPath(), QStringLiteral("SELECT COUNT(*) FROM searchhistory WHERE "
                                                   "key='w'")),
              1);
}

} // namespace rxdbmanagerstarttest
