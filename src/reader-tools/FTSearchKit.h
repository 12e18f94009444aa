#pragma once
// One search of one keyword in one plain text. A pass runs on a high-priority background queue
// and hands its results, each with the sentence around the match as digest, to the delegate on
// the main thread. The keyword is matched literally and without regard to case; positions count
// UTF-16 units. Used once: create, set the tag and the delegate, beginSearchAtPage(1); cancel at
// any time. Hold it through std::shared_ptr (the pass holds it weakly until it runs).

#include "reader-tools/FTSearchKitDelegate.h"
#include "reader-tools/FTSearchResult.h"

#include "platform/views/WeakDelegate.h"

#include <QtCore/QString>

#include <atomic>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

class FTSearchKit : public std::enable_shared_from_this<FTSearchKit> {
public:
    using Results = FTSearchKitDelegate::Results;
    using Expression = std::shared_ptr<const icu::RegexPattern>;

    // The results a pass gathers before it files them and stops; a pass runs to the end.
    static constexpr qint64 kPageLimit = std::numeric_limits<qint64>::max();

    // The keyword with every character of regular-expression syntax escaped, matching without
    // regard to case; null for an empty keyword or when ICU cannot compile it.
    static Expression regularExpressionWithKeyWord(const QString& keyWord);

    // Create with std::make_shared; nothing is searched yet.
    FTSearchKit(const QString& keyWord, const QString& fullText);
    static std::shared_ptr<FTSearchKit> initWithKeyWord(const QString& keyWord,
                                                        const QString& fullText);
    ~FTSearchKit();
    FTSearchKit(const FTSearchKit&) = delete;
    FTSearchKit& operator=(const FTSearchKit&) = delete;

    // Starts a pass for `page` (main thread). After a full pass, or without an expression, it
    // only announces the end; the page last started again does nothing.
    void beginSearchAtPage(qint64 page);
    // A running pass stops at its next match; nothing is filed or announced afterwards, not
    // even what a pass that had just ended had queued for the main thread.
    void cancel();

    // Main thread.
    std::optional<Results> resultsAtPage(qint64 page) const;
    std::optional<Results> allResults() const { return resultsAtPage(1); }

    bool isCancelled() const { return cancelled_.load(); }
    bool isSearching() const { return searching_.load(); }
    bool isFinished() const { return finished_; }
    const QString& keyWord() const { return keyWord_; }
    const QString& fullText() const { return fullText_; }
    qint64 page() const { return page_; }
    quint64 searchedLength() const { return searchedLength_.load(); }
    const Expression& exp() const { return exp_; }
    qint64 tag() const { return tag_; }
    void setTag(qint64 tag) { tag_ = tag; }
    FTSearchKitDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(FTSearchKitDelegate* delegate) { delegate_.reset(delegate); }

private:
    // An equal keyword changes nothing; another rebuilds the expression.
    void setKeyWord(const QString& keyWord);
    void setSearching(bool searching) { searching_.store(searching); }
    // The scan, on the background queue.
    void runPass(qint64 page);
    // Both post to the main queue, holding the search until they have run.
    void endSearchAtPage(qint64 page, Results results);
    void notifyDelegateSearchEnds();

    std::atomic<bool> cancelled_{false};
    std::atomic<bool> searching_{false};
    std::atomic<quint64> searchedLength_{0};
    bool finished_ = false;
    QString keyWord_;
    const QString fullText_;
    qint64 page_ = 0;
    qint64 tag_ = 0;
    Expression exp_;
    platform::WeakDelegate<FTSearchKitDelegate> delegate_;
    std::optional<std::map<qint64, Results>> allResultsDic_;
};
