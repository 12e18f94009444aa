/*
 * Turns a loaded libhyphen dictionary into one flat run of bytes and rebuilds it from them.
 * write() puts a header (magic, version, size and hash of the patterns), then each level with its
 * settings, its states and their transitions. read() takes the fields in the same order, checking
 * counts and indices as it goes, so the two must change together. The rebuilt strings point into
 * the bytes held by Loaded, while states and transitions live in vectors owned by its levels, so
 * the dictionary is valid only as long as the Loaded object.
 */
#include "platform/text/HyphenDictionaryFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <hyphen.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace platform {

namespace {

constexpr char kMagic[4] = {'Z', 'H', 'Y', 'B'};
// read() accepts this number alone, so a change to the layout needs a new one, or files in the old
// layout would be parsed by the new rules.
constexpr std::uint32_t kVersion = 1;
const QString kPatternSuffix = QStringLiteral(".dic");
const QString kCompiledSuffix = QStringLiteral(".hyb");

// Each byte is mixed in by an xor and a multiplication that wraps at 64 bits, so the order of the
// bytes counts too. The result is stored in files: with other constants, read() would refuse the
// ones already written.
std::uint64_t patternsHash(const QByteArray& bytes) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char byte : bytes) {
        // The cast gives a byte above 127 the same value whether char is signed or not.
        hash = (hash ^ std::uint8_t(byte)) * 1099511628211ULL;
    }
    return hash;
}

// Appends values as they lie in memory, in the machine's byte order and without padding: an int8
// takes one byte, an int32 four. Reader has to ask for exactly the same types in the same order.
class Writer {
public:
    template <typename T>
    void put(T value) {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
    }
    // Stores the length, the characters and a closing NUL, so the reader can point at the text in
    // place. "ab" takes 4 + 3 bytes; a null pointer is stored as length -1, which keeps it
    // distinct from an empty string of length 0.
    void putString(const char* text) {
        if (text == nullptr) {
            put<std::int32_t>(-1);
            return;
        }
        const auto length = std::int32_t(std::strlen(text));
        put(length);
        bytes.append(text, length);
        bytes.append('\0');
    }
    QByteArray bytes;
};

class Reader {
public:
    explicit Reader(const QByteArray& bytes)
        : bytes_(bytes) {}

    template <typename T>
    bool get(T* value) {
        // The position never passes the end, so the difference is not negative; a value that does
        // not fit leaves the position where it was.
        if (bytes_.size() - at_ < qsizetype(sizeof(T))) {
            return false;
        }
        // Fields follow one another without alignment, so the value is copied out instead of being
        // read through a cast pointer.
        std::memcpy(value, bytes_.constData() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    // A string inside the bytes (which stay alive with the dictionary), or null.
    bool getString(char** text) {
        std::int32_t length = 0;
        if (!get(&length) || length < -1) {
            return false;
        }
        if (length == -1) {
            *text = nullptr;
            return true;
        }
        // The extra byte is the NUL the writer adds. It must be there, since users of the pointer
        // find the end of the string by it.
        if (bytes_.size() - at_ < qsizetype(length) + 1 || bytes_.at(at_ + length) != '\0') {
            return false;
        }
        // libhyphen only reads the patterns' strings.
        *text = const_cast<char*>(bytes_.constData() + at_);
        at_ += length + 1;
        return true;
    }
    // A block of `count` strings one after another (a byte count of -1 for none), or null.
    bool getStrings(char** block, std::int32_t count) {
        std::int32_t length = 0;
        if (!get(&length) || length < -1) {
            return false;
        }
        if (length == -1) {
            *block = nullptr;
            return true;
        }
        if (bytes_.size() - at_ < qsizetype(length)) {
            return false;
        }
        const char* start = bytes_.constData() + at_;
        std::int32_t found = 0;
        for (std::int32_t i = 0; i < length; ++i) {
            found += start[i] == '\0' ? 1 : 0;
        }
        // Counting the NULs shows that the block holds exactly the strings expected, and a NUL at
        // the very end keeps a walk over them inside it. For a count of 3, a block with two NULs,
        // or with text after the third, is refused.
        if (found != count || length == 0 || start[length - 1] != '\0') {
            return false;
        }
        *block = const_cast<char*>(start);
        at_ += length;
        return true;
    }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    const QByteArray& bytes_;
    qsizetype at_ = 0;
};

} // namespace

// One level of the dictionary with the storage its pointers lead to: the dictionary points at the
// states, and the states point into the transitions.
struct HyphenDictionaryFile::Loaded::Level {
    HyphenDict dictionary{};
    std::vector<HyphenState> states;
    std::vector<HyphenTrans> transitions;
};

// Constructor and destructor are defined here because destroying the vector of unique_ptrs needs
// the complete Level.
HyphenDictionaryFile::Loaded::Loaded() = default;
HyphenDictionaryFile::Loaded::~Loaded() = default;

// The first level heads the chain; the others are reached through nextlevel.
HyphenDict* HyphenDictionaryFile::Loaded::dictionary() const {
    return levels_.empty() ? nullptr : &levels_.front()->dictionary;
}

// A name without the pattern suffix keeps its whole text and just gains the new one: "abc" becomes
// "abc.hyb".
QString HyphenDictionaryFile::compiledName(const QString& patternFileName) {
    QString name = patternFileName;
    if (name.endsWith(kPatternSuffix)) {
        name.chop(kPatternSuffix.size());
    }
    return name + kCompiledSuffix;
}

bool HyphenDictionaryFile::write(const HyphenDict& dictionary, const QByteArray& patterns,
                                 const QString& path) {
    Writer out;
    out.bytes.append(kMagic, sizeof(kMagic));
    out.put(kVersion);
    out.put(std::uint64_t(patterns.size()));
    out.put(patternsHash(patterns));
    // The chain is walked once just to count it, because the number of levels comes before the
    // levels in the file.
    std::uint32_t levels = 0;
    for (const HyphenDict* level = &dictionary; level != nullptr; level = level->nextlevel) {
        ++levels;
    }
    out.put(levels);
    for (const HyphenDict* level = &dictionary; level != nullptr; level = level->nextlevel) {
        if (level->num_states < 0 || level->nohyphenl < 0) {
            return false;
        }
        out.put(std::int8_t(level->lhmin));
        out.put(std::int8_t(level->rhmin));
        out.put(std::int8_t(level->clhmin));
        out.put(std::int8_t(level->crhmin));
        out.put(std::int32_t(level->utf8));
        // The whole fixed-size array is written, not just the name in it, so the reader can take
        // the same number of bytes every time.
        out.bytes.append(level->cset, MAX_NAME);
        // The sequences that are never hyphenated: nohyphenl + 1 strings one after another.
        out.put(std::int32_t(level->nohyphenl));
        if (level->nohyphen == nullptr) {
            out.put<std::int32_t>(-1);
        } else {
            // Finds the size of the block by stepping over each string and its NUL. With nohyphenl
            // 1 and the strings "ab" and "c", the end moves by 3 and then 2, giving 5 bytes.
            const char* end = level->nohyphen;
            for (int i = 0; i <= level->nohyphenl; ++i) {
                end += std::strlen(end) + 1;
            }
            out.put(std::int32_t(end - level->nohyphen));
            out.bytes.append(level->nohyphen, end - level->nohyphen);
        }
        out.put(std::int32_t(level->num_states));
        // Summed in 64 bits, so the total cannot wrap before it is compared with the 32-bit limit.
        // It goes ahead of the states to let the reader size its array once.
        std::int64_t transitions = 0;
        for (int i = 0; i < level->num_states; ++i) {
            transitions += std::max(level->states[i].num_trans, 0);
        }
        if (transitions > std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
        out.put(std::int32_t(transitions));
        for (int i = 0; i < level->num_states; ++i) {
            const HyphenState& state = level->states[i];
            out.putString(state.match);
            out.putString(state.repl);
            out.put(std::int8_t(state.replindex));
            out.put(std::int8_t(state.replcut));
            out.put(std::int32_t(state.fallback_state));
            // Negative counts become 0 here as in the total above; read() requires the two to
            // agree.
            out.put(std::int32_t(std::max(state.num_trans, 0)));
            for (int t = 0; t < state.num_trans; ++t) {
                out.put(std::int8_t(state.trans[t].ch));
                out.put(std::int32_t(state.trans[t].new_state));
            }
        }
    }
    // QSaveFile replaces the target only on commit(), so a failed write leaves an earlier file at
    // that path as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out.bytes) == out.bytes.size() &&
           file.commit();
}

std::unique_ptr<HyphenDictionaryFile::Loaded>
HyphenDictionaryFile::read(const QString& path, const QByteArray& patterns) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    auto loaded = std::make_unique<Loaded>();
    loaded->bytes_ = file.readAll();
    Reader in(loaded->bytes_);
    char magic[sizeof(kMagic)] = {};
    std::uint32_t version = 0;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    std::uint32_t levels = 0;
    for (char& byte : magic) {
        if (!in.get(&byte)) {
            return nullptr;
        }
    }
    // The tests run left to right, so each field is read before it is compared, and the patterns
    // are hashed only when their size already matches. Zero levels are refused, so a returned
    // Loaded has a dictionary.
    if (std::memcmp(magic, kMagic, sizeof(kMagic)) != 0 || !in.get(&version) ||
        version != kVersion || !in.get(&size) || !in.get(&hash) || !in.get(&levels) ||
        size != std::uint64_t(patterns.size()) || hash != patternsHash(patterns) || levels == 0) {
        return nullptr;
    }
    for (std::uint32_t l = 0; l < levels; ++l) {
        auto level = std::make_unique<Loaded::Level>();
        HyphenDict& dictionary = level->dictionary;
        std::int8_t minimums[4] = {};
        std::int32_t utf8 = 0;
        std::int32_t states = 0;
        std::int32_t transitions = 0;
        for (std::int8_t& minimum : minimums) {
            if (!in.get(&minimum)) {
                return nullptr;
            }
        }
        if (!in.get(&utf8)) {
            return nullptr;
        }
        for (char& c : dictionary.cset) {
            if (!in.get(&c)) {
                return nullptr;
            }
        }
        std::int32_t unhyphenated = 0;
        if (!in.get(&unhyphenated) || unhyphenated < 0 ||
            !in.getStrings(&dictionary.nohyphen, unhyphenated + 1)) {
            return nullptr;
        }
        dictionary.nohyphenl = unhyphenated;
        if (!in.get(&states) || !in.get(&transitions) || states < 0 || transitions < 0) {
            return nullptr;
        }
        dictionary.lhmin = char(minimums[0]);
        dictionary.rhmin = char(minimums[1]);
        dictionary.clhmin = char(minimums[2]);
        dictionary.crhmin = char(minimums[3]);
        dictionary.utf8 = utf8;
        dictionary.num_states = states;
        // Ends the name inside the array whatever the file held.
        dictionary.cset[MAX_NAME - 1] = '\0';
        // Sized once, so the states' pointers into the transitions stay valid.
        level->states.resize(std::size_t(states));
        level->transitions.resize(std::size_t(transitions));
        std::size_t nextTransition = 0;
        for (HyphenState& state : level->states) {
            std::int8_t replindex = 0;
            std::int8_t replcut = 0;
            std::int32_t fallback = 0;
            std::int32_t count = 0;
            // A fallback is -1 for none or the index of a state in this level. A state may claim
            // only transitions not yet taken: with 5 in the level and 3 used, a count above 2 is
            // refused.
            if (!in.getString(&state.match) || !in.getString(&state.repl) || !in.get(&replindex) ||
                !in.get(&replcut) || !in.get(&fallback) || !in.get(&count) || count < 0 ||
                fallback < -1 || fallback >= states ||
                std::size_t(count) > level->transitions.size() - nextTransition) {
                return nullptr;
            }
            state.replindex = replindex;
            state.replcut = replcut;
            state.fallback_state = fallback;
            state.num_trans = count;
            state.trans = count > 0 ? &level->transitions[nextTransition] : nullptr;
            for (std::int32_t t = 0; t < count; ++t) {
                std::int8_t ch = 0;
                std::int32_t target = 0;
                // The target becomes an index into the states, so it has to lie in 0..states-1.
                if (!in.get(&ch) || !in.get(&target) || target < 0 || target >= states) {
                    return nullptr;
                }
                level->transitions[nextTransition++] = HyphenTrans{char(ch), target};
            }
        }
        // Each transition announced for the level must belong to some state.
        if (nextTransition != level->transitions.size()) {
            return nullptr;
        }
        dictionary.states = level->states.empty() ? nullptr : level->states.data();
        // Links the previous level to this one. The address stays good after the move below, since
        // the Level itself stays put on the heap and only its owner changes.
        if (!loaded->levels_.empty()) {
            loaded->levels_.back()->dictionary.nextlevel = &dictionary;
        }
        loaded->levels_.push_back(std::move(level));
    }
    // Bytes left over mean the file does not have the expected layout, so it is refused as a
    // whole.
    if (!in.atEnd()) {
        return nullptr;
    }
    return loaded;
}

} // namespace platform
