// The dictionary package as written and as the install check reads it: a folder passes only
// when every part of it holds, and the engine installs exactly what passes.

#include "platform/sdk/dictionary/DictionaryPackage.h"
#include "platform/crypto/Digest.h"
#include "platform/sdk/dictionary/DictionaryEngine.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>

namespace dictionarypackagetest {

namespace {

using platform::DictionaryEngine;
using platform::DictionaryPackage;

// Writes small dictionary packages to temporary folders, damages them in one way at a time and
// expects the install check to refuse them. A package is a folder with a database and a JSON
// manifest that records the format, version, kind, folder name, row count and SHA-256 of the
// database file. The helpers rewrite either file in place; because the digest covers the
// database's bytes, a case aimed at something other than the digest has to record it anew after
// touching the database. The engine is asked alongside checkFolder, so the two must agree.
QJsonObject englishBody(const QString& meaning) {
    return QJsonObject{
        {QStringLiteral("baseInfo"),
         QJsonObject{
             {QStringLiteral("symbols"),
              QJsonArray{QJsonObject{
                  {QStringLiteral("ph_en"), QStringLiteral("weɪl")},
                  {QStringLiteral("parts"),
                   QJsonArray{QJsonObject{{QStringLiteral("part"), QStringLiteral("n.")},
                                          {QStringLiteral("means"), QJsonArray{meaning}}}}}}}}}}};
}

// The tests rely on there being three entries, and one of them deletes the row whose stored
// headword is sea. Keep both in step with this list.
std::vector<DictionaryPackage::Entry> smallList() {
    return {{QStringLiteral("whale"), englishBody(QStringLiteral("鲸"))},
            {QStringLiteral("Book"), englishBody(QStringLiteral("书"))},
            {QStringLiteral("sea"), englishBody(QStringLiteral("海"))}};
}

// A file that cannot be opened reads as empty bytes. A missing manifest then parses to an empty
// object, and the caller's comparison fails instead of the helper.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed when the function returns, which flushes it, so a readAll that follows sees
// the new bytes.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString manifestPath(const QString& folder) {
    return QDir(folder).filePath(QLatin1String(DictionaryPackage::kManifestName));
}

QString databasePath(const QString& folder) {
    return QDir(folder).filePath(QLatin1String(DictionaryPackage::kDatabaseName));
}

// Reads the manifest, lets the caller change it and writes it back with the other keys as they
// were. The database is left alone, so the recorded digest still fits unless the edit replaces it.
void editManifest(const QString& folder, const std::function<void(QJsonObject&)>& edit) {
    QJsonObject manifest = QJsonDocument::fromJson(readAll(manifestPath(folder))).object();
    edit(manifest);
    writeAll(manifestPath(folder), QJsonDocument(manifest).toJson());
}

// Changes the database with SQL, then records its new digest so only the change itself counts.
void editDatabase(const QString& folder, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(databasePath(folder)).constData(), &db), SQLITE_OK);
    // The result is kept and checked only after the close, since a failing ASSERT returns at once
    // and would leave the database open.
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
    // Computed after the close, so it covers the file as SQLite left it on disk.
    const QString digest =
        platform::Digest::hex(platform::DigestAlgorithm::Sha256, readAll(databasePath(folder)));
    editManifest(folder, [&](QJsonObject& m) { m.insert(QStringLiteral("sha256"), digest); });
}

TEST(DictionaryPackage, AWrittenFolderPassesTheCheckWithItsManifest) {
    const QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("ec_xiaobai"));
    QString error;
    ASSERT_TRUE(DictionaryPackage::writeFolder(smallList(), QStringLiteral("ec"),
                                               QStringLiteral("ec_xiaobai"), folder, &error))
        << qPrintable(error);
    const QJsonObject manifest = QJsonDocument::fromJson(readAll(manifestPath(folder))).object();
    EXPECT_EQ(manifest.value(QStringLiteral("format")).toString(), u"zozuru-dictionary");
    EXPECT_EQ(manifest.value(QStringLiteral("version")).toInt(), 1);
    EXPECT_EQ(manifest.value(QStringLiteral("entryCount")).toInt(), 3);
    // The digest is taken over the whole database file, not over its rows, so any changed byte
    // invalidates it.
    EXPECT_EQ(
        manifest.value(QStringLiteral("sha256")).toString(),
        platform::Digest::hex(platform::DigestAlgorithm::Sha256, readAll(databasePath(folder))));

    const auto checked = DictionaryPackage::checkFolder(folder, &error);
    ASSERT_TRUE(checked) << qPrintable(error);
    EXPECT_EQ(checked->fileName, u"ec_xiaobai");
    EXPECT_EQ(checked->kind, u"ec");
    EXPECT_EQ(checked->entryCount, 3);

    // The same folder that passed the check must also install, and it then counts as one package
    // under its kind.
    DictionaryEngine engine;
    EXPECT_TRUE(engine.installDictionary(folder));
    EXPECT_TRUE(engine.hasKind(QStringLiteral("ec")));
    EXPECT_EQ(engine.installCount(), 1);
}

// The first list holds "Whale" and " whale ", which both normalise to whale, so one lookup would
// have two answers. The second normalises to an empty headword that no lookup can reach. The third
// is a good list under a kind that is not known. The writer must refuse each of them and say why.
TEST(DictionaryPackage, TheWriterRefusesListsThatCannotBeLookedUp) {
    const struct {
        const char* name;
        std::vector<DictionaryPackage::Entry> entries;
        const char* kind;
    } cases[] = {
        {"a headword twice once normalised",
         {{QStringLiteral("Whale"), englishBody(QStringLiteral("鲸"))},
          {QStringLiteral(" whale "), englishBody(QStringLiteral("鲸"))}},
         "ec"},
        {"an empty headword", {{QStringLiteral("  "), englishBody(QStringLiteral("鲸"))}}, "ec"},
        {"an unknown kind", smallList(), "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir root;
        QString error;
        EXPECT_FALSE(DictionaryPackage::writeFolder(
            c.entries, QLatin1String(c.kind), QStringLiteral("ec_xiaobai"),
            root.filePath(QStringLiteral("ec_xiaobai")), &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(DictionaryPackage, TheInstallCheckRefusesEveryBrokenPart) {
    // Each case starts from a folder that would pass. Cases that change rows or tables go through
    // editDatabase, which records the new digest, so the refusal has to come from the content:
    // deleting sea leaves 2 rows where the manifest says 3.
    const struct {
        const char* name;
        std::function<void(const QString& folder)> breakIt;
    } cases[] = {
        {"no manifest", [](const QString& f) { QFile::remove(manifestPath(f)); }},
        {"a manifest that is no JSON", [](const QString& f) { writeAll(manifestPath(f), "{"); }},
        {"another format",
         [](const QString& f) {
             editManifest(f, [](QJsonObject& m) {
                 m.insert(QStringLiteral("format"), QStringLiteral("other"));
             });
         }},
        {"another version",
         [](const QString& f) {
             editManifest(f, [](QJsonObject& m) { m.insert(QStringLiteral("version"), 2); });
         }},
        {"the version as text",
         [](const QString& f) {
             // The digit is right but the JSON type is not; the check must not convert text to a
             // number.
             editManifest(f, [](QJsonObject& m) {
                 m.insert(QStringLiteral("version"), QStringLiteral("1"));
             });
         }},
        {"a manifest naming another folder",
         [](const QString& f) {
             // The folder is still called ec_xiaobai, so the name in the manifest no longer
             // matches it.
             editManifest(f, [](QJsonObject& m) {
                 m.insert(QStringLiteral("fileName"), QStringLiteral("cc"));
             });
         }},
        {"an unknown kind",
         [](const QString& f) {
             editManifest(
                 f, [](QJsonObject& m) { m.insert(QStringLiteral("kind"), QStringLiteral("xx")); });
         }},
        {"a wrong digest",
         [](const QString& f) {
             // Has the 64 hex digits of a SHA-256, so it is refused for its value and not for its
             // length.
             editManifest(
                 f, [](QJsonObject& m) { m.insert(QStringLiteral("sha256"), QString(64, u'0')); });
         }},
        {"a changed database under the old digest",
         [](const QString& f) {
             QByteArray bytes = readAll(databasePath(f));
             // Flipping the lowest bit always gives a different byte and keeps the file size, so
             // only the digest can reveal the change.
             bytes[bytes.size() - 1] = char(bytes.back() ^ 1);
             writeAll(databasePath(f), bytes);
         }},
        {"no database", [](const QString& f) { QFile::remove(databasePath(f)); }},
        {"a database without the entries table",
         [](const QString& f) { editDatabase(f, "DROP TABLE entries"); }},
        {"fewer rows than the manifest counts",
         [](const QString& f) { editDatabase(f, "DELETE FROM entries WHERE headword = 'sea'"); }},
        {"a negative count",
         [](const QString& f) {
             editManifest(f, [](QJsonObject& m) { m.insert(QStringLiteral("entryCount"), -3); });
         }},
        {"a file that is no database under its own digest",
         [](const QString& f) {
             // The digest is recorded again for these bytes, so that check passes and the refusal
             // has to come from reading the file as a database. editDatabase is no use here, as
             // its SQL would fail on such a file.
             writeAll(databasePath(f), QByteArray(4096, 'z'));
             const QString digest =
                 platform::Digest::hex(platform::DigestAlgorithm::Sha256, readAll(databasePath(f)));
             editManifest(f, [&](QJsonObject& m) { m.insert(QStringLiteral("sha256"), digest); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("ec_xiaobai"));
        ASSERT_TRUE(DictionaryPackage::writeFolder(smallList(), QStringLiteral("ec"),
                                                   QStringLiteral("ec_xiaobai"), folder));
        c.breakIt(folder);
        QString error;
        // The check must refuse with a reason, and below a fresh engine must refuse the same
        // folder and not list the kind.
        EXPECT_FALSE(DictionaryPackage::checkFolder(folder, &error));
        EXPECT_FALSE(error.isEmpty());
        DictionaryEngine engine;
        EXPECT_FALSE(engine.installDictionary(folder));
        EXPECT_FALSE(engine.hasKind(QStringLiteral("ec")));
    }
}

// Both files stay exactly as written. Only the folder's name changes, and that alone must make the
// check fail.
TEST(DictionaryPackage, AFolderRenamedAwayFromItsManifestIsRefused) {
    const QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("ec_xiaobai"));
    ASSERT_TRUE(DictionaryPackage::writeFolder(smallList(), QStringLiteral("ec"),
                                               QStringLiteral("ec_xiaobai"), folder));
    const QString moved = root.filePath(QStringLiteral("ce_xiaobai"));
    ASSERT_TRUE(QDir().rename(folder, moved));
    EXPECT_FALSE(DictionaryPackage::checkFolder(moved));
}

// An empty object is a valid source with no entries, which differs from a failure. An array at the
// top, a headword whose body is text and JSON that breaks off are failures with an error text.
TEST(DictionaryPackage, SourcesAreObjectsOfHeadwordsToObjects) {
    const struct {
        const char* json;
        bool ok;
        size_t count;
    } cases[] = {
        {R"({"whale": {"baseInfo": {}}, "sea": {"baseInfo": {}}})", true, 2},
        {R"({})", true, 0},
        {R"([{"whale": {}}])", false, 0},
        {R"({"whale": "鲸"})", false, 0},
        {R"({"whale": )", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        QString error;
        const auto entries = DictionaryPackage::entriesFromJson(QByteArray(c.json), &error);
        // Stops here on a mismatch, so the branch below always matches what the case expects.
        ASSERT_EQ(entries.has_value(), c.ok);
        if (entries) {
            EXPECT_EQ(entries->size(), c.count);
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

} // namespace

} // namespace dictionarypackagetest
