// sample-books SEED_DIR OUT_DIR TEXT...
//
// Writes the app package's sample books: for each excerpt TEXT of the seed list
// (SEED_DIR/books.json), OUT_DIR/<TEXT's base name>.epub with the list's title, author,
// language and a drawn cover; then OUT_DIR/history.plist, the array of the EPUB file names,
// which the app reads to tell a sample book from the user's own.

#include "tools/store-server/CoverPainter.h"
#include "tools/store-server/EpubWriter.h"

#include "platform/core/Json.h"
#include "platform/core/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>

#include <cstdio>
#include <optional>

namespace {

constexpr char kSeedList[] = "books.json";
constexpr char kBookList[] = "history.plist";
constexpr char kIdentifierPrefix[] = "urn:zozuru:sample:";

int fail(const QString& message) {
    std::fprintf(stderr, "sample-books: %s\n", qUtf8Printable(message));
    return 1;
}

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

// The seed list's entry of the excerpt `text`, or an empty map.
QVariantMap entryOf(const QVariantList& entries, const QString& text) {
    for (const QVariant& entry : entries) {
        if (entry.toMap().value(QStringLiteral("text")).toString() == text) {
            return entry.toMap();
        }
    }
    return {};
}

} // namespace

int main(int argc, char* argv[]) {
    // Covers are drawn with fonts, which needs a GUI application, but never a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 3) {
        return fail(QStringLiteral("usage: sample-books SEED_DIR OUT_DIR TEXT..."));
    }
    const QDir seed(arguments[0]);
    const QDir out(arguments[1]);
    const auto entries = platform::Json::parseArray(
        readFile(seed.filePath(QString::fromLatin1(kSeedList))).value_or(QByteArray()));
    if (!entries.ok()) {
        return fail(QStringLiteral("cannot read the seed list in %1").arg(seed.path()));
    }
    if (!QDir().mkpath(out.path())) {
        return fail(QStringLiteral("cannot make %1").arg(out.path()));
    }
    QVariantList names;
    for (const QString& text : arguments.mid(2)) {
        const QVariantMap entry = entryOf(entries.value, text);
        const auto excerpt = readFile(seed.filePath(text));
        if (entry.isEmpty() || !excerpt) {
            return fail(QStringLiteral("no seed book %1").arg(text));
        }
        const QString base = QFileInfo(text).completeBaseName();
        const QString title = entry.value(QStringLiteral("title")).toString();
        const QString author = entry.value(QStringLiteral("author")).toString();
        const storeserver::EpubBook book{
            QString::fromLatin1(kIdentifierPrefix) + base,
            title,
            author,
            entry.value(QStringLiteral("language")).toString(),
            storeserver::CoverPainter::draw(title, author,
                                            entry.value(QStringLiteral("color")).toString()),
            storeserver::EpubWriter::chaptersFromText(QString::fromUtf8(*excerpt))};
        const QString name = base + QStringLiteral(".epub");
        if (!storeserver::EpubWriter::write(out.filePath(name), book)) {
            return fail(QStringLiteral("cannot write %1").arg(out.filePath(name)));
        }
        names.append(name);
    }
    if (!platform::PropertyList::writeFile(names, out.filePath(QString::fromLatin1(kBookList)))) {
        return fail(QStringLiteral("cannot write the list in %1").arg(out.path()));
    }
    return 0;
}
