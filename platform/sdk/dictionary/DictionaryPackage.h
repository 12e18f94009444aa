#pragma once
// The dictionary package: "<fileName>.dic" is a zip of "manifest.json" and "entries.sqlite",
// unpacked into a folder named by the file name. The manifest is
// {"format": "zozuru-dictionary", "version": 1, "fileName", "kind", "entryCount", "sha256"}
// (the digest of the database file, lower-case hex); the database has the one table
// entries(headword TEXT PRIMARY KEY, body TEXT NOT NULL): the headword in NFC and lower case,
// the body the JSON object of a lookup's "message" part for that word.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>
#include <utility>
#include <vector>

namespace platform {

struct DictionaryManifest {
    QString fileName;
    QString kind;
    qint64 entryCount = 0;
    QString sha256;
};

class DictionaryPackage {
public:
    static constexpr char kFormat[] = "zozuru-dictionary";
    static constexpr int kVersion = 1;
    static constexpr char kManifestName[] = "manifest.json";
    static constexpr char kDatabaseName[] = "entries.sqlite";
    static constexpr char kExtension[] = ".dic";

    // Kinds: English to Chinese, Chinese to English, Chinese to Chinese.
    static constexpr char kKindEnglishChinese[] = "ec";
    static constexpr char kKindChineseEnglish[] = "ce";
    static constexpr char kKindChineseChinese[] = "cc";
    static bool isKnownKind(const QString& kind);

    // Headword and body (the JSON object of the "message" part for it).
    using Entry = std::pair<QString, QJsonObject>;

    // The form headwords are stored and looked up in: trimmed, NFC, lower case.
    static QString normalizedHeadword(const QString& word);

    // Writes the unpacked form into `folder` (made; must not hold a package yet): the database
    // and its manifest. Headwords are normalised; an empty or repeated one is an error.
    static bool writeFolder(const std::vector<Entry>& entries, const QString& kind,
                            const QString& fileName, const QString& folder,
                            QString* error = nullptr);
    // Writes the package "<fileName>.dic" at `archivePath` through writeFolder.
    static bool writeArchive(const std::vector<Entry>& entries, const QString& kind,
                             const QString& fileName, const QString& archivePath,
                             QString* error = nullptr);
    // The entries of a source: a JSON object headword -> body object.
    static std::optional<std::vector<Entry>> entriesFromJson(const QByteArray& json,
                                                             QString* error = nullptr);

    // The install check of an unpacked folder: the manifest is of this format and version,
    // of a known kind, names the folder, the database's digest matches, and the database opens
    // read-only with the entries table holding entryCount rows. The manifest when all hold.
    static std::optional<DictionaryManifest> checkFolder(const QString& folder,
                                                         QString* error = nullptr);
};

} // namespace platform
