// The library database at the size of a well-used device: 10,000 store books held by 20
// accounts (500 each, a full shelf), 50,000 reading positions and 100,000 notes.
//
// OpenAndSynchroniseSchema: opening the file and synchronising its schema with the package, as
//   every start does (target: under 100 ms).
// ReadShelfBookRows: one shelf's worth of book rows (500) as the shelf loads them, each with
//   its unpacked state and reading position (target: under 10 ms); ReadBookRows the rows
//   alone; ReadShelfInOneQuery the same 500 rows by one query.
// RebuildChangedTable: a start whose package changed the positions table, so that its 50,000
//   rows are carried into the new table (no target; what a schema change costs).
// SaveAndReadNotesByChapter: 1,000 new notes of one book saved in one go (as a sync stores
//   what it fetched), then read back chapter by chapter as the reading screen loads them
//   (target: under 50 ms together). SaveNotesOneByOne: the same notes saved one call each, as
//   the reader saves them, each its own transaction (no target; bound by the disk's syncs).

#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/KQDatabase.h"
#include "src/data/KQDatabaseQueue.h"
#include "src/data/RXDBManager.h"

#include "platform/core/Paths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kAccounts = 20;
// The SQL in generate() spells this out as 500, and the number of books as 10000, so a change here
// has to be made there too.
constexpr int kBooksPerAccount = 500;
constexpr qint64 kShelfAccount = 7;

// Empty until main() sets it through the returned reference. The database is opened at this path
// by generate() and the benchmarks, so the assignment must come before all of them.
QString& localPath() {
    static QString path;
    return path;
}
QString& changedPackagePath() {
    static QString path;
    return path;
}
QString packagePath() {
    return platform::Paths::bundleResource(QString::fromLatin1(RXDBManager::kDatabaseFileName));
}
QString shelfPin() {
    return QStringLiteral("user%1").arg(kShelfAccount);
}
// Accounts count from 0 and book ids from 1. Account 7 starts at 7 * 500 + 1 = 3501 and ends at
// 4000, and the SQL's whole-number division (x-1)/500 gives 7 for both ends.
qint64 firstShelfBook() {
    return kShelfAccount * kBooksPerAccount + 1;
}

// Fills a new local database; every row is made by SQL so that the set-up stays quick.
bool generate() {
    // Opening the manager on a new file gives it the package's tables, which the inserts below
    // need. It is local, so it is gone before the benchmarks open the file.
    RXDBManager manager(localPath(), packagePath());
    if (!manager.dbQueue()) {
        return false;
    }
    // Each statement counts x up and derives its columns from it. Positions go round the 10,000
    // books five times: book 3501 gets rows 3501, 13501, 23501, 33501 and 43501, the first for its
    // owner user7 and the rest for guest1 to guest4, so every shelf book has a position of its
    // owner. Notes go round ten times, each under the owner's name. Dividing by 100.0 rather than
    // 100 keeps the fractions of total_percent.
    const QStringList statements = {
        QStringLiteral(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < 10000) "
            "INSERT INTO ebook (book_id, user_pin, order_id, title, author, cover_url, "
            "large_cover_url, book_format, book_source, size, book_url) SELECT x, 'user' || "
            "((x-1)/500), 'order' || x, 'A book title number ' || x, 'Author ' || (x % 97), "
            "'http://img.example/cover/' || x || '.jpg', 'http://img.example/large/' || x || "
            "'.jpg', 2, 10, 1.5, 'http://content.example/' || x FROM n"),
        QStringLiteral(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < 10000) "
            "INSERT INTO eelocal (book_id, is_unzipped, epub_base_path) SELECT x, 1, 'OEBPS' "
            "FROM n"),
        QStringLiteral(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < 10000) "
            "INSERT INTO bookshelf (seq, item_type, item_id, user_pin, dirid, access_time) "
            "SELECT 1600000000 + x, 0, x, 'user' || ((x-1)/500), 0, 1600000000 + x FROM n"),
        QStringLiteral(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < 50000) "
            "INSERT INTO ebookprogress (book_id, user_pin, total_percent, chapter_idx, "
            "chapter_itemref, para_idx, offset_in_para, update_time) SELECT ((x-1) % 10000) + 1, "
            "CASE WHEN x <= 10000 THEN 'user' || ((x-1)/500) ELSE 'guest' || (x/10000) END, "
            "(x % 100) / 100.0, x % 30, 'chapter' || (x % 30), x % 200, x % 80, 1600000000 + x "
            "FROM n"),
        QStringLiteral(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < 100000) "
            "INSERT INTO ebooknote (server_id, book_id, author_pin, author_id, chapter_id, "
            "chapter_itemref, navi_title, start_para_idx, end_para_idx, digest, content, "
            "create_dt) SELECT x, ((x-1) % 10000) + 1, 'user' || (((x-1) % 10000)/500), x % 20, "
            "x % 30, 'chapter' || (x % 30), 'Chapter ' || (x % 30), x % 200, x % 200 + 1, "
            "'the marked words of note ' || x, 'a thought', 1600000000 + x FROM n"),
    };
    bool ok = true;
    // One transaction for all the rows, as a commit per statement would mean more waits for the
    // disk. After a failed statement `ok` skips the remaining ones and the commit, and main() then
    // gives up.
    manager.dbQueue()->inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        for (const QString& statement : statements) {
            ok = ok && db.executeUpdate(statement);
        }
        ok = ok && db.commit();
    });
    return ok;
}

// A package whose positions table has one more column.
bool makeChangedPackage() {
    const QString path = platform::Paths::home() + QStringLiteral("/changed.sqlite");
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(path);
    if (!QFile::copy(packagePath(), path)) {
        return false;
    }
    // The copy takes over the permissions of the packaged file, which may be read-only, and the
    // table is about to be replaced.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    KQDatabase db(path);
    if (!db.open()) {
        return false;
    }
    // SQLite keeps the text of each CREATE TABLE, so the new table follows the package's own
    // columns without listing them here.
    const QString table = db.stringForQuery(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE name='ebookprogress'"));
    QString changed = table;
    // Cuts the closing parenthesis and adds the column before a new one: "(a, b)" becomes "(a, b,
    // reading_minutes INTEGER DEFAULT 0)". This needs a definition that ends in that parenthesis
    // and has no table constraint after its columns, since SQLite takes no column after a
    // constraint.
    changed.chop(1);
    changed += QStringLiteral(", reading_minutes INTEGER DEFAULT 0)");
    changedPackagePath() = path;
    // The old table must be dropped first, as the new one has the same name.
    return db.executeUpdate(QStringLiteral("DROP TABLE ebookprogress")) &&
           db.executeUpdate(changed);
}

// Opened on first use, when main() has already filled the file, and then shared. The benchmarks
// fetch it before their timed loops, so opening is not in their figures.
RXDBManager& shelfManager() {
    static RXDBManager manager(localPath(), packagePath());
    return manager;
}

void OpenAndSynchroniseSchema(benchmark::State& state) {
    for (auto _ : state) {
        // generate() has already given the file the package's schema, so this times a start with
        // nothing to change. The manager goes at the end of the iteration, so closing is timed
        // too.
        RXDBManager manager(localPath(), packagePath());
        benchmark::DoNotOptimize(manager.dbQueue());
    }
}
BENCHMARK(OpenAndSynchroniseSchema)->Unit(benchmark::kMillisecond);

void ReadShelfBookRows(benchmark::State& state) {
    RXDBManager& manager = shelfManager();
    for (auto _ : state) {
        int found = 0;
        for (qint64 id = firstShelfBook(); id < firstShelfBook() + kBooksPerAccount; ++id) {
            const auto book = manager.bookModelAtShelfWithBookID(id, shelfPin());
            // A book counts only with its position, so a lookup that loses either one fails the
            // benchmark instead of making it look faster.
            found += book && book->progress() ? 1 : 0;
        }
        if (found != kBooksPerAccount) {
            state.SkipWithError("a shelf book was missing");
        }
    }
    state.SetItemsProcessed(state.iterations() * kBooksPerAccount);
}
BENCHMARK(ReadShelfBookRows)->Unit(benchmark::kMillisecond);

void ReadBookRows(benchmark::State& state) {
    RXDBManager& manager = shelfManager();
    for (auto _ : state) {
        for (qint64 id = firstShelfBook(); id < firstShelfBook() + kBooksPerAccount; ++id) {
            benchmark::DoNotOptimize(manager.bookModelWithBookID(id, shelfPin()));
        }
    }
    state.SetItemsProcessed(state.iterations() * kBooksPerAccount);
}
BENCHMARK(ReadBookRows)->Unit(benchmark::kMillisecond);

void ReadShelfInOneQuery(benchmark::State& state) {
    RXDBManager& manager = shelfManager();
    for (auto _ : state) {
        RXDBManager::BookModels books;
        // The rows are parsed inside the block, while the database is held; only the finished
        // models leave it for the count below.
        manager.dbQueue()->inDatabase([&](KQDatabase& db) {
            KQResultSet rows = db.executeQuery(
                QStringLiteral("SELECT * FROM ebook WHERE user_pin=?"), {shelfPin()});
            books = RXDBManager::parseBookModel(rows);
        });
        if (books.size() != std::size_t(kBooksPerAccount)) {
            state.SkipWithError("the shelf was not complete");
        }
    }
    state.SetItemsProcessed(state.iterations() * kBooksPerAccount);
}
BENCHMARK(ReadShelfInOneQuery)->Unit(benchmark::kMillisecond);

void RebuildChangedTable(benchmark::State& state) {
    const QString copy = platform::Paths::home() + QStringLiteral("/rebuild.sqlite");
    for (auto _ : state) {
        // Opening with the changed package alters the file, so each iteration needs a new copy of
        // the original; a second open of the same copy would find the column already there.
        // Copying is kept out of the time.
        state.PauseTiming();
        QFile::remove(copy);
        QFile::copy(localPath(), copy);
        state.ResumeTiming();
        RXDBManager manager(copy, changedPackagePath());
        benchmark::DoNotOptimize(manager.dbQueue());
    }
}
// The count is fixed because paused time does not count towards the library's minimum, and it
// would otherwise repeat the costly copying to reach it.
BENCHMARK(RebuildChangedTable)->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int kNotesOfOneBook = 1000;
constexpr int kChaptersOfOneBook = 30;
// A book that none of the generated rows names.
constexpr qint64 kNotedBook = 20001;

// 1,000 notes over 30 chapters: chapters 0 to 9 get 34 each and 10 to 29 get 33. The "chapterN"
// references must stay as readByChapter() asks for them, or the count comes up short. Paragraph
// ranges run 0-1, 1-2 and so on, so no two notes mark the same place.
RXDBManager::BookNoteItems notesOfOneBook() {
    RXDBManager::BookNoteItems notes;
    for (int i = 0; i < kNotesOfOneBook; ++i) {
        auto note = BookNoteItem::initWithEbookID(kNotedBook, shelfPin());
        note->setChapterID(i % kChaptersOfOneBook);
        note->setChapterItemRef(QStringLiteral("chapter%1").arg(i % kChaptersOfOneBook));
        note->setNaviTitle(QStringLiteral("Chapter %1").arg(i % kChaptersOfOneBook));
        note->setStartParaIdx(quint64(i));
        note->setEndParaIdx(quint64(i + 1));
        note->setDigest(QStringLiteral("the marked words of a new note"));
        note->setNoteContent(QStringLiteral("a thought"));
        notes.push_back(std::move(note));
    }
    return notes;
}

// One query per chapter, 30 in all. The sizes are added up so that the caller can check that every
// note came back.
std::size_t readByChapter(RXDBManager& manager) {
    std::size_t read = 0;
    for (int chapter = 0; chapter < kChaptersOfOneBook; ++chapter) {
        read +=
            manager
                .notesWithEbookID(kNotedBook, QStringLiteral("chapter%1").arg(chapter), shelfPin())
                .size();
    }
    return read;
}

// Takes the notes table back to its generated rows, so that each iteration saves into a table of
// the same size and reads back exactly its own 1,000. Deleting by book id spares the generated
// notes, whose ids end at 10,000.
void dropNotedBook(RXDBManager& manager) {
    manager.dbQueue()->inDatabase([](KQDatabase& db) {
        db.executeUpdate(QStringLiteral("DELETE FROM ebooknote WHERE book_id=?"), {kNotedBook});
    });
}

void SaveAndReadNotesByChapter(benchmark::State& state) {
    RXDBManager& manager = shelfManager();
    for (auto _ : state) {
        state.PauseTiming();
        const RXDBManager::BookNoteItems notes = notesOfOneBook();
        state.ResumeTiming();
        manager.saveNotesToDatabase(notes);
        const std::size_t read = readByChapter(manager);
        // Checking and deleting stay out of the time. The timer must run again before the
        // iteration ends, because the next one begins by pausing it.
        state.PauseTiming();
        if (read != std::size_t(kNotesOfOneBook)) {
            state.SkipWithError("a saved note was missing");
        }
        dropNotedBook(manager);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kNotesOfOneBook);
}
BENCHMARK(SaveAndReadNotesByChapter)->Unit(benchmark::kMillisecond);

void SaveNotesOneByOne(benchmark::State& state) {
    RXDBManager& manager = shelfManager();
    for (auto _ : state) {
        state.PauseTiming();
        const RXDBManager::BookNoteItems notes = notesOfOneBook();
        state.ResumeTiming();
        for (const auto& note : notes) {
            manager.saveNoteToDatabase(*note);
        }
        state.PauseTiming();
        dropNotedBook(manager);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kNotesOfOneBook);
}
// Two iterations already make 2,000 separate saves, so the count is fixed to keep the run short.
BENCHMARK(SaveNotesOneByOne)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    // Declared first so that it is destroyed last in main(); the folder and the databases in it
    // are removed with it.
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    // Set before anything asks for the platform's folders, so that the run works in the temporary
    // folder.
    qputenv("ZOZURU_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    localPath() = home.path() + QStringLiteral("/library.sqlite");
    // The order matters: generate() reads the package, and the benchmarks need both files. The
    // first failure stops the rest.
    if (packagePath().isEmpty() || !generate() || !makeChangedPackage()) {
        std::fprintf(stderr, "bench_db: cannot build the test database\n");
        return 1;
    }
    // Goes to stderr so that stdout holds the benchmark report alone.
    std::fprintf(stderr, "bench_db: database of %lld bytes\n", qint64(QFile(localPath()).size()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
