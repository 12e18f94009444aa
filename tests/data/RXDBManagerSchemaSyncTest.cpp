// Bringing one table of the local database in line with the package's.

#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"

#include "platform/core/Paths.h"

#include <gtest/gtest.h>

namespace rxdbmanagerschemasynctest {

namespace {

// Checks how RXDBManager::syncTable brings one local table in line with the package's, judged by
// the CREATE TABLE text that SQLite keeps in sqlite_master. The fixture opens two database files;
// a test fills them through onPackage and onLocal, runs sync, and reads text, rows and indexes
// back from the local side. sync returns true for a table left unchanged, created or rebuilt, and
// false when the rebuild fails or the package has no such table. The last test does without the
// fixture and looks at the bundled database itself.
const QString kTableText =
    QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type = 'table'");

// A package and a local database, each made from its own statements.
class RXDBManagerSchemaSync : public ::testing::Test {
protected:
    void SetUp() override {
        // SQLite creates a missing database file but not a missing folder, so the folder has to
        // exist before the two open() calls.
        platform::Paths::ensureDirectory(platform::Paths::home());
        ASSERT_TRUE(package.open());
        ASSERT_TRUE(local.open());
    }

    void onPackage(const QString& sql) {
        // The statement is added to the message because a failure here ends just this helper, and
        // the test goes on with an incomplete schema.
        ASSERT_TRUE(package.executeUpdate(sql)) << qPrintable(sql);
    }
    void onLocal(const QString& sql) { ASSERT_TRUE(local.executeUpdate(sql)) << qPrintable(sql); }
    // The package comes first and is the model; the local database comes second and is the one
    // that gets changed.
    bool sync(const QString& table) { return RXDBManager::syncTable(table, package, local); }

    qint64 count(const QString& sql) { return local.longForQuery(sql); }
    // kTableText asks for type = 'table' because sqlite_master lists a table's indexes under the
    // same tbl_name, and one of those could be returned instead.
    QString localText(const QString& table) { return local.stringForQuery(kTableText, {table}); }
    QString packageText(const QString& table) {
        return package.stringForQuery(kTableText, {table});
    }

    // Both objects are constructed before SetUp has made the folder, so they just take their paths
    // here and are opened there.
    KQDatabase package{platform::Paths::home() + QStringLiteral("/package.sqlite")};
    KQDatabase local{platform::Paths::home() + QStringLiteral("/local.sqlite")};
};

} // namespace

TEST_F(RXDBManagerSchemaSync, AnUnchangedTableIsNotTouched) {
    const QString create =
        QStringLiteral("CREATE TABLE shelfdir (id INTEGER PRIMARY KEY, dirname TEXT)");
    onPackage(create);
    onLocal(create);
    onLocal(QStringLiteral("INSERT INTO shelfdir VALUES (7, 'kept')"));
    // SQLite raises schema_version at each schema change. An equal number afterwards shows that
    // the table wasn't dropped and made again, which its text and its row alone could not prove.
    const qint64 pageCount = count(QStringLiteral("PRAGMA schema_version"));

    EXPECT_TRUE(sync(QStringLiteral("shelfdir")));
    EXPECT_EQ(count(QStringLiteral("PRAGMA schema_version")), pageCount) << "no schema change";
    EXPECT_EQ(local.stringForQuery(QStringLiteral("SELECT dirname FROM shelfdir WHERE id=7")),
              QStringLiteral("kept"));
}

TEST_F(RXDBManagerSchemaSync, ATableOnlyInThePackageIsCreatedEmptyWithItsIndexes) {
    onPackage(QStringLiteral("CREATE TABLE fonts (id INTEGER PRIMARY KEY, file_path TEXT)"));
    // An index is a statement of its own and not part of the table's CREATE text, so copying that
    // text alone would leave it out.
    onPackage(QStringLiteral("CREATE INDEX fonts_path ON fonts (file_path)"));
    EXPECT_TRUE(sync(QStringLiteral("fonts")));
    EXPECT_EQ(localText(QStringLiteral("fonts")), packageText(QStringLiteral("fonts")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM fonts")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='fonts_path'")),
              1);
}

TEST_F(RXDBManagerSchemaSync, RebuildsKeepEveryRowByTheColumnsBothVersionsHave) {
    struct Case {
        const char* name;
        const char* oldTable;
        const char* newTable;
        const char* expectedRows; // group_concat of the new table's rows
    };
    // The old table is the same in all five cases and the new one varies. The last two cases show
    // that the texts are compared exactly: a second space or lower-case keywords are enough to
    // have the local text replaced, and the rows must survive that too.
    const std::vector<Case> cases = {
        {"added column takes its default",
         "CREATE TABLE bookshelf (id INTEGER PRIMARY KEY, item_id INTEGER, display_name TEXT)",
         "CREATE TABLE bookshelf (id INTEGER PRIMARY KEY, item_id INTEGER, display_name TEXT, "
         "pinned INTEGER DEFAULT 7)",
         "1|10|one|7,2|20|two|7"},
        {"added column without default holds NULL",
         "CREATE TABLE bookshelf (id INTEGER PRIMARY KEY, item_id INTEGER, display_name TEXT)",
         "CREATE TABLE bookshelf (id INTEGER PRIMARY KEY, item_id INTEGER, display_name TEXT, "
         "note TEXT)",
         "1|10|one|-,2|20|two|-"},
        {"removed column loses its values only",
         "CREATE TABLE bookshelf (id INTEGER PRIMARY KEY, item_id INTEGER, display_name TEXT)",
         "CREATE TABLE bookshelf (id INTEGER PRIMARY KEY, display_name TEXT)", "1|one,2|two"},
        {"a difference of spacing alone",
         "CREATE TABLE bookshelf (id INTEGER PRIMARY KEY, item_id INTEGER, display_name TEXT)",
         "CREATE TABLE bookshelf (id INTEGER PRIMARY KEY,  item_id INTEGER, display_name TEXT)",
         "1|10|one,2|20|two"},
        {"a difference of letter case alone",
         "CREATE TABLE bookshelf (id INTEGER PRIMARY KEY, item_id INTEGER, display_name TEXT)",
         "CREATE TABLE bookshelf (id integer primary key, item_id integer, display_name text)",
         "1|10|one,2|20|two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides start each case without the table; otherwise the CREATE statements below
        // would fail from the second case on.
        onPackage(QStringLiteral("DROP TABLE IF EXISTS bookshelf"));
        onLocal(QStringLiteral("DROP TABLE IF EXISTS bookshelf"));
        onPackage(QString::fromLatin1(c.newTable));
        onLocal(QString::fromLatin1(c.oldTable));
        // The INSERT names no columns, so an old table in a new case needs these three columns in
        // this order.
        onLocal(QStringLiteral("INSERT INTO bookshelf VALUES (1, 10, 'one'), (2, 20, 'two')"));

        EXPECT_TRUE(sync(QStringLiteral("bookshelf")));
        // The name has to match as well. SQLite writes a quoted name into the stored text when a
        // table is renamed, so a new table renamed into place would differ from the package's
        // text, and the next sync would rebuild it again.
        EXPECT_EQ(localText(QStringLiteral("bookshelf")), packageText(QStringLiteral("bookshelf")));
        // Builds an expression from the new table's own columns, such as ifnull(id,'-') || '|' ||
        // ifnull(note,'-'). Without ifnull, one NULL would turn the whole row into NULL and
        // group_concat would skip it; with it, row 1 of the second case reads 1|10|one|-.
        const QString columns = package.stringForQuery(
            QStringLiteral("SELECT group_concat('ifnull(' || name || \",'-')\", "
                           "\" || '|' || \") FROM pragma_table_info('bookshelf')"));
        // The inner ORDER BY hands the rows over by id, so that row 1 is joined before row 2 as
        // expectedRows has it.
        const QString rows = local.stringForQuery(
            QStringLiteral("SELECT group_concat(r, ',') FROM (SELECT %1 AS r FROM bookshelf "
                           "ORDER BY id)")
                .arg(columns));
        EXPECT_EQ(rows, QString::fromLatin1(c.expectedRows));
        // Nothing whose name begins with this prefix may be left in the local database once sync
        // has returned.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE "
                                       "'oXHFcGcd04oXHFcGcd04_%'")),
                  0);
    }
}

TEST_F(RXDBManagerSchemaSync, AFailingRebuildKeepsTheOldTableAndItsRows) {
    const QString old = QStringLiteral("CREATE TABLE ebook (book_id INTEGER, title TEXT)");
    onLocal(old);
    onLocal(QStringLiteral("CREATE INDEX ebook_title ON ebook (title)"));
    // The rows are needed for the failure: with an empty table there would be nothing to copy, and
    // so no NULL for the new column to refuse.
    onLocal(QStringLiteral("INSERT INTO ebook VALUES (1, 'a'), (2, 'b')"));
    // Carrying the rows over breaks the new column's NOT NULL.
    onPackage(
        QStringLiteral("CREATE TABLE ebook (book_id INTEGER, title TEXT, must TEXT NOT NULL)"));

    // Rows 1 and 2 have no value for "must", which has no default either, so the copy fails.
    // SQLite can roll back schema changes, so the old text, both rows and the index must all be
    // there afterwards.
    EXPECT_FALSE(sync(QStringLiteral("ebook")));
    EXPECT_EQ(localText(QStringLiteral("ebook")), old);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ebook")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='ebook_title'")),
              1);
    // A transaction left open would take in whatever runs next on this connection, so the failing
    // path has to end it too.
    EXPECT_FALSE(local.inTransaction());
}

TEST_F(RXDBManagerSchemaSync, ATableThePackageLacksIsLeftAsItIs) {
    onLocal(QStringLiteral("CREATE TABLE pushmessage (id INTEGER PRIMARY KEY, payload TEXT)"));
    onLocal(QStringLiteral("INSERT INTO pushmessage VALUES (1, 'kept')"));
    EXPECT_FALSE(sync(QStringLiteral("pushmessage")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pushmessage")), 1);
    // A table that neither database has gives false as well, so false alone doesn't tell a failed
    // rebuild from a missing table.
    EXPECT_FALSE(sync(QStringLiteral("neither_side")));
}

TEST_F(RXDBManagerSchemaSync, IndexesComeWithTheTable) {
    const QString create =
        QStringLiteral("CREATE TABLE eelocal (book_id INTEGER, document_id INTEGER)");
    // A rebuild drops the old table's indexes with it; the package's are made anew.
    onPackage(
        QStringLiteral("CREATE TABLE eelocal (book_id INTEGER, document_id INTEGER, extra TEXT)"));
    onPackage(QStringLiteral("CREATE INDEX eelocal_book ON eelocal (book_id)"));
    onLocal(create);
    // Index names are unique within an SQLite database. The old index must be gone before the
    // package's one of the same name can be created.
    onLocal(QStringLiteral("CREATE INDEX eelocal_book ON eelocal (book_id)"));
    onLocal(QStringLiteral("INSERT INTO eelocal VALUES (5, NULL)"));
    EXPECT_TRUE(sync(QStringLiteral("eelocal")));
    // tbl_name is checked too, because an index follows its table through a rename and could
    // otherwise still belong to the old one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='eelocal_book' "
                                   "AND tbl_name='eelocal'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT book_id FROM eelocal")), 5);

    // An index a later package adds to an unchanged table arrives too.
    onPackage(QStringLiteral("CREATE INDEX eelocal_document ON eelocal (document_id)"));
    // The first sync made the two table texts equal, so the missing index is now the sole
    // difference. A sync that stopped at equal texts would miss it.
    EXPECT_TRUE(sync(QStringLiteral("eelocal")));
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='eelocal_document'")),
        1);
}

TEST_F(RXDBManagerSchemaSync, WithoutAColumnInCommonTheNewTableStartsEmpty) {
    onLocal(QStringLiteral("CREATE TABLE readcard (a TEXT)"));
    onLocal(QStringLiteral("INSERT INTO readcard VALUES ('x')"));
    onPackage(QStringLiteral("CREATE TABLE readcard (b TEXT)"));
    // The row's one value sits in column a, which the new table lacks, so nothing can be carried
    // over. This still counts as success, unlike a copy that breaks a constraint.
    EXPECT_TRUE(sync(QStringLiteral("readcard")));
    EXPECT_EQ(localText(QStringLiteral("readcard")), packageText(QStringLiteral("readcard")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM readcard")), 0);
}

TEST(RXDBManagerSchema, ThePackageDefinesEveryTable) {
    KQDatabase package(
        platform::Paths::bundleResource(QString::fromLatin1(RXDBManager::kDatabaseFileName)));
    // Read-only, so that a check can't alter the bundled file or create an empty one where it is
    // missing.
    ASSERT_TRUE(package.open(KQDatabase::OpenMode::ReadOnly));
    const QStringList tables = RXDBManager::syncedTables();
    // Adding a table to syncedTables() or removing one means changing this number and the package
    // together.
    EXPECT_EQ(tables.size(), 21);
    for (const QString& table : tables) {
        EXPECT_FALSE(package.stringForQuery(kTableText, {table}).isEmpty()) << qPrintable(table);
    }
    EXPECT_EQ(package.longForQuery(QStringLiteral("SELECT COUNT(*) FROM global_config")), 1);
    EXPECT_FALSE(package.stringForQuery(QStringLiteral("SELECT build_version FROM global_config"))
                     .contains(u'@'))
        << "the build fills in its stamp";
    // The columns other Parts rely on.
    const std::vector<std::pair<const char*, const char*>> columns = {
        {"ebookprogress", "id"},       {"ebookprogress", "open_online_notes"},
        {"eelocal", "update_dt"},      {"chapterinfo", "paras_count"},
        {"docbind", "sync_del"},       {"ebooknote", "modified"},
        {"readcard", "readCard_type"}, {"pushmessage", "id"},
    };
    for (const auto& [table, column] : columns) {
        EXPECT_EQ(package.longForQuery(
                      QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name=?"),
                      {QString::fromLatin1(table), QString::fromLatin1(column)}),
                  1)
            << table << "." << column;
    }
}

} // namespace rxdbmanagerschemasynctest
