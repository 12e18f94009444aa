/*
 * Checks that a hyphenation dictionary loaded by libhyphen can be written to a compiled file and
 * read back with the same behaviour. Both writing and reading take the bytes of the pattern file,
 * which ties the compiled file to the patterns it was made from. One test compares the two
 * dictionaries field by field and over a long list of words; the other changes the patterns or the
 * file and expects reading to refuse. Both need the English patterns installed.
 */
#include "platform/text/HyphenDictionaryFile.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <hyphen.h>

#include <memory>
#include <vector>

namespace hyphendictionaryfiletest {

using namespace platform;

namespace {

const QString kPatterns = QStringLiteral("/usr/share/hyphen/hyph_en_US.dic");

struct DictionaryDeleter {
    void operator()(HyphenDict* dictionary) const { hnj_hyphen_free(dictionary); }
};
using Dictionary = std::unique_ptr<HyphenDict, DictionaryDeleter>;

// A file that cannot be opened gives the same empty array as an empty one, so the tests check for
// emptiness before using the patterns.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The hyphenation points libhyphen finds in `word` with `dictionary`, as its vector of odd and
// even digits.
QByteArray hyphensOf(HyphenDict* dictionary, const QByteArray& word) {
    // libhyphen needs room for five bytes more than the word; only the first word.size() of them
    // are returned.
    std::vector<char> hyphens(std::size_t(word.size()) + 5, 0);
    char** replacements = nullptr;
    int* positions = nullptr;
    int* cuts = nullptr;
    // The same minimum distances of 2 are passed for either dictionary, so a difference in the
    // result comes from the dictionary itself.
    hnj_hyphen_hyphenate3(dictionary, word.constData(), int(word.size()), hyphens.data(), nullptr,
                          &replacements, &positions, &cuts, 2, 2, 2, 2);
    if (replacements != nullptr) {
        // The array stays null unless the word has replacements. It then has one entry per byte of
        // the word, and entries without a replacement are null, which free accepts.
        for (qsizetype i = 0; i < word.size(); ++i) {
            free(replacements[i]);
        }
        free(replacements);
    }
    free(positions);
    free(cuts);
    return QByteArray(hyphens.data(), word.size());
}

// Words to hyphenate: the letters of every pattern of the file (each meets its own pattern),
// and words with the characters the dictionary never hyphenates next to.
QList<QByteArray> wordsOf(const QByteArray& patterns) {
    QList<QByteArray> words;
    for (const QByteArray& line : patterns.split('\n')) {
        QByteArray letters;
        for (const char c : line) {
            // Digits and dots drop out, and bytes with the high bit keep UTF-8 letters whole:
            // ".ach4" gives "ach".
            if ((c >= 'a' && c <= 'z') || (c & 0x80) != 0) {
                letters.append(c);
            }
        }
        if (letters.size() >= 2 && !line.contains("HYPHENMIN")) {
            words.append(letters);
            // Inside a longer word the pattern's letters lie away from both ends, where the
            // minimum distances would hide their points: "ach" becomes "reachation".
            words.append("re" + letters + "ation");
        }
    }
    for (const char* word : {"hyphenation", "extraordinary", "typesetting", "don't", "well-known",
                             "publisher’s", "co–operation"}) {
        words.append(word);
    }
    return words;
}

} // namespace

TEST(HyphenDictionaryFile, ReadsBackTheDictionaryLibhyphenLoaded) {
    const QByteArray patterns = fileBytes(kPatterns);
    ASSERT_FALSE(patterns.isEmpty()) << "the English hyphenation patterns are not installed";
    const Dictionary loaded(hnj_hyphen_load(QFile::encodeName(kPatterns).constData()));
    ASSERT_TRUE(loaded);
    QTemporaryDir folder;
    const QString path = folder.filePath(HyphenDictionaryFile::compiledName("hyph_en_US.dic"));
    EXPECT_TRUE(path.endsWith(QStringLiteral("/hyph_en_US.hyb")));
    ASSERT_TRUE(HyphenDictionaryFile::write(*loaded, patterns, path));

    const auto compiled = HyphenDictionaryFile::read(path, patterns);
    ASSERT_TRUE(compiled);
    // The pointer belongs to `compiled`, which must outlive its use here; unlike `loaded`, it is
    // not freed by the test.
    HyphenDict* read = compiled->dictionary();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->lhmin, loaded->lhmin);
    EXPECT_EQ(read->rhmin, loaded->rhmin);
    EXPECT_EQ(read->num_states, loaded->num_states);
    EXPECT_EQ(read->utf8, loaded->utf8);
    EXPECT_EQ(read->nohyphenl, loaded->nohyphenl);
    // The addresses differ by nature, so only the presence of a second level is compared.
    EXPECT_EQ(read->nextlevel != nullptr, loaded->nextlevel != nullptr);

    // Every word hyphenates as with the patterns themselves.
    const QList<QByteArray> words = wordsOf(patterns);
    // Guards against a word list so short that the loop would prove little.
    ASSERT_GT(words.size(), 1000);
    int differing = 0;
    for (const QByteArray& word : words) {
        if (hyphensOf(read, word) != hyphensOf(loaded.get(), word)) {
            ++differing;
            ADD_FAILURE() << "hyphenates differently: " << word.constData();
            // Stops at the sixth difference, so that a broken dictionary does not flood the log.
            if (differing > 5) {
                break;
            }
        }
    }
}

TEST(HyphenDictionaryFile, RefusesOtherPatternsAndDamagedFiles) {
    const QByteArray patterns = fileBytes(kPatterns);
    ASSERT_FALSE(patterns.isEmpty()) << "the English hyphenation patterns are not installed";
    const Dictionary loaded(hnj_hyphen_load(QFile::encodeName(kPatterns).constData()));
    ASSERT_TRUE(loaded);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("hyph_en_US.hyb"));
    ASSERT_TRUE(HyphenDictionaryFile::write(*loaded, patterns, path));
    const QByteArray compiled = fileBytes(path);

    // Made from other patterns: one byte changed, or a line more.
    QByteArray changed = patterns;
    // The middle byte becomes "a", or "b" if it was "a" already, so it changes whatever it was.
    // The size stays the same, so a comparison of lengths alone would miss it.
    changed[changed.size() / 2] = changed[changed.size() / 2] == 'a' ? 'b' : 'a';
    EXPECT_FALSE(HyphenDictionaryFile::read(path, changed));
    EXPECT_FALSE(HyphenDictionaryFile::read(path, patterns + "\n.zz1z\n"));

    // Missing, empty, cut short, with bytes after its end, or not a compiled dictionary.
    EXPECT_FALSE(HyphenDictionaryFile::read(folder.filePath(QStringLiteral("none.hyb")), patterns));
    const QString damaged = folder.filePath(QStringLiteral("damaged.hyb"));
    // replace() edits in place, hence the copy of `compiled` in the last entry. The sizes all
    // differ, so the size printed on failure tells which entry was accepted.
    const QList<QByteArray> damages = {QByteArray(),
                                       compiled.left(compiled.size() / 2),
                                       compiled.left(compiled.size() - 1),
                                       compiled + "x",
                                       QByteArray("ZHYB") + QByteArray(64, '\xff'),
                                       QByteArray(compiled).replace(0, 4, "NOPE")};
    for (const QByteArray& bytes : damages) {
        // Opening for writing truncates the file, so nothing of a longer entry remains behind a
        // shorter one.
        ASSERT_TRUE(writeBytes(damaged, bytes));
        EXPECT_FALSE(HyphenDictionaryFile::read(damaged, patterns)) << bytes.size();
    }
    // The file as written still reads.
    EXPECT_TRUE(HyphenDictionaryFile::read(path, patterns));
}

} // namespace hyphendictionaryfiletest
