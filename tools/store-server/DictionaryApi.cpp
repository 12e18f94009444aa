// The offline dictionaries: the three packages, built at every start from the word lists in
// seed/dictionaries with the app's own package writer, served at /dic/<fileName>.dic, and the
// online lookup at /dictionary/lookup. A test hook makes a package's address answer a fault
// instead (an HTML page, an archive with an entry leaving its folder, a wrong digest, 404).

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/Store.h"

#include "platform/sdk/dictionary/DictionaryEngine.h"
#include "platform/sdk/dictionary/DictionaryPackage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <zip.h>

namespace storeserver {

namespace {

using platform::DictionaryPackage;

// fileName serves as the name in the address, of the archive and of the unpacked folder, and also
// as the name the shape hook takes.
struct PackageListing {
    const char* fileName;
    const char* kind;
    const char* source;
};

// The build, the pages, the lookup and the shape hook all run over this table, so a row added here
// reaches all four.
constexpr PackageListing kPackages[] = {
    {"ce_xiaobai", DictionaryPackage::kKindChineseEnglish, ":/seed/dictionaries/ce.json"},
    {"ec_xiaobai", DictionaryPackage::kKindEnglishChinese, ":/seed/dictionaries/ec.json"},
    {"cc", DictionaryPackage::kKindChineseChinese, ":/seed/dictionaries/cc.json"},
};
// Entries the online lookup knows beyond the packages: "message" parts by headword.
constexpr char kOnlineSource[] = ":/seed/dictionaries/online.json";

// The file name fills the gap: "cc" is served at /dic/cc.dic.
constexpr char kPackagePathFormat[] = "/dic/%1.dic";
constexpr char kLookupPath[] = "/dictionary/lookup";
constexpr char kShapeHookPath[] = "/dictionary/shape";
constexpr char kFolderName[] = "dictionaries";
constexpr char kUnpackedFolderName[] = "unpacked";

constexpr char kPackageType[] = "application/octet-stream";
constexpr char kJsonType[] = "application/json; charset=utf-8";
constexpr char kTextType[] = "text/plain; charset=utf-8";
constexpr char kErrorPage[] = "<!DOCTYPE html><html><head><title>Error</title></head>"
                              "<body><p>The file is not available.</p></body></html>";
// Unpacked into a folder, this name leads to a file "x" beside that folder.
constexpr char kEscapingEntry[] = "../x";
constexpr char kWrongDigest[] = "0000000000000000000000000000000000000000000000000000000000000000";

constexpr char kShapeNormal[] = "normal";
constexpr char kShapeHtml[] = "html";
constexpr char kShapeEscape[] = "escape";
constexpr char kShapeDigest[] = "digest";
constexpr char kShapeMissing[] = "missing";

constexpr int kMaxFileName = 64;
constexpr int kMaxShape = 16;
constexpr int kMaxWord = 256;

QString folderOf(const ServerContext& context) {
    return QDir(context.folders.data).filePath(QLatin1String(kFolderName));
}

QString archiveOf(const ServerContext& context, const QString& fileName) {
    return QDir(folderOf(context))
        .filePath(fileName + QLatin1String(DictionaryPackage::kExtension));
}

// For "cc" this is dictionaries/unpacked/cc in the data folder. It lies inside the folder that
// holds the archives, so clearing that one clears both.
QString unpackedOf(const ServerContext& context, const QString& fileName) {
    return QDir(folderOf(context)).filePath(QLatin1String(kUnpackedFolderName) + u'/' + fileName);
}

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds every package and its unpacked folder afresh from the word lists.
bool buildPackages(ServerContext& context) {
    const QString folder = folderOf(context);
    // Removes everything under the folder, so nothing that should last beyond a start may be kept
    // there.
    QDir(folder).removeRecursively();
    for (const PackageListing& listing : kPackages) {
        QString error;
        const auto entries =
            DictionaryPackage::entriesFromJson(readFile(QLatin1String(listing.source)), &error);
        const QString fileName = QLatin1String(listing.fileName);
        const QString kind = QLatin1String(listing.kind);
        // Each package is written twice from the same entries: the archive is what a normal
        // download sends, and the folder feeds the lookup and the altered archives. The first
        // failure ends the build, and the packages already written stay on disk.
        if (!entries ||
            !DictionaryPackage::writeArchive(*entries, kind, fileName, archiveOf(context, fileName),
                                             &error) ||
            !DictionaryPackage::writeFolder(*entries, kind, fileName, unpackedOf(context, fileName),
                                            &error)) {
            qWarning("dictionary %s: %s", listing.fileName, qUtf8Printable(error));
            return false;
        }
    }
    return true;
}

bool addEntry(zipFile zip, const QByteArray& name, const QByteArray& data) {
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                            Z_DEFLATED, Z_DEFAULT_COMPRESSION) != ZIP_OK) {
        return false;
    }
    // The result is kept and not returned at once, because the entry has to be closed even after a
    // failed write.
    const bool written =
        zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// An archive of the named entries, as bytes; empty when it cannot be made.
QByteArray zipOf(const ServerContext& context,
                 const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
    // A folder of its own for each call, so requests at the same time do not share an archive. It
    // is removed with its content on return, after the bytes have been read.
    const QTemporaryDir work(folderOf(context) + QLatin1String("/.zip-XXXXXX"));
    const QString path = work.filePath(QStringLiteral("package.zip"));
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return {};
    }
    bool ok = true;
    for (const auto& [name, data] : entries) {
        // After a failed entry the remaining ones are skipped, but the loop still runs on to the
        // close below.
        ok = ok && addEntry(zip, name, data);
    }
    // zipClose stands on the left so that it runs even when an entry failed; otherwise the handle
    // would stay open. The archive's directory is written by this call, so the file can be read
    // only afterwards.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    return ok ? readFile(path) : QByteArray();
}

QString shapeOf(ServerContext& context, const QString& fileName) {
    const auto rows = context.store.query(
        QStringLiteral("SELECT shape FROM dictionary_shapes WHERE file_name = ?"), {fileName});
    // A package without a row, and a query that failed, both count as normal.
    return rows && !rows->empty() ? rows->front().value(QStringLiteral("shape")).toString()
                                  : QString::fromLatin1(kShapeNormal);
}

// A normal package is read from the archive made at the start, while the escape and digest shapes
// are packed anew from the unpacked folder on each request. Neither changes anything on disk, so
// the package is whole again as soon as its shape is set back.
ApiReply packageReply(ServerContext& context, const QString& fileName) {
    const QString shape = shapeOf(context, fileName);
    if (shape == QLatin1String(kShapeMissing)) {
        return ApiReply::raw("not found", kTextType, 404);
    }
    if (shape == QLatin1String(kShapeHtml)) {
        return ApiReply::raw(kErrorPage, HtmlPage::kContentType);
    }
    const QString unpacked = unpackedOf(context, fileName);
    QByteArray manifest = readFile(QDir(unpacked).filePath(DictionaryPackage::kManifestName));
    const QByteArray database = readFile(QDir(unpacked).filePath(DictionaryPackage::kDatabaseName));
    QByteArray package;
    if (shape == QLatin1String(kShapeEscape)) {
        package = zipOf(context, {{DictionaryPackage::kManifestName, manifest},
                                  {DictionaryPackage::kDatabaseName, database},
                                  {kEscapingEntry, "x"}});
    } else if (shape == QLatin1String(kShapeDigest)) {
        // The manifest is parsed and written again with only its digest exchanged; the database
        // goes in unchanged.
        QJsonObject object = QJsonDocument::fromJson(manifest).object();
        object.insert(QStringLiteral("sha256"), QLatin1String(kWrongDigest));
        manifest = QJsonDocument(object).toJson();
        package = zipOf(context, {{DictionaryPackage::kManifestName, manifest},
                                  {DictionaryPackage::kDatabaseName, database}});
    } else {
        package = readFile(archiveOf(context, fileName));
    }
    // Empty stands for an archive that could not be read as well as for one that could not be
    // packed.
    if (package.isEmpty()) {
        return ApiReply::raw("server failure", kTextType, 500);
    }
    return ApiReply::raw(package, kPackageType);
}

// GET /dictionary/lookup with "word": the packages' entry, with what only the online lookup
// knows laid over it, as {"status": 1, "message": …}, or {"status": 0}.
ApiReply lookup(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto word = fields.text(QStringLiteral("word"), kMaxWord);
    if (!fields.ok()) {
        // A missing or unusable word is answered in the lookup's own form, the same as for an
        // unknown word, and not with the parameter error of the hook below.
        return ApiReply::raw(R"({"status":0})", kJsonType);
    }
    // A new engine for each request, so lookups share no state, at the cost of installing the
    // packages each time.
    platform::DictionaryEngine engine;
    for (const PackageListing& listing : kPackages) {
        // Uses the unpacked folders, which the shapes do not touch, so a package set to answer a
        // fault can still be looked up here.
        engine.installDictionary(unpackedOf(context, QLatin1String(listing.fileName)));
    }
    QJsonObject result = engine.lookupOfflineNow(*word).toObject();
    // Without a "message" in the result this is an empty object, which the online parts can still
    // fill.
    QJsonObject message = result.value(QStringLiteral("message")).toObject();
    // The word is normalized before the search, so the keys in the online list have to be in
    // normalized form.
    const QJsonObject online = QJsonDocument::fromJson(readFile(QLatin1String(kOnlineSource)))
                                   .object()
                                   .value(DictionaryPackage::normalizedHeadword(*word))
                                   .toObject();
    for (auto it = online.begin(); it != online.end(); ++it) {
        // insert replaces a part of the same name: parts a and b from the packages with b and c
        // from the online list give a, b and c, with b taken from the online list.
        message.insert(it.key(), it.value());
    }
    // A word that only the online list knows has no status of success from the engine, so it is
    // set here. With no parts at all the engine's result goes out as it is.
    if (!message.isEmpty()) {
        result.insert(QStringLiteral("status"), 1);
        result.insert(QStringLiteral("message"), message);
    }
    return ApiReply::raw(QJsonDocument(result).toJson(QJsonDocument::Compact), kJsonType);
}

// POST /__test/dictionary/shape with "fileName" and "shape" (normal, html, escape, digest,
// missing): what that package's address answers from now on.
ApiReply setShape(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto fileName = fields.text(QStringLiteral("fileName"), kMaxFileName);
    const auto shape = fields.text(QStringLiteral("shape"), kMaxShape);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const QStringList shapes = {QLatin1String(kShapeNormal), QLatin1String(kShapeHtml),
                                QLatin1String(kShapeEscape), QLatin1String(kShapeDigest),
                                QLatin1String(kShapeMissing)};
    // Only the bare names of the table count, so "cc" is accepted and "cc.dic" is not.
    const bool known =
        std::any_of(std::begin(kPackages), std::end(kPackages), [&](const PackageListing& listing) {
            return *fileName == QLatin1String(listing.fileName);
        });
    if (!known || !shapes.contains(*shape)) {
        return ApiReply::parameterError();
    }
    // The file name is the primary key, so a package has one row at most and the last shape set
    // wins. "normal" is stored like the others.
    if (!context.store.run(QStringLiteral("INSERT OR REPLACE INTO dictionary_shapes(file_name, "
                                          "shape) VALUES(?, ?)"),
                           {*fileName, *shape})) {
        return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
    }
    return ApiReply::ok();
}

} // namespace

void registerDictionaryApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS dictionary_shapes ("
                                     "file_name TEXT PRIMARY KEY, shape TEXT NOT NULL)"));
    registry.addStartTask([](ServerContext& context) {
        // Clears the shapes of an earlier run, so every package starts out normal. Whether the
        // start succeeds depends on the build alone.
        context.store.exec(QStringLiteral("DELETE FROM dictionary_shapes"));
        return buildPackages(context);
    });
    // The name is captured by value, since the page's function is called long after this loop has
    // ended.
    for (const PackageListing& listing : kPackages) {
        const QString fileName = QLatin1String(listing.fileName);
        registry.addPage(QStringLiteral("GET"),
                         QString::fromLatin1(kPackagePathFormat).arg(fileName),
                         [fileName](const ApiRequest&, ServerContext& context) {
                             return packageReply(context, fileName);
                         });
    }
    registry.addPage(QStringLiteral("GET"), QLatin1String(kLookupPath), lookup);
    registry.addTestHook(QStringLiteral("POST"), QLatin1String(kShapeHookPath), setShape);
}

} // namespace storeserver
