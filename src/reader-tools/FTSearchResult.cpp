/*
 * Turns a match position into a result with a short digest. The constructor cuts a window around
 * the match, lets ICU split it into sentences and keeps the one that holds the whole match, or
 * else the match itself. Both factories end there; they differ in who supplies the iterator.
 * FTSearchKit uses the resulting range to skip later matches inside the same digest.
 */
#include "reader-tools/FTSearchResult.h"

#include "platform/core/IcuBridge.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <algorithm>

std::unique_ptr<icu::BreakIterator> FTSearchResult::makeSentenceIterator() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createSentenceInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return iterator;
}

std::shared_ptr<FTSearchResult> FTSearchResult::resultWithFullText(const QString& fullText,
                                                                   const QString& keyWord,
                                                                   Range matchingRange) {
    if (matchingRange.location == kNotFound) {
        return nullptr;
    }
    // Lives until the constructor returns, which is long enough because the result does not keep
    // the pointer. A null iterator is accepted and makes the digest the bare match.
    const std::unique_ptr<icu::BreakIterator> sentences = makeSentenceIterator();
    return std::make_shared<FTSearchResult>(fullText, keyWord, matchingRange, sentences.get());
}

std::shared_ptr<FTSearchResult> FTSearchResult::resultWithFullText(const QString& fullText,
                                                                   const QString& keyWord,
                                                                   Range matchingRange,
                                                                   icu::BreakIterator& sentences) {
    if (matchingRange.location == kNotFound) {
        return nullptr;
    }
    return std::make_shared<FTSearchResult>(fullText, keyWord, matchingRange, &sentences);
}

FTSearchResult::FTSearchResult(const QString& fullText, const QString& keyWord, Range matchingRange,
                               icu::BreakIterator* sentences)
    : keyWord_(keyWord)
    , keyWordRange_(matchingRange) {
    const quint64 textLength = quint64(fullText.size());
    const quint64 location = matchingRange.location;
    // Positions are unsigned, so a plain subtraction would wrap near the start of the text. A
    // match at 30 gets a window from 0 to at most 130, one at 250 from 150 to at most 350.
    const quint64 windowStart = location > kDigestReach ? location - kDigestReach : 0;
    const quint64 windowEnd = std::min(location + kDigestReach, textLength);

    // The match itself when no sentence of the window holds all of it.
    range_ = matchingRange;
    if (sentences != nullptr && windowEnd > windowStart) {
        const icu::UnicodeString window = platform::IcuBridge::toIcu(
            fullText.mid(qsizetype(windowStart), qsizetype(windowEnd - windowStart)));
        // ICU keeps a reference to this local string, so a reused iterator needs a new setText
        // before it is used again.
        sentences->setText(window);
        qint32 start = sentences->first();
        for (qint32 end = sentences->next(); end != icu::BreakIterator::DONE;
             start = end, end = sentences->next()) {
            // The sentence without the spaces and line ends that follow it.
            qint32 last = end;
            while (last > start && u_isWhitespace(window.charAt(last - 1))) {
                --last;
            }
            const quint64 a = windowStart + quint64(start);
            const quint64 b = quint64(last - start);
            // Window offsets become text positions first: with windowStart 150, a sentence at 80
            // to 140 is 230 to 290 and holds a match at 250 to 254.
            if (a <= location && a + b >= matchingRange.end()) {
                range_ = Range{a, b};
                break;
            }
        }
    }
    string_ = fullText.mid(qsizetype(range_.location), qsizetype(range_.length));
}
