#pragma once
// A queue operation that cuts one chapter's styled text into pages for one reading style:
// either the rest of the chapter (whole-chapter run) or up to a number of pages at or after a
// position (on-load run). A finished chapter is saved to memory and the database; an
// unfinished one stays in memory, and the next run continues where its ranges end.

#include "platform/core/Operation.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextRange.h"
#include "platform/text/Typesetter.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <atomic>
#include <memory>

class ChapterConversionBudget;
class ChapterPagesInfo;
class ChapterPagesInfoCalculation;

// The reading screen's side of the runs. Every call arrives on the run's worker thread.
class ChapterPagesInfoCalculationDelegate {
public:
    virtual ~ChapterPagesInfoCalculationDelegate() = default;
    // The page view's bounds: the rectangle the pages are laid out in.
    virtual QRectF pageRect() = 0;
    // The chapter's pagination is complete and saved.
    virtual void
    onSerialCalculationFinished(const std::shared_ptr<ChapterPagesInfoCalculation>& operation) = 0;
    // The end of every run that was not abandoned.
    virtual void
    onLoadOperationFinished(const std::shared_ptr<ChapterPagesInfoCalculation>& operation) = 0;
    // The most characters of a long paragraph shaped as one piece: a paragraph's shaping takes
    // many times its text, so a paragraph of millions of characters is laid out piece by piece.
    virtual qsizetype maxShapedPieceLength() {
        return platform::Typesetter::kDefaultMaxPieceLength;
    }
    // The budget the runs share while they convert chapters; none by default.
    virtual ChapterConversionBudget* conversionBudget() { return nullptr; }
    // The first page of a long chapter, laid out from the first part of its text while the
    // rest still converts (runs for a number of pages from the chapter's start only): `part`
    // is that text and `page` the page's range in it, the same range as the run's first page.
    virtual void onFirstPageReady(const std::shared_ptr<ChapterPagesInfoCalculation>& operation,
                                  const std::shared_ptr<const platform::AttributedString>& part,
                                  platform::TextRange page) {
        (void)operation, (void)part, (void)page;
    }
};

class ChapterPagesInfoCalculation : public platform::Operation {
public:
    // Posted on the main queue at the end of every run that was not abandoned; the user info
    // holds the pagination's type under kPagesInfoReadTypeKey.
    static const QString kDidFinishCalculationOperationNotification;
    static const QString kPagesInfoReadTypeKey;
    // Chapters whose markup is at least this long have their first page laid out from the first
    // part of their text while the rest converts, when a run asks for pages from their start;
    // shorter ones convert in a few milliseconds.
    static constexpr qint64 kFirstPageEarlySourceSize = 48 * 1024;

    // Holds the delegate weakly and works on a copy of the pagination taken now.
    ChapterPagesInfoCalculation(std::weak_ptr<ChapterPagesInfoCalculationDelegate> delegate,
                                const std::shared_ptr<ChapterPagesInfo>& pagesInfo);
    static std::shared_ptr<ChapterPagesInfoCalculation>
    initWithDelegate(std::weak_ptr<ChapterPagesInfoCalculationDelegate> delegate,
                     const std::shared_ptr<ChapterPagesInfo>& pagesInfo);

    // The characters handed to one layout frame of the given content size, at the reader's
    // current text scale.
    static quint64 maxLoadLengthWithFrame(const QSizeF& contentSize);
    // The same at a given text scale.
    static quint64 maxLoadLengthWithFrame(const QSizeF& contentSize, double textScale);

    quint64 minOffset() const { return minOffset_.load(); }
    void setMinOffset(quint64 offset) { minOffset_.store(offset); }
    // 0: whole-chapter run; otherwise the run stops after this many counted pages.
    quint64 fittingPageCount() const { return fittingPageCount_.load(); }
    void setFittingPageCount(quint64 count) { fittingPageCount_.store(count); }
    // Whether what the run shapes joins the process's shaping cache (the default), or is kept
    // in the cache's small background share: a run over chapters nobody is reading yet clears
    // it, so as not to put out what the pages on screen use.
    bool keepsShapedText() const { return keepsShapedText_.load(); }
    void setKeepsShapedText(bool keeps) { keepsShapedText_.store(keeps); }
    // The run's own copy of the pagination.
    const std::shared_ptr<ChapterPagesInfo>& pagesInfo() const { return pagesInfo_; }
    std::shared_ptr<ChapterPagesInfoCalculationDelegate> delegate() const {
        return delegate_.lock();
    }

    QString description() const;

protected:
    void main() override;

private:
    std::atomic<quint64> minOffset_{0};
    std::atomic<quint64> fittingPageCount_{0};
    std::atomic<bool> keepsShapedText_{true};
    const std::shared_ptr<ChapterPagesInfo> pagesInfo_;
    const std::weak_ptr<ChapterPagesInfoCalculationDelegate> delegate_;
};
