#pragma once
// One match of a keyword search: where the keyword lies in the searched text, and a digest (the
// sentence around it) for display. Positions count UTF-16 units of the searched text.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <limits>
#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

class FTSearchResult {
public:
    // A location and a length in UTF-16 units.
    struct Range {
        quint64 location = 0;
        quint64 length = 0;
        quint64 end() const { return location + length; }
        friend bool operator==(const Range&, const Range&) = default;
    };

    // The location of a match that was not found.
    static constexpr quint64 kNotFound = quint64(std::numeric_limits<qint64>::max());
    // How far the digest window reaches on each side of the match.
    static constexpr quint64 kDigestReach = 100;

    // Nothing when the match location is kNotFound.
    static std::shared_ptr<FTSearchResult>
    resultWithFullText(const QString& fullText, const QString& keyWord, Range matchingRange);
    // Builds the digest with `sentences` (a sentence break iterator of the caller's thread)
    // instead of making one; for the search loop, which makes many results.
    static std::shared_ptr<FTSearchResult> resultWithFullText(const QString& fullText,
                                                              const QString& keyWord,
                                                              Range matchingRange,
                                                              icu::BreakIterator& sentences);
    // A sentence break iterator of the current locale; null when ICU cannot make one.
    static std::unique_ptr<icu::BreakIterator> makeSentenceIterator();

    FTSearchResult(const QString& fullText, const QString& keyWord, Range matchingRange,
                   icu::BreakIterator* sentences);

    const QString& string() const { return string_; }
    const QString& keyWord() const { return keyWord_; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    qint64 tag() const { return tag_; }
    void setTag(qint64 tag) { tag_ = tag; }
    Range range() const { return range_; }
    Range keyWordRange() const { return keyWordRange_; }

private:
    QString string_;
    QString keyWord_;
    QString title_;
    qint64 tag_ = 0;
    Range range_;
    Range keyWordRange_;
};
