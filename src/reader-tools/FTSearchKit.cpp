#include "reader-tools/FTSearchKit.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/IcuBridge.h"

#include <unicode/brkiter.h>
#include <unicode/regex.h>

namespace {

// Whether ICU's pattern syntax gives `c` a meaning of its own. Letters and digits of any script
// stand for themselves (escaping an ASCII letter would make it a class such as \d).
bool isPatternSyntax(QChar c) {
    return c.unicode() < 0x80 && !c.isLetterOrNumber() && c != QLatin1Char(' ');
}

} // namespace

FTSearchKit::Expression FTSearchKit::regularExpressionWithKeyWord(const QString& keyWord) {
    // An empty pattern would match between every two characters.
    if (keyWord.isEmpty()) {
        return nullptr;
    }
    QString pattern;
    pattern.reserve(keyWord.size() * 2);
    for (const QChar c : keyWord) {
        if (isPatternSyntax(c)) {
            pattern += QLatin1Char('\\');
        }
        pattern += c;
    }
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::shared_ptr<const icu::RegexPattern> expression(icu::RegexPattern::compile(
        platform::IcuBridge::toIcu(pattern), UREGEX_CASE_INSENSITIVE, parseError, status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return expression;
}

FTSearchKit::FTSearchKit(const QString& keyWord, const QString& fullText)
    : fullText_(fullText) {
    setKeyWord(keyWord);
}

std::shared_ptr<FTSearchKit> FTSearchKit::initWithKeyWord(const QString& keyWord,
                                                          const QString& fullText) {
    return std::make_shared<FTSearchKit>(keyWord, fullText);
}

FTSearchKit::~FTSearchKit() = default;

void FTSearchKit::setKeyWord(const QString& keyWord) {
    if (keyWord == keyWord_ && exp_) {
        return;
    }
    keyWord_ = keyWord;
    exp_ = regularExpressionWithKeyWord(keyWord);
}

void FTSearchKit::beginSearchAtPage(qint64 page) {
    if (searchedLength_.load() >= quint64(fullText_.size()) || !exp_) {
        notifyDelegateSearchEnds();
        return;
    }
    if (page == page_) {
        return;
    }
    page_ = page;
    std::weak_ptr<FTSearchKit> weakSelf = weak_from_this();
    platform::DispatchQueue::global(platform::DispatchQueue::Priority::High)
        ->async([weakSelf, page] {
            if (const std::shared_ptr<FTSearchKit> self = weakSelf.lock()) {
                self->runPass(page);
            }
        });
}

void FTSearchKit::runPass(qint64 page) {
    setSearching(true);
    Results results;
    FTSearchResult::Range lastDigest;

    const icu::UnicodeString text = platform::IcuBridge::toIcu(fullText_);
    // Made at the first match: most chapters of a rare keyword never need one.
    std::unique_ptr<icu::BreakIterator> sentences;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> matcher(exp_->matcher(text, status));
    if (U_FAILURE(status)) {
        setSearching(false);
        return;
    }
    const qint64 from = qint64(searchedLength_.load());
    bool found = matcher->find(from, status);
    while (found && U_SUCCESS(status)) {
        if (cancelled_.load()) {
            setSearching(false);
            return;
        }
        const quint64 start = quint64(matcher->start(status));
        const quint64 end = quint64(matcher->end(status));
        if (start >= lastDigest.location && end <= lastDigest.end()) {
            found = matcher->find();
            continue;
        }
        if (!sentences) {
            sentences = FTSearchResult::makeSentenceIterator();
        }
        const FTSearchResult::Range match{start, end - start};
        auto result =
            sentences ? FTSearchResult::resultWithFullText(fullText_, keyWord_, match, *sentences)
                      : FTSearchResult::resultWithFullText(fullText_, keyWord_, match);
        if (result) {
            result->setTag(tag_);
            lastDigest = result->range();
            results.push_back(std::move(result));
        }
        if (qint64(results.size()) >= kPageLimit) {
            searchedLength_.store(lastDigest.end());
            // The pass is over before the main thread can hear of its end.
            setSearching(false);
            endSearchAtPage(page, std::move(results));
            return;
        }
        found = matcher->find();
    }
    searchedLength_.store(quint64(fullText_.size()));
    // The pass is over before the main thread can hear of its end: a delegate (or anyone it
    // tells) that asks isSearching() then gets false.
    setSearching(false);
    endSearchAtPage(page, std::move(results));
    notifyDelegateSearchEnds();
}

void FTSearchKit::cancel() {
    cancelled_.store(true);
    setSearching(false);
}

std::optional<FTSearchKit::Results> FTSearchKit::resultsAtPage(qint64 page) const {
    if (!allResultsDic_) {
        return std::nullopt;
    }
    const auto it = allResultsDic_->find(page);
    if (it == allResultsDic_->end()) {
        return std::nullopt;
    }
    return it->second;
}

void FTSearchKit::endSearchAtPage(qint64 page, Results results) {
    platform::DispatchQueue::main()->async(
        [self = shared_from_this(), page, results = std::move(results)] {
            // A cancel that came after the pass had ended still silences it.
            if (self->isCancelled()) {
                return;
            }
            if (!self->allResultsDic_) {
                self->allResultsDic_.emplace();
            }
            (*self->allResultsDic_)[page] = results;
            if (FTSearchKitDelegate* delegate = self->delegate()) {
                delegate->searchKit(self.get(), results, page);
            }
        });
}

void FTSearchKit::notifyDelegateSearchEnds() {
    platform::DispatchQueue::main()->async([self = shared_from_this()] {
        if (self->isCancelled()) {
            return;
        }
        self->finished_ = true;
        if (FTSearchKitDelegate* delegate = self->delegate()) {
            delegate->searchKitDidEndSearching(self.get());
        }
    });
}
