#pragma once
// Hyphenation points of words for a locale, from libhyphen's pattern dictionaries
// ("hyph_<locale>.dic", e.g. hyph_en_US.dic from the app package's "hyphen" folder or the
// system's), and text with a marker (a soft hyphen by default) inserted at every point.
// Dictionaries are loaded once per process. Safe from any thread.

#include <QtCore/QString>

#include <vector>

namespace platform {

class Hyphenator {
public:
    // The soft hyphen, U+00AD.
    static const QString& softHyphen();

    // Starts loading the locale's dictionary in the background, so the first hyphenation does
    // not wait for it (a thread that needs it before it is loaded waits for the load).
    static void preload(const QString& locale);

    // True when a dictionary for the locale ("en_US", "de-DE"; the language alone is tried
    // after the full name) can be loaded.
    static bool hasDictionary(const QString& locale);

    // Positions inside `word` after which it may be hyphenated (1..length-1), in order; empty
    // when the locale has no dictionary or the word has no point.
    static std::vector<qsizetype> hyphenationPoints(const QString& word, const QString& locale);

    // The text with `marker` inserted at every hyphenation point of every word (a run of
    // letters and marks); the text unchanged when the locale has no dictionary.
    static QString hyphenate(const QString& text, const QString& locale,
                             const QString& marker = softHyphen());
};

} // namespace platform
