// The font storage: the reader's recommended font files behind pre-signed links
// ("/fontstore/reader/<file>?Expires=&AccessKey=&Signature=") and the PDF reader's font
// packages ("/fontstore/font/<name>.jps", a zip holding one font file). The files are copies
// of fonts installed on the machine, made at every start in DIR/fontstore; they are served
// with ranges like the book files.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/ContentResponder.h"
#include "tools/store-server/ContentSource.h"
#include "tools/store-server/ServerContext.h"
#include "tools/store-server/ZipWriter.h"

#include <httplib.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

#include <array>
#include <utility>

namespace storeserver {

namespace {

constexpr char kFontType[] = "font/ttf";
constexpr char kPackageType[] = "application/zip";
constexpr char kSystemFonts[] = "/usr/share/fonts";
constexpr char kPackageSuffix[] = ".jps";
// The fixed part of every reader font link (README.md lists the four links).
constexpr char kAccessKey[] = "ZOZURUFONTSTORE01";
constexpr char kSigningSecret[] = "zozuru-fontstore";
constexpr int kMaxName = 128;
constexpr int kMaxEntry = 256;

// The reader fonts by file name, each a copy of a different installed font when it can be.
const std::array<std::pair<const char*, const char*>, 4> kReaderFonts{{
    {"fzlth_gb18030.ttf", "DejaVuSans.ttf"},
    {"FZKT_GB18030.TTF", "DejaVuSerif.ttf"},
    {"FZMWFont.ttf", "DejaVuSansMono.ttf"},
    {"FZSS_GBK.ttf", "LiberationSerif-Regular.ttf"},
}};
// Packages there at every start; the hook adds others.
const std::array<const char*, 4> kSeedPackages{{"SimSun", "SimHei", "KaiTi", "FangSong"}};

QString readerFolder(const ServerContext& context) {
    return context.folders.data + QStringLiteral("/fontstore/reader");
}

QString packageFolder(const ServerContext& context) {
    return context.folders.data + QStringLiteral("/fontstore/font");
}

bool isPackageName(const QString& name) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._+-]{1,128}$"));
    return allowed.match(name).hasMatch() && name != u"." && name != u"..";
}

// An installed font file by name, else the first TrueType file there is; empty when none.
QString installedFont(const QString& fileName) {
    QString fallback;
    QDirIterator files(QString::fromLatin1(kSystemFonts), {QStringLiteral("*.ttf")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (files.fileName() == fileName) {
            return path;
        }
        if (fallback.isEmpty() || path < fallback) {
            fallback = path;
        }
    }
    return fallback;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Writes the package `name`: a zip holding `font` as the entry `entry`; a package file that
// is no zip when `broken`.
bool writePackage(const ServerContext& context, const QString& name, const QString& entry,
                  const QByteArray& font, bool broken) {
    const QString path = packageFolder(context) + u'/' + name + QString::fromLatin1(kPackageSuffix);
    if (broken) {
        return writeFile(path, QByteArrayLiteral("this is no zip archive\n"));
    }
    const QString partial = path + QStringLiteral(".partial");
    ZipWriter zip(partial);
    const bool written = zip.add(entry.toUtf8(), font) && zip.close();
    QFile::remove(path);
    return written && QFile::rename(partial, path);
}

// The font the packages hold.
QByteArray packageFont(const ServerContext& context) {
    return readFile(readerFolder(context) + u'/' + QString::fromLatin1(kReaderFonts[0].first));
}

// At every start: the reader fonts and the seed packages, from the fonts installed now.
bool prepareFonts(ServerContext& context) {
    if (!QDir().mkpath(readerFolder(context)) || !QDir().mkpath(packageFolder(context))) {
        return false;
    }
    for (const auto& [file, installed] : kReaderFonts) {
        const QString source = installedFont(QString::fromLatin1(installed));
        const QString target = readerFolder(context) + u'/' + QString::fromLatin1(file);
        if (!source.isEmpty() && !QFile::exists(target)) {
            writeFile(target, readFile(source));
        }
    }
    const QByteArray font = packageFont(context);
    if (font.isEmpty()) {
        return true; // no fonts on this machine: the font routes answer 404
    }
    for (const char* name : kSeedPackages) {
        const QString package = QString::fromLatin1(name);
        const QString path =
            packageFolder(context) + u'/' + package + QString::fromLatin1(kPackageSuffix);
        if (!QFile::exists(path)) {
            writePackage(context, package, package + QStringLiteral(".ttf"), font, false);
        }
    }
    return true;
}

// The signature of a reader font link: the first 32 hex digits of SHA-256 over
// "zozuru-fontstore|<file>|<Expires>|<AccessKey>".
QByteArray fontLinkSignature(const QString& file, const QByteArray& expires,
                             const QByteArray& accessKey) {
    const QByteArray text =
        QByteArray(kSigningSecret) + '|' + file.toUtf8() + '|' + expires + '|' + accessKey;
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(32);
}

// GET /fontstore/reader/<file>?Expires=&AccessKey=&Signature=: a reader font; 403 for a link
// that is not signed right or has expired, 404 for another file.
void serveReaderFont(const httplib::Request& request, httplib::Response& response,
                     ServerContext& context, const QString& scheme) {
    const QString file = QString::fromStdString(request.matches[1].str());
    const QByteArray expires = QByteArray::fromStdString(request.get_param_value("Expires"));
    const QByteArray accessKey = QByteArray::fromStdString(request.get_param_value("AccessKey"));
    const QByteArray signature = QByteArray::fromStdString(request.get_param_value("Signature"));
    bool validTime = false;
    const qint64 until = expires.toLongLong(&validTime);
    if (!validTime || until < QDateTime::currentSecsSinceEpoch() || accessKey != kAccessKey ||
        signature != fontLinkSignature(file, expires, accessKey)) {
        ContentResponder::writeFailure(response, 403, replycode::kServerError);
        return;
    }
    const bool known = std::any_of(kReaderFonts.begin(), kReaderFonts.end(), [&](const auto& font) {
        return file == QLatin1String(font.first);
    });
    ContentSource source;
    const bool found =
        known && ContentSource::fromFile(readerFolder(context) + u'/' + file, kFontType, source);
    ContentResponder::respond(request, response, context, scheme, QStringLiteral("reader/") + file,
                              found ? std::optional(source) : std::nullopt);
}

// GET /fontstore/font/<name>.jps: a font package; 404 for an unknown name.
void servePackage(const httplib::Request& request, httplib::Response& response,
                  ServerContext& context, const QString& scheme) {
    const QString name = QString::fromStdString(request.matches[1].str());
    ContentSource source;
    const bool found =
        isPackageName(name) && ContentSource::fromFile(packageFolder(context) + u'/' + name +
                                                           QString::fromLatin1(kPackageSuffix),
                                                       kPackageType, source);
    ContentResponder::respond(request, response, context, scheme, QStringLiteral("package/") + name,
                              found ? std::optional(source) : std::nullopt);
}

// POST /__test/font-packages with "name" (of A-Z a-z 0-9 . _ + -), an optional "entry" (the
// file name inside, default "<name>.ttf"; any text, e.g. "../x") and "broken" ("1": a file
// that is no zip): the package is served from now on.
ApiReply addPackage(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto name = fields.text(QStringLiteral("name"), kMaxName);
    const auto entry = fields.text(QStringLiteral("entry"), kMaxEntry, false);
    const auto broken = fields.integer(QStringLiteral("broken"), 0, 1, false);
    if (!fields.ok() || !isPackageName(*name)) {
        return ApiReply::parameterError();
    }
    const QByteArray font = packageFont(context);
    if (font.isEmpty() ||
        !writePackage(context, *name, entry.value_or(*name + QStringLiteral(".ttf")), font,
                      broken.value_or(0) == 1)) {
        return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
    }
    return ApiReply::ok();
}

} // namespace

void registerFontStorageApi(ApiRegistry& registry) {
    registry.addStartTask(prepareFonts);
    registry.addStreamRoute(QStringLiteral(R"(/fontstore/reader/([^/]+))"), serveReaderFont);
    registry.addStreamRoute(QStringLiteral(R"(/fontstore/font/([^/]+)\.jps)"), servePackage);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/font-packages"), addPackage);
}

} // namespace storeserver
