#pragma once
// A libhyphen pattern dictionary in a compiled form that loads in a fraction of a millisecond:
// the dictionary's states and transitions as libhyphen builds them from the text patterns
// (which takes ten milliseconds or more), written once when the app package is made and read
// back into the same structures. The file records the size and a hash of the pattern file it
// was made from; a compiled file that does not match the pattern file found is not used.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <vector>

struct _HyphenDict;
struct _HyphenState;
struct _HyphenTrans;

namespace platform {

class HyphenDictionaryFile {
public:
    // A dictionary read from a compiled file; libhyphen reads it as one it loaded itself.
    class Loaded {
    public:
        Loaded();
        ~Loaded();
        Loaded(const Loaded&) = delete;
        Loaded& operator=(const Loaded&) = delete;

        _HyphenDict* dictionary() const;

    private:
        friend class HyphenDictionaryFile;
        struct Level;
        // The file's bytes: the patterns' strings point into them.
        QByteArray bytes_;
        std::vector<std::unique_ptr<Level>> levels_;
    };

    // The compiled file's name for a pattern file ("hyph_en_US.dic" -> "hyph_en_US.hyb").
    static QString compiledName(const QString& patternFileName);

    // Writes `dictionary` (as libhyphen loaded it from `patterns`, the pattern file's bytes) to
    // `path`; false when it cannot be written or uses what the compiled form does not hold.
    static bool write(const _HyphenDict& dictionary, const QByteArray& patterns,
                      const QString& path);

    // The dictionary compiled at `path` from `patterns`; null when the file is missing, damaged
    // or made from other patterns.
    static std::unique_ptr<Loaded> read(const QString& path, const QByteArray& patterns);
};

} // namespace platform
