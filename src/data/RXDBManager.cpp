/*
 * Opens the local library database, brings its tables and indexes to the form the package database
 * has, and hands it out through one shared manager. Construction does the work in order: initKQRS
 * copies the package file if no local one exists, creates the queue, runs the schema pass on a
 * separate connection, then sets the journal mode. The schema pass compares CREATE texts table by
 * table, and a difference becomes a list of statements run in one transaction. Afterwards a
 * differing build stamp may also empty the page and chapter caches. Later access goes through
 * inDatabase, which depends on the queue made here.
 */
#include "src/data/RXDBManager.h"

#include "src/data/BookModel.h"
#include "src/data/KQDatabase.h"
#include "src/data/KQDatabaseQueue.h"

#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>

#include <algorithm>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcSchema, "zozuru.database.schema", QtWarningMsg)

// User defaults that older builds kept and nothing reads any more.
constexpr char kRetiredIntroductionKey[] = "HasShowIntroduction key";
constexpr char kRetiredVersionIntroductionKey[] = "Has shown v1.3.2 version introdcution key";

// The tables in the order of synchronisation.
constexpr const char* kTables[] = {"global_config",    "chapterinfo", "pagesinfo", "docbind",
                                   "document",         "ebook",       "ebooknote", "notesync",
                                   "ebookprogress",    "eelocal",     "readstats", "bookmark",
                                   "bookshelf",        "shelfdir",    "readcard",  "searchhistory",
                                   "bookmarksync",     "pushmessage", "buyed_iap", "fonts",
                                   "book_gift_message"};

// The name a table has while it is being rebuilt.
constexpr char kRebuildPrefix[] = "oXHFcGcd04oXHFcGcd04_";

const QString kTableSQL =
    QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type = 'table'");
// Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY have a null sql. They are left out
// because they come with the table's own CREATE statement and cannot be created or dropped by
// hand.
const QString kIndexSQL = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE tbl_name = ? "
                                         "AND type = 'index' AND sql IS NOT NULL");
const QString kColumnNames = QStringLiteral("SELECT name FROM pragma_table_info(?)");

const QString kBuildStamp = QStringLiteral("SELECT build_version FROM global_config");
const QString kWriteBuildStamp =
    QStringLiteral("INSERT OR REPLACE INTO global_config (id,build_version) VALUES (?, ?);");
const QString kUpdateBuildStamp =
    QStringLiteral("UPDATE global_config SET build_version=? WHERE id=1 ");
const QString kClearPageBreak =
    QStringLiteral("SELECT clear_page_break FROM global_config WHERE id=1");
const QString kDeletePagesInfo = QStringLiteral("DELETE FROM pagesinfo");
const QString kDeleteChapterInfo = QStringLiteral("DELETE FROM chapterinfo");
const QString kResetClearPageBreak =
    QStringLiteral("UPDATE global_config SET clear_page_break = 0 WHERE  id = 1");

QStringList columnNames(KQDatabase& db, const QString& table) {
    QStringList names;
    KQResultSet rows = db.executeQuery(kColumnNames, {table});
    while (rows.next()) {
        names.append(rows.stringForColumnIndex(0));
    }
    return names;
}

// Index name to CREATE text, in the order the database lists them.
QList<QPair<QString, QString>> indexes(KQDatabase& db, const QString& table) {
    QList<QPair<QString, QString>> found;
    KQResultSet rows = db.executeQuery(kIndexSQL, {table});
    while (rows.next()) {
        found.append({rows.stringForColumnIndex(0), rows.stringForColumnIndex(1)});
    }
    return found;
}

// The statements that give the local table the package's indexes: each index the local file
// lacks, or holds with another text, is made anew. Other local indexes stay.
QStringList indexStatements(KQDatabase& bundleDB, KQDatabase& localDB, const QString& table) {
    QHash<QString, QString> local;
    for (const auto& [name, sql] : indexes(localDB, table)) {
        local.insert(name, sql);
    }
    QStringList statements;
    for (const auto& [name, sql] : indexes(bundleDB, table)) {
        // An index the local table lacks yields an empty string from the hash, which never equals
        // a CREATE text, so one test covers both the missing and the changed index.
        if (local.value(name) == sql) {
            continue;
        }
        statements.append(QStringLiteral("DROP INDEX IF EXISTS ") +
                          KQDatabase::quotedIdentifier(name));
        statements.append(sql);
    }
    return statements;
}

// Stops at the first statement that fails, so later ones never run on a half-made schema. An empty
// list counts as success.
bool runAll(KQDatabase& db, const QStringList& statements) {
    return std::all_of(statements.begin(), statements.end(),
                       [&db](const QString& statement) { return db.executeUpdate(statement); });
}

// Runs the statements in one transaction; any failure rolls all of them back.
bool runInTransaction(KQDatabase& db, const QStringList& statements) {
    if (!db.beginTransaction()) {
        return false;
    }
    if (!runAll(db, statements)) {
        // The message is read before the rollback, since the rollback is itself a statement and
        // could replace the error.
        qCWarning(lcSchema) << "schema change failed, rolled back:" << db.lastErrorMessage();
        db.rollback();
        return false;
    }
    return db.commit();
}

} // namespace

namespace {
struct SharedManager {
    std::mutex mutex;
    std::unique_ptr<RXDBManager> manager;
};

SharedManager& sharedManager() {
    static SharedManager shared;
    return shared;
}
} // namespace

// The lock is held through the whole construction, so a second thread waits until the schema pass
// is done. Nothing the constructor runs may call sharedInstance, because the mutex is not
// recursive. The reference is valid only until resetSharedInstance.
RXDBManager& RXDBManager::sharedInstance() {
    SharedManager& shared = sharedManager();
    const std::lock_guard lock(shared.mutex);
    if (!shared.manager) {
        shared.manager = std::make_unique<RXDBManager>(
            getPrivateDocumentFilePath(QString::fromLatin1(kDatabaseFileName)),
            platform::Paths::bundleResource(QString::fromLatin1(kDatabaseFileName)));
    }
    return *shared.manager;
}

// Destroys the manager, so references handed out earlier dangle. The next sharedInstance call
// builds a new one and runs the copy check and schema pass again.
void RXDBManager::resetSharedInstance() {
    SharedManager& shared = sharedManager();
    const std::lock_guard lock(shared.mutex);
    shared.manager.reset();
}

RXDBManager::RXDBManager(const QString& localPath, const QString& bundlePath)
    : localPath_(localPath)
    , bundlePath_(bundlePath) {
    BookModel::registerForArchiving();
    initKQRS();
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(QString::fromUtf8(kRetiredIntroductionKey));
    defaults.removeObjectForKey(QString::fromUtf8(kRetiredVersionIntroductionKey));
    loadCurrentReading();
    loadArchivedCachesAtStart();
    allowAutoOpenBook_ = true;
}

RXDBManager::~RXDBManager() = default;

QStringList RXDBManager::syncedTables() {
    QStringList tables;
    for (const char* table : kTables) {
        tables.append(QString::fromLatin1(table));
    }
    return tables;
}

void RXDBManager::initKQRS() {
    if (localPath_.isEmpty()) {
        return;
    }
    // An existing local file is never overwritten, since it holds the user's rows. The folder is
    // made first because QFile::copy does not create it. If the copy fails, dbQueue_ stays unset
    // and the next construction tries again.
    if (!QFileInfo::exists(localPath_)) {
        platform::Paths::ensureDirectory(QFileInfo(localPath_).path());
        if (bundlePath_.isEmpty() || !QFile::copy(bundlePath_, localPath_)) {
            qCWarning(lcSchema) << "cannot copy the package database to" << localPath_;
            return;
        }
        // The package may be read-only; the copy is ours to write.
        QFile::setPermissions(localPath_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                              QFile::WriteUser);
        addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(localPath_));
    }

    dbQueue_ = KQDatabaseQueue::databaseQueueWithPath(localPath_);
    synchroniseSchema();
    if (dbQueue_) {
        // Commits append to a write-ahead log and wait for the disk only at checkpoints: each
        // stays atomic and the file whole after a crash, and the many small commits of
        // pagination and sync no longer wait for the disk each. Switched on once the schema
        // connection has closed, since the queue's connection then holds the file alone.
        dbQueue_->inDatabase([](KQDatabase& db) {
            auto mode = db.executeQuery(QStringLiteral("PRAGMA journal_mode=WAL"));
            mode.next();
            mode.close();
            db.executeUpdate(QStringLiteral("PRAGMA synchronous=NORMAL"));
        });
    }
}

void RXDBManager::synchroniseSchema() {
    KQDatabase db(localPath_);
    KQDatabase bundle(bundlePath_);
    if (!db.open() || bundlePath_.isEmpty() || !QFileInfo::exists(bundlePath_) ||
        !bundle.open(KQDatabase::OpenMode::ReadOnly)) {
        qCWarning(lcSchema) << "schema not synchronised: no package database at" << bundlePath_;
        return;
    }

    // Each table has its own transaction, so a failure leaves that table in its old form and the
    // others still go ahead. This loop does not depend on the build stamp, so a failed table is
    // tried again at the next start.
    for (const QString& table : syncedTables()) {
        syncTable(table, bundle, db);
    }

    const QString localStamp = db.stringForQuery(kBuildStamp);
    const QString bundleStamp = bundle.stringForQuery(kBuildStamp);
    // Two null strings compare equal, so the null checks are needed to enter here when neither
    // file has a stamp. With "100" locally and "101" in the package, the stamp becomes "101" and
    // the next start skips this block.
    if (localStamp.isNull() || bundleStamp.isNull() || localStamp != bundleStamp) {
        db.beginTransaction();
        db.executeUpdate(kWriteBuildStamp, {QStringLiteral("1"), bundleStamp});
        db.executeUpdate(kUpdateBuildStamp, {bundleStamp});
        db.commit();
        // The flag is read from the package, so a new build decides whether the cached pages and
        // chapters are thrown away. The local flag is cleared only if the chapter delete
        // succeeded.
        if (bundle.boolForQuery(kClearPageBreak)) {
            db.beginTransaction();
            db.executeUpdate(kDeletePagesInfo);
            if (db.executeUpdate(kDeleteChapterInfo)) {
                db.executeUpdate(kResetClearPageBreak);
            }
            db.commit();
        }
    }
}

// Returns true when the table already matches or was changed successfully, and false when the
// package does not define it or the change was rolled back.
bool RXDBManager::syncTable(const QString& table, KQDatabase& bundleDB, KQDatabase& localDB) {
    const QString newSQL = bundleDB.stringForQuery(kTableSQL, {table});
    const QString oldSQL = localDB.stringForQuery(kTableSQL, {table});

    // A table the package does not define is left alone, rows and all.
    if (newSQL.isEmpty()) {
        return false;
    }
    if (oldSQL == newSQL) {
        const QStringList missing = indexStatements(bundleDB, localDB, table);
        return missing.isEmpty() || runInTransaction(localDB, missing);
    }
    if (oldSQL.isEmpty()) {
        return runInTransaction(localDB,
                                QStringList{newSQL} + indexStatements(bundleDB, localDB, table));
    }

    const QStringList oldColumns = columnNames(localDB, table);
    QStringList common;
    for (const QString& column : columnNames(bundleDB, table)) {
        // SQLite column names ignore case, so "Book_ID" and "book_id" are the same column and its
        // values must be carried over.
        if (oldColumns.contains(column, Qt::CaseInsensitive)) {
            common.append(KQDatabase::quotedIdentifier(column));
        }
    }
    const QString columnList = common.join(u',');
    const QString quotedTable = KQDatabase::quotedIdentifier(table);
    const QString temporary =
        KQDatabase::quotedIdentifier(QString::fromLatin1(kRebuildPrefix) + table);

    // Renaming first frees the table name for the package's CREATE text, which is run unaltered so
    // that the stored texts compare equal at the next start.
    QStringList rebuild{QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quotedTable, temporary),
                        newSQL};
    // Without a column in common no row can be carried over.
    if (!common.isEmpty()) {
        // With local columns id, name, old and package columns id, name, size, only id and name
        // are copied: old is lost and size takes its default. A new NOT NULL column without a
        // default makes the insert fail if there are rows, and the rollback restores the old
        // table.
        rebuild.append(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                           .arg(quotedTable, columnList, temporary));
    }
    rebuild.append(QStringLiteral("DROP TABLE %1").arg(temporary));
    // The old table's indexes went with it; the package's come with the new one.
    for (const auto& [name, sql] : indexes(bundleDB, table)) {
        // Index names are unique across the whole database file, so a name still held by another
        // table would make the CREATE fail.
        rebuild.append(QStringLiteral("DROP INDEX IF EXISTS ") +
                       KQDatabase::quotedIdentifier(name));
        rebuild.append(sql);
    }
    return runInTransaction(localDB, rebuild);
}

void RXDBManager::inDatabase(const std::function<void(KQDatabase& db)>& block) const {
    // Without a queue the block is not run and the caller gets no sign of it, so variables the
    // block was to fill keep their starting values.
    if (dbQueue_) {
        dbQueue_->inDatabase(block);
    }
}
