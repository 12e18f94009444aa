/*
 * Writes dictionary packages and checks unpacked ones before they are installed. Writing makes the
 * database first, then takes its digest, then records digest and entry count in the manifest;
 * writeArchive does this in a temporary folder and zips the two files. checkFolder tests the same
 * facts in turn, from the manifest's own fields to the database's digest and at last its rows.
 * Both sides share the manifest keys and isKnownKind, so a change to either must suit both.
 */
#include "platform/sdk/dictionary/DictionaryPackage.h"

#include "platform/crypto/Digest.h"
#include "platform/sdk/dictionary/DictionaryDatabase.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

#include <minizip/zip.h>

namespace platform {

namespace {

constexpr char kFormatKey[] = "format";
constexpr char kVersionKey[] = "version";
constexpr char kFileNameKey[] = "fileName";
constexpr char kKindKey[] = "kind";
constexpr char kEntryCountKey[] = "entryCount";
constexpr char kSha256Key[] = "sha256";
// A manifest is a few lines; anything larger is not one.
constexpr qint64 kMaxManifestBytes = 64 * 1024;
// SHA-256 gives 32 bytes, written as two hex digits each.
constexpr int kSha256HexLength = 64;

// Returns false so that bool functions can fail in one statement; those returning an optional call
// it and then return nothing themselves. The error pointer may be null.
bool fail(QString* error, const QString& message) {
    if (error != nullptr) {
        *error = message;
    }
    return false;
}

// Reads the whole file into memory to hash it; nothing when it cannot be opened.
std::optional<QString> fileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return Digest::hex(DigestAlgorithm::Sha256, file.readAll());
}

// Copies one file into the open archive in pieces of 1 MiB, so a large database is not held in
// memory. An empty file skips the loop and becomes an empty entry.
bool addFileToZip(zipFile zip, const QString& name, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    zip_fileinfo info{};
    const QByteArray entryName = name.toUtf8();
    // The last argument turns on zip64 for the entry, which sizes of 4 GiB and more need.
    if (zipOpenNewFileInZip64(zip, entryName.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) != ZIP_OK) {
        return false;
    }
    bool ok = true;
    constexpr qint64 kChunk = 1 << 20;
    while (ok && !file.atEnd()) {
        const QByteArray chunk = file.read(kChunk);
        // An empty chunk before the end means the read failed; stopping there also keeps the loop
        // from running forever.
        ok = !chunk.isEmpty() &&
             zipWriteInFileInZip(zip, chunk.constData(), unsigned(chunk.size())) == ZIP_OK;
    }
    // The close stands first so that the entry is closed even after a failed write.
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

} // namespace

// Matches exactly, case included: "EC" is not a kind.
bool DictionaryPackage::isKnownKind(const QString& kind) {
    return kind == QLatin1String(kKindEnglishChinese) ||
           kind == QLatin1String(kKindChineseEnglish) || kind == QLatin1String(kKindChineseChinese);
}

// Stored headwords and looked-up words must take the same form, so changing this would leave rows
// of existing packages unreachable. " Cafe" plus a combining acute accent is trimmed, composed to
// "Café" and lowered to "café".
QString DictionaryPackage::normalizedHeadword(const QString& word) {
    return word.trimmed().normalized(QString::NormalizationForm_C).toLower();
}

bool DictionaryPackage::writeFolder(const std::vector<Entry>& entries, const QString& kind,
                                    const QString& fileName, const QString& folder,
                                    QString* error) {
    if (!isKnownKind(kind)) {
        return fail(error, QStringLiteral("unknown kind \"%1\"").arg(kind));
    }
    // The name must equal the folder's name in checkFolder and is a path part in writeArchive, so
    // a slash cannot be in it; the ban on a leading dot also rules out "." and "..".
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.startsWith(u'.')) {
        return fail(error, QStringLiteral("unusable file name \"%1\"").arg(fileName));
    }
    const QDir dir(folder);
    if (!QDir().mkpath(folder)) {
        return fail(error, QStringLiteral("cannot make %1").arg(folder));
    }
    const QString databasePath = dir.filePath(QLatin1String(kDatabaseName));
    const QString manifestPath = dir.filePath(QLatin1String(kManifestName));
    // Refusing existing files also means that the removal after a failed create deletes only what
    // this call made.
    if (QFileInfo::exists(databasePath) || QFileInfo::exists(manifestPath)) {
        return fail(error, QStringLiteral("%1 already holds a dictionary").arg(folder));
    }
    {
        QString failure;
        if (!DictionaryDatabase::create(databasePath, entries, &failure)) {
            // A half-written database left behind would make the next attempt fail the check
            // above.
            QFile::remove(databasePath);
            return fail(error, failure);
        }
    }
    // Taken once create() has returned, since the digest must cover the finished file.
    const std::optional<QString> digest = fileDigest(databasePath);
    if (!digest) {
        return fail(error, QStringLiteral("cannot read %1").arg(databasePath));
    }
    QJsonObject manifest;
    manifest.insert(QLatin1String(kFormatKey), QLatin1String(kFormat));
    manifest.insert(QLatin1String(kVersionKey), kVersion);
    manifest.insert(QLatin1String(kFileNameKey), fileName);
    manifest.insert(QLatin1String(kKindKey), kind);
    // Equals the row count because create() refuses repeated headwords instead of merging them.
    manifest.insert(QLatin1String(kEntryCountKey), qint64(entries.size()));
    manifest.insert(QLatin1String(kSha256Key), *digest);
    // The manifest comes last, and QSaveFile puts it in place only on commit, so a manifest is
    // never seen half written or without its database.
    QSaveFile out(manifestPath);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QJsonDocument(manifest).toJson(QJsonDocument::Indented)) < 0 || !out.commit()) {
        return fail(error, QStringLiteral("cannot write %1").arg(manifestPath));
    }
    return true;
}

bool DictionaryPackage::writeArchive(const std::vector<Entry>& entries, const QString& kind,
                                     const QString& fileName, const QString& archivePath,
                                     QString* error) {
    const QFileInfo archiveInfo(archivePath);
    if (!QDir().mkpath(archiveInfo.absolutePath())) {
        return fail(error, QStringLiteral("cannot make %1").arg(archiveInfo.absolutePath()));
    }
    // Made beside the archive so that the final rename stays on one file system; it is deleted
    // with its contents on every return.
    const QTemporaryDir work(archiveInfo.absolutePath() + QLatin1String("/.dictionary-XXXXXX"));
    if (!work.isValid()) {
        return fail(error, QStringLiteral("cannot make a work folder"));
    }
    const QString folder = work.filePath(fileName);
    if (!writeFolder(entries, kind, fileName, folder, error)) {
        return false;
    }
    const QString partPath = work.filePath(QStringLiteral("package.part"));
    zipFile zip = zipOpen64(QFile::encodeName(partPath).constData(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return fail(error, QStringLiteral("cannot write %1").arg(partPath));
    }
    // Both entries sit at the archive's root, without the folder name.
    const bool written = addFileToZip(zip, QLatin1String(kManifestName),
                                      QDir(folder).filePath(QLatin1String(kManifestName))) &&
                         addFileToZip(zip, QLatin1String(kDatabaseName),
                                      QDir(folder).filePath(QLatin1String(kDatabaseName)));
    // Closed even when an entry failed, because this releases the handle; it also writes the zip's
    // directory, so its result counts too.
    const bool closed = zipClose(zip, nullptr) == ZIP_OK;
    if (!written || !closed) {
        return fail(error, QStringLiteral("cannot write %1").arg(partPath));
    }
    // QFile::rename does not overwrite, so an earlier archive must go first. It stays untouched
    // until the new one is complete.
    QFile::remove(archivePath);
    if (!QFile::rename(partPath, archivePath)) {
        return fail(error, QStringLiteral("cannot write %1").arg(archivePath));
    }
    return true;
}

std::optional<std::vector<DictionaryPackage::Entry>>
DictionaryPackage::entriesFromJson(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        // Tells broken JSON from valid JSON of another type, such as an array.
        fail(error, parseError.error != QJsonParseError::NoError
                        ? parseError.errorString()
                        : QStringLiteral("the source is not an object of headwords"));
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    std::vector<Entry> entries;
    entries.reserve(size_t(object.size()));
    // A QJsonObject holds each key once, but "Cat" and "cat" are still two entries here and
    // collide only when create() normalises them.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isObject()) {
            fail(error, QStringLiteral("the entry of \"%1\" is not an object").arg(it.key()));
            return std::nullopt;
        }
        entries.emplace_back(it.key(), it.value().toObject());
    }
    return entries;
}

std::optional<DictionaryManifest> DictionaryPackage::checkFolder(const QString& folder,
                                                                 QString* error) {
    const QDir dir(folder);
    QFile manifestFile(dir.filePath(QLatin1String(kManifestName)));
    // The size is tested before reading, so an oversized file is never loaded.
    if (!manifestFile.open(QIODevice::ReadOnly) || manifestFile.size() > kMaxManifestBytes) {
        fail(error, QStringLiteral("no readable manifest"));
        return std::nullopt;
    }
    // Text that does not parse gives an empty object, which fails the format test below.
    const QJsonDocument document = QJsonDocument::fromJson(manifestFile.readAll());
    const QJsonObject manifest = document.object();
    const QJsonValue version = manifest.value(QLatin1String(kVersionKey));
    // JSON numbers are doubles, so 1 and 1.0 both pass, while the string "1" does not.
    if (manifest.value(QLatin1String(kFormatKey)).toString() != QLatin1String(kFormat) ||
        !version.isDouble() || version.toDouble() != kVersion) {
        fail(error, QStringLiteral("not a manifest of this format and version"));
        return std::nullopt;
    }
    DictionaryManifest result;
    result.fileName = manifest.value(QLatin1String(kFileNameKey)).toString();
    result.kind = manifest.value(QLatin1String(kKindKey)).toString();
    const QJsonValue count = manifest.value(QLatin1String(kEntryCountKey));
    result.sha256 = manifest.value(QLatin1String(kSha256Key)).toString();
    // The absolute path gives a real last part even for a relative folder such as ".": "/d/basic"
    // must hold a manifest naming "basic".
    if (result.fileName.isEmpty() || result.fileName != QFileInfo(dir.absolutePath()).fileName()) {
        fail(error, QStringLiteral("the manifest names another folder"));
        return std::nullopt;
    }
    if (!isKnownKind(result.kind)) {
        fail(error, QStringLiteral("unknown kind"));
        return std::nullopt;
    }
    // The round trip through qint64 refuses fractions: 2.5 becomes 2 and differs, 3 stays 3. A
    // missing or non-number count gives -1.
    const double countValue = count.toDouble(-1);
    if (!count.isDouble() || countValue < 0 || countValue != double(qint64(countValue))) {
        fail(error, QStringLiteral("no entry count"));
        return std::nullopt;
    }
    result.entryCount = qint64(countValue);
    const QString databasePath = dir.filePath(QLatin1String(kDatabaseName));
    const std::optional<QString> digest = fileDigest(databasePath);
    // Lowering the manifest's value lets upper-case hex match. SQLite opens the file only after
    // this test.
    if (result.sha256.size() != kSha256HexLength || !digest || *digest != result.sha256.toLower()) {
        fail(error, QStringLiteral("the database does not match its digest"));
        return std::nullopt;
    }
    QString failure;
    const std::optional<qint64> rows = DictionaryDatabase::countEntries(databasePath, &failure);
    if (!rows) {
        fail(error, failure);
        return std::nullopt;
    }
    // The digest covers the database alone, so the manifest's count needs its own comparison.
    if (*rows != result.entryCount) {
        fail(error, QStringLiteral("the database holds %1 entries, not %2")
                        .arg(*rows)
                        .arg(result.entryCount));
        return std::nullopt;
    }
    return result;
}

} // namespace platform
