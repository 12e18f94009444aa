// Compiles libhyphen pattern dictionaries for the app package: each pattern file given is
// loaded as the app would load it and written into the output folder in its compiled form
// ("hyph_en_US.dic" -> "hyph_en_US.hyb"), which the app reads instead when it was made from the
// same patterns.
//
//   hyphen-compile OUTPUT_FOLDER PATTERNS.dic...

#include "platform/text/HyphenDictionaryFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>

#include <hyphen.h>

#include <memory>

namespace {

struct DictionaryDeleter {
    void operator()(HyphenDict* dictionary) const { hnj_hyphen_free(dictionary); }
};

// Compiles one pattern file into `folder`; false with a message when it cannot.
bool compile(const QString& patternPath, const QDir& folder, QTextStream& err) {
    const QFileInfo patterns(QFileInfo(patternPath).canonicalFilePath());
    QFile file(patterns.filePath());
    if (!patterns.exists() || !file.open(QIODevice::ReadOnly)) {
        err << "cannot read " << patternPath << "\n";
        return false;
    }
    const QByteArray bytes = file.readAll();
    const std::unique_ptr<HyphenDict, DictionaryDeleter> dictionary(
        hnj_hyphen_load(QFile::encodeName(patterns.filePath()).constData()));
    if (!dictionary) {
        err << "libhyphen cannot load " << patternPath << "\n";
        return false;
    }
    const QString output =
        folder.filePath(platform::HyphenDictionaryFile::compiledName(patterns.fileName()));
    if (!platform::HyphenDictionaryFile::write(*dictionary, bytes, output)) {
        err << "cannot compile " << patternPath << " into " << output << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QTextStream err(stderr);
    if (argc < 3) {
        err << "usage: hyphen-compile OUTPUT_FOLDER PATTERNS.dic...\n";
        return 2;
    }
    const QDir folder(QFile::decodeName(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        err << "cannot make " << folder.path() << "\n";
        return 1;
    }
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        ok = compile(QFile::decodeName(argv[i]), folder, err) && ok;
    }
    return ok ? 0 : 1;
}
