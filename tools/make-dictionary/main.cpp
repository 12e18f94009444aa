// make-dictionary SOURCE.json --kind ec|ce|cc --out FILE.dic
//
// Writes a dictionary package from a word list: a JSON object from headword to the "message"
// part of a lookup for it ({"baseInfo": …} for "ec" and "ce", {"cc_mean": …} for "cc"). The
// package's file name (the folder it unpacks into) is the output's base name.

#include "platform/sdk/dictionary/DictionaryPackage.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdio>

namespace {

constexpr char kKindOption[] = "kind";
constexpr char kOutOption[] = "out";

int fail(const QString& message) {
    std::fprintf(stderr, "make-dictionary: %s\n", qUtf8Printable(message));
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a dictionary package from a JSON word list."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("SOURCE.json"),
                                 QStringLiteral("headword -> message part of a lookup"));
    parser.addOption(
        {QLatin1String(kKindOption), QStringLiteral("ec, ce or cc"), QStringLiteral("KIND")});
    parser.addOption({QLatin1String(kOutOption), QStringLiteral("the package to write"),
                      QStringLiteral("FILE.dic")});
    parser.process(app);

    const QStringList sources = parser.positionalArguments();
    const QString kind = parser.value(QLatin1String(kKindOption));
    const QString out = parser.value(QLatin1String(kOutOption));
    if (sources.size() != 1 || out.isEmpty() || !platform::DictionaryPackage::isKnownKind(kind)) {
        return fail(QStringLiteral("usage: make-dictionary SOURCE.json --kind ec|ce|cc --out "
                                   "FILE.dic"));
    }
    const QFileInfo outInfo(out);
    if (outInfo.suffix() != QLatin1String(platform::DictionaryPackage::kExtension).mid(1)) {
        return fail(QStringLiteral("the package's name must end in .dic"));
    }
    QFile source(sources.front());
    if (!source.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("cannot read %1").arg(source.fileName()));
    }
    QString error;
    const auto entries = platform::DictionaryPackage::entriesFromJson(source.readAll(), &error);
    if (!entries) {
        return fail(QStringLiteral("%1: %2").arg(source.fileName(), error));
    }
    if (!platform::DictionaryPackage::writeArchive(*entries, kind, outInfo.completeBaseName(), out,
                                                   &error)) {
        return fail(error);
    }
    std::printf("%s: %zu entries\n", qUtf8Printable(out), entries->size());
    return 0;
}
