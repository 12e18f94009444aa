#include "platform/text/Hyphenator.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Paths.h"
#include "platform/text/HyphenDictionaryFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <hyphen.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

namespace {

struct DictionaryDeleter {
    void operator()(HyphenDict* dictionary) const { hnj_hyphen_free(dictionary); }
};
using Dictionary = std::unique_ptr<HyphenDict, DictionaryDeleter>;

const QString kDictionaryNameFormat = QStringLiteral("hyph_%1.dic");
const QString kSystemDictionaryFolder = QStringLiteral("/usr/share/hyphen");
const QString kBundleDictionaryFolder = QStringLiteral("hyphen");

// One locale's dictionary (null when none exists), loaded once, on the first thread that needs
// it or in the background after preload(); a thread that needs it while it loads waits.
struct LoadedDictionary {
    std::once_flag once;
    // The compiled form from the app package when it was made from the same patterns, else
    // the patterns as libhyphen loads them.
    std::unique_ptr<HyphenDictionaryFile::Loaded> compiled;
    Dictionary dictionary;
    HyphenDict* get() const { return compiled ? compiled->dictionary() : dictionary.get(); }
};

// Dictionaries by locale, kept for the life of the process; libhyphen only reads a dictionary
// while hyphenating, so the lock guards the table alone and threads hyphenate side by side.
struct Dictionaries {
    std::mutex mutex;
    std::map<QString, std::shared_ptr<LoadedDictionary>> loaded;
};

Dictionaries& dictionaries() {
    static Dictionaries shared;
    return shared;
}

bool isLocaleName(const QString& locale) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]+([_-][A-Za-z0-9]+)*$"));
    return pattern.match(locale).hasMatch();
}

QString findDictionary(const QString& locale) {
    // Locale names become file names: anything but letters, digits and separators is refused.
    if (!isLocaleName(locale)) {
        return QString();
    }
    QStringList names{QString(locale).replace(QLatin1Char('-'), QLatin1Char('_'))};
    const QString language = names.front().section(QLatin1Char('_'), 0, 0);
    if (language != names.front()) {
        names << language;
    }
    const QStringList folders{QDir(Paths::bundle()).filePath(kBundleDictionaryFolder),
                              kSystemDictionaryFolder};
    for (const QString& name : names) {
        for (const QString& folder : folders) {
            const QString path = QDir(folder).filePath(kDictionaryNameFormat.arg(name));
            if (!name.isEmpty() && QFile::exists(path)) {
                return path;
            }
        }
    }
    return QString();
}

std::shared_ptr<LoadedDictionary> entryFor(Dictionaries& shared, const QString& locale) {
    const std::lock_guard lock(shared.mutex);
    auto& entry = shared.loaded[locale];
    if (!entry) {
        entry = std::make_shared<LoadedDictionary>();
    }
    return entry;
}

// The compiled form of the pattern file at `path` from the app package, when one was made from
// these very patterns (reading it takes a fraction of what loading the patterns takes).
std::unique_ptr<HyphenDictionaryFile::Loaded> compiledDictionary(const QString& path) {
    const QFileInfo patterns(QFileInfo(path).canonicalFilePath());
    const QString compiled = QDir(QDir(Paths::bundle()).filePath(kBundleDictionaryFolder))
                                 .filePath(HyphenDictionaryFile::compiledName(patterns.fileName()));
    QFile file(patterns.filePath());
    if (!QFile::exists(compiled) || !file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    return HyphenDictionaryFile::read(compiled, file.readAll());
}

HyphenDict* load(LoadedDictionary& entry, const QString& locale) {
    std::call_once(entry.once, [&] {
        const QString path = findDictionary(locale);
        if (path.isEmpty()) {
            return;
        }
        entry.compiled = compiledDictionary(path);
        if (!entry.compiled) {
            entry.dictionary.reset(hnj_hyphen_load(QFile::encodeName(path).constData()));
        }
    });
    return entry.get();
}

HyphenDict* dictionaryFor(Dictionaries& shared, const QString& locale) {
    return load(*entryFor(shared, locale), locale);
}

bool isWordCharacter(QChar c) {
    return c.isLetter() || c.isMark();
}

std::vector<qsizetype> pointsIn(HyphenDict* dictionary, const QString& word) {
    std::vector<qsizetype> points;
    if (dictionary == nullptr || word.size() < 2) {
        return points;
    }
    const QString lower = word.toLower();
    if (lower.size() != word.size()) {
        return points;
    }
    // libhyphen works on bytes of the dictionary's encoding; map bytes back to UTF-16.
    QByteArray bytes;
    std::vector<qsizetype> unitAfterByte;
    const bool ascii =
        std::all_of(lower.cbegin(), lower.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        // One byte a character in either encoding.
        bytes = lower.toLatin1();
        unitAfterByte.resize(size_t(bytes.size()));
        for (size_t b = 0; b < unitAfterByte.size(); ++b) {
            unitAfterByte[b] = qsizetype(b) + 1;
        }
    }
    for (qsizetype i = 0; !ascii && i < lower.size(); ++i) {
        const qsizetype units = lower.at(i).isHighSurrogate() && i + 1 < lower.size() ? 2 : 1;
        const QByteArray encoded =
            dictionary->utf8 ? lower.mid(i, units).toUtf8() : lower.mid(i, units).toLatin1();
        bytes += encoded;
        for (qsizetype b = 0; b < encoded.size(); ++b) {
            unitAfterByte.push_back(b + 1 == encoded.size() ? i + units : -1);
        }
        i += units - 1;
    }
    std::vector<char> hyphens(size_t(bytes.size()) + 5, 0);
    char** replacements = nullptr;
    int* positions = nullptr;
    int* cuts = nullptr;
    const int failed =
        hnj_hyphen_hyphenate3(dictionary, bytes.constData(), int(bytes.size()), hyphens.data(),
                              nullptr, &replacements, &positions, &cuts, 2, 2, 2, 2);
    if (replacements != nullptr) {
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            free(replacements[i]);
        }
        free(replacements);
    }
    free(positions);
    free(cuts);
    if (failed != 0) {
        return points;
    }
    for (qsizetype b = 0; b + 1 < bytes.size(); ++b) {
        if ((hyphens[size_t(b)] & 1) != 0 && unitAfterByte[size_t(b)] > 0 &&
            unitAfterByte[size_t(b)] < word.size()) {
            points.push_back(unitAfterByte[size_t(b)]);
        }
    }
    return points;
}

} // namespace

const QString& Hyphenator::softHyphen() {
    static const QString hyphen(QChar(0x00AD));
    return hyphen;
}

void Hyphenator::preload(const QString& locale) {
    // The job holds the entry, so it may finish after the table has gone at exit.
    auto entry = entryFor(dictionaries(), locale);
    DispatchQueue::global(DispatchQueue::Priority::Background)->async([entry, locale] {
        load(*entry, locale);
    });
}

bool Hyphenator::hasDictionary(const QString& locale) {
    return dictionaryFor(dictionaries(), locale) != nullptr;
}

std::vector<qsizetype> Hyphenator::hyphenationPoints(const QString& word, const QString& locale) {
    return pointsIn(dictionaryFor(dictionaries(), locale), word);
}

QString Hyphenator::hyphenate(const QString& text, const QString& locale, const QString& marker) {
    HyphenDict* dictionary = dictionaryFor(dictionaries(), locale);
    if (dictionary == nullptr) {
        return text;
    }
    QString result;
    result.reserve(text.size() + text.size() / 4);
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isWordCharacter(text.at(i)) && !text.at(i).isHighSurrogate()) {
            result += text.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && (isWordCharacter(text.at(end)) || text.at(end).isSurrogate())) {
            ++end;
        }
        const QString word = text.mid(i, end - i);
        qsizetype copied = 0;
        for (const qsizetype point : pointsIn(dictionary, word)) {
            result += QStringView(word).mid(copied, point - copied);
            result += marker;
            copied = point;
        }
        result += QStringView(word).mid(copied);
        i = end;
    }
    return result;
}

} // namespace platform
