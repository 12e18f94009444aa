#include "epub/ChapterPagesInfoCalculation.h"

#include "epub/Chapter.h"
#include "epub/ChapterConversionBudget.h"
#include "epub/ChapterPagesInfo.h"
#include "epub/ReaderLayoutProvider.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXCoreTextLayouter.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/text/ShapingCache.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/text/Typesetter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QVariantMap>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

const QString ChapterPagesInfoCalculation::kDidFinishCalculationOperationNotification =
    QStringLiteral("Did finish chapter pagesinfo caculation operation notification");
const QString ChapterPagesInfoCalculation::kPagesInfoReadTypeKey =
    QStringLiteral("Did finisheh chapter pagesinfo caculation operation pagesinfo readType key");

namespace {

// Where a page that showed nothing ends: after the first line the page would hold at any
// height (a line taller than the page), or, when not even that can be placed, at the end of
// the text, so that a run always moves on.
qint64 forcedPageEnd(const platform::AttributedString& text, qint64 start, qint64 length,
                     const QRectF& content, KXLineMarginScale scale, bool ignorePageStart) {
    const KXCoreTextLayouter layouter(text.substring({start, length}));
    const QRectF open(content.x(), content.y(), content.width(),
                      KXCoreTextLayoutFrame::kOpenHeight);
    if (const auto frame =
            KXCoreTextLayoutFrame::initWithFrame(open, layouter, {0, length}, scale)) {
        frame->setIgnorePageStartOffset(ignorePageStart);
        frame->setShouldClearTextBlocksFrame(true);
        const auto& lines = frame->lines();
        if (!lines.empty() && lines.front()->stringRange().end() > 0) {
            return start + std::min<qint64>(lines.front()->stringRange().end(), length);
        }
    }
    return text.length();
}

// Where the page that starts at `start` of `text` ends, laid out in `content` from at most
// `maxLength` characters; nothing when `cancelled` answers true once the frame is made.
std::optional<qint64> pageEndAt(const platform::AttributedString& text,
                                const std::shared_ptr<const platform::Typesetter>& typesetter,
                                qint64 start, qint64 maxLength, const QRectF& content,
                                KXLineMarginScale scale, const std::function<bool()>& cancelled) {
    const qint64 frameLength = std::clamp<qint64>(maxLength, 1, text.length() - start);
    // Inside a paragraph: not the first character after a line break (the chapter's
    // paragraphs are its text split after each "\n").
    const bool startsInParagraph = start > 0 && text.string().at(start - 1) != u'\n';
    platform::TextRange visible;
    if (const auto frame = KXCoreTextLayoutFrame::initWithFrame(content, typesetter,
                                                                {start, frameLength}, scale)) {
        frame->setIgnorePageStartOffset(startsInParagraph);
        frame->setShouldClearTextBlocksFrame(true);
        if (cancelled()) {
            return std::nullopt;
        }
        visible = frame->visibleStringRange();
    }
    if (visible.length > 0) {
        return start + visible.length;
    }
    platform::TextRange run;
    const platform::AttributeValue* attachment =
        text.attribute(platform::TextAttributeName::attachment, start, &run);
    if (attachment && attachment->attachment()) {
        // A picture larger than the page gets a page of its own.
        return std::max(run.end(), start + 1);
    }
    return forcedPageEnd(text, start, frameLength, content, scale, startsInParagraph);
}

// The first part holds the characters of two pages' frames: the first page's frame and what
// its last paragraph may need past it.
constexpr qint64 kFirstPagePartFrames = 2;

// Chapters of at least this many characters have their paragraphs shaped ahead when cores are
// free; from the larger length always, on one thread at least, where there is a second core. On
// one core a thread shaping ahead only takes turns with the layout, and its paragraphs cost
// more there (its own heap, the hand-over): a long chapter took a quarter longer.
constexpr qint64 kShapeAheadMinLength = 12000;
constexpr qint64 kShapeAheadAlwaysLength = 40000;
// Where the shaping ahead starts and stops, in characters past the start of the page being
// laid out. Mostly the paragraphs of the next pages or so are the layout's own to shape, as it
// would outpace the threads or wait longer for a short paragraph than shaping it takes. From
// kShapeAheadCloseThreads threads on, in text whose paragraphs are kShapeAheadCloseParagraph
// characters long on average, the threads keep ahead of the layout from its page on, and the
// layout waits for a paragraph one of them is shaping.
constexpr qint64 kShapeAheadLead = 4000;
constexpr int kShapeAheadCloseThreads = 4;
constexpr qint64 kShapeAheadCloseParagraph = 200;
constexpr qint64 kShapeAheadLength = 40000;
// The most threads shaping ahead of one chapter's layout: a long chapter's shaping takes
// several times its line breaking, so the layout keeps that many busy.
constexpr int kShapeAheadThreads = 6;

// Chapters of this much markup or more, up to the larger size, have their pages laid out from
// the converted parts on a thread of its own, one part for every kPagingAheadPartLength more
// characters (or a quarter more), when at least kPagingAheadFreeCores cores are free beside the
// chapters converting now. Its paragraphs are not shaped beside the conversion: a thread doing
// that saved little wall time and cost a book a sixth more processor time, each paragraph's
// shaping costing more there (the thread's own heap, the hand-over).
constexpr qint64 kPagingAheadMinSourceSize = 8 * 1024;
constexpr qint64 kPagingAheadMaxSourceSize = 192 * 1024;
constexpr qint64 kPagingAheadPartLength = 4096;
constexpr int kPagingAheadFreeCores = 2;

// Whether a chapter of `sourceSize` bytes of markup converting beside `otherChapters` others
// has its pages laid out from its parts as it converts.
bool pagesAheadOfConversion(qint64 sourceSize, int otherChapters) {
    if (sourceSize < kPagingAheadMinSourceSize || sourceSize > kPagingAheadMaxSourceSize) {
        return false;
    }
    return QThread::idealThreadCount() - 1 - std::max(otherChapters, 0) >= kPagingAheadFreeCores;
}

// How many threads shape ahead of a chapter of `length` characters laid out beside
// `otherChapters` others: the cores the others leave, up to six.
int shapingThreadsFor(qint64 length, int otherChapters) {
    if (length < kShapeAheadMinLength) {
        return 0;
    }
    const int free = QThread::idealThreadCount() - 1 - std::max(otherChapters, 0);
    const bool always = length >= kShapeAheadAlwaysLength && QThread::idealThreadCount() > 1;
    return std::clamp(free, always ? 1 : 0, kShapeAheadThreads);
}

// Shapes a long chapter's paragraphs on the shared pool's threads a little ahead of the page
// being laid out, so that the chapter's typesetter finds them shaped: shaping is most of the
// time of a page, and a long chapter would otherwise run on one core alone. Each worker takes
// the next paragraph not taken yet, and ends when none is left. The shaping is the same as the
// typesetter's own, so the pages are too.
class ShapingAhead {
public:
    ShapingAhead(const std::shared_ptr<const platform::Typesetter>& typesetter, qint64 from,
                 int threads, bool close)
        : state_(std::make_shared<State>()) {
        state_->reached = from;
        state_->next = from;
        state_->lead = close ? 0 : kShapeAheadLead;
        for (int i = 0; i < threads; ++i) {
            platform::DispatchQueue::helpers()->async(
                [state = state_, typesetter] { shape(*state, *typesetter); });
        }
    }
    ~ShapingAhead() {
        std::unique_lock lock(state_->mutex);
        state_->stop = true;
        state_->moved.notify_all();
        // A worker the pool has not started yet ends as it starts; only running ones are
        // waited for.
        state_->ended.wait(lock, [this] { return state_->running == 0; });
    }
    ShapingAhead(const ShapingAhead&) = delete;
    ShapingAhead& operator=(const ShapingAhead&) = delete;

    // The layout has reached `index`.
    void reached(qint64 index) {
        {
            const std::lock_guard lock(state_->mutex);
            state_->reached = index;
            if (state_->waiting == 0) {
                return;
            }
        }
        state_->moved.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable moved;
        std::condition_variable ended;
        qint64 reached = 0;
        // How far past `reached` the workers start.
        qint64 lead = 0;
        // Where the paragraph the next worker takes starts.
        qint64 next = 0;
        // Workers running now, and those of them waiting for the layout to move on.
        int running = 0;
        int waiting = 0;
        bool stop = false;
    };

    static void shape(State& state, const platform::Typesetter& typesetter) {
        const qint64 length = typesetter.string().length();
        std::unique_lock lock(state.mutex);
        ++state.running;
        for (;;) {
            ++state.waiting;
            state.moved.wait(
                lock, [&] { return state.stop || state.next < state.reached + kShapeAheadLength; });
            --state.waiting;
            state.next = std::max(state.next, state.reached + state.lead);
            if (state.stop || state.next >= length) {
                break;
            }
            const qint64 at = state.next;
            state.next = typesetter.paragraphEndAt(at);
            lock.unlock();
            typesetter.shapeParagraphAt(at);
            lock.lock();
        }
        if (--state.running == 0) {
            state.ended.notify_all();
        }
    }

    std::shared_ptr<State> state_;
};

// Lays out the pages of a chapter from the parts of its text converted so far while the rest
// converts. Nothing converted after a part changes it, so a page whose frame ends before the
// part's last paragraph (which may still grow) is the page of the whole text. The work runs on
// the shared pool's threads, which stay from one chapter to the next, and ends whenever it has
// caught up with the parts offered.
class PagingAhead {
public:
    PagingAhead(qint64 maxLength, const QRectF& content, KXLineMarginScale scale,
                qsizetype maxPieceLength)
        : state_(std::make_shared<State>(maxLength, content, scale, maxPieceLength)) {}
    ~PagingAhead() { finish(); }
    PagingAhead(const PagingAhead&) = delete;
    PagingAhead& operator=(const PagingAhead&) = delete;

    void offer(const platform::AttributedString& part) {
        auto shared = std::make_shared<const platform::AttributedString>(part);
        bool start = false;
        {
            const std::lock_guard lock(state_->mutex);
            state_->latest = std::move(shared);
            start = !state_->scheduled && !state_->stop;
            state_->scheduled = state_->scheduled || start;
        }
        if (start) {
            // It shapes where the run that offers the text shapes.
            platform::DispatchQueue::helpers()->async(
                [state = state_, background = platform::ShapingCache::BackgroundScope::active()] {
                    std::optional<platform::ShapingCache::BackgroundScope> scope;
                    if (background) {
                        scope.emplace();
                    }
                    run(*state);
                });
        }
    }

    // Stops and hands over the pages laid out so far, in order from the text's start.
    ChapterPagesInfo::PageRanges finish() {
        std::unique_lock lock(state_->mutex);
        state_->stop = true;
        // Work the pool has not started yet ends as it starts; only work under way is waited
        // for.
        state_->idle.wait(lock, [this] { return !state_->running; });
        // The copies of the text it laid out from go with the chapter's own text.
        state_->latest.reset();
        state_->done.reset();
        return std::move(state_->ranges);
    }

private:
    struct State {
        State(qint64 maxLength, const QRectF& content, KXLineMarginScale scale,
              qsizetype maxPieceLength)
            : maxLength(maxLength)
            , content(content)
            , scale(scale)
            , maxPieceLength(maxPieceLength) {}
        const qint64 maxLength;
        const QRectF content;
        const KXLineMarginScale scale;
        const qsizetype maxPieceLength;
        std::mutex mutex;
        std::condition_variable idle;
        std::shared_ptr<const platform::AttributedString> latest;
        std::shared_ptr<const platform::AttributedString> done;
        // Work handed to the pool and not ended, and whether it is running now.
        bool scheduled = false;
        bool running = false;
        std::atomic<bool> stop{false};
        // Written by the running work alone until finish() has seen it end.
        ChapterPagesInfo::PageRanges ranges;
    };

    static void run(State& state) {
        const auto stopping = [&state] { return state.stop.load(); };
        for (;;) {
            std::shared_ptr<const platform::AttributedString> part;
            {
                const std::lock_guard lock(state.mutex);
                if (state.stop || state.latest == state.done) {
                    state.scheduled = false;
                    state.running = false;
                    state.idle.notify_all();
                    return;
                }
                state.running = true;
                part = state.latest;
            }
            state.done = part;
            const QString& string = part->string();
            const qint64 lastParagraph = string.lastIndexOf(u'\n', string.size() - 2) + 1;
            const auto typesetter =
                std::make_shared<const platform::Typesetter>(*part, state.maxPieceLength);
            qint64 m = state.ranges.empty() ? 0 : state.ranges.back().end();
            while (m + state.maxLength <= lastParagraph && !stopping()) {
                const std::optional<qint64> pageEnd = pageEndAt(
                    *part, typesetter, m, state.maxLength, state.content, state.scale, stopping);
                if (!pageEnd || *pageEnd > lastParagraph || *pageEnd <= m) {
                    break;
                }
                state.ranges.push_back({m, *pageEnd - m});
                m = *pageEnd;
            }
        }
    }

    std::shared_ptr<State> state_;
};

} // namespace

ChapterPagesInfoCalculation::ChapterPagesInfoCalculation(
    std::weak_ptr<ChapterPagesInfoCalculationDelegate> delegate,
    const std::shared_ptr<ChapterPagesInfo>& pagesInfo)
    : pagesInfo_(pagesInfo ? pagesInfo->copy() : nullptr)
    , delegate_(std::move(delegate)) {}

std::shared_ptr<ChapterPagesInfoCalculation> ChapterPagesInfoCalculation::initWithDelegate(
    std::weak_ptr<ChapterPagesInfoCalculationDelegate> delegate,
    const std::shared_ptr<ChapterPagesInfo>& pagesInfo) {
    return std::make_shared<ChapterPagesInfoCalculation>(std::move(delegate), pagesInfo);
}

quint64 ChapterPagesInfoCalculation::maxLoadLengthWithFrame(const QSizeF& contentSize) {
    return maxLoadLengthWithFrame(contentSize, ReaderLayoutProvider::current()->textScale());
}

quint64 ChapterPagesInfoCalculation::maxLoadLengthWithFrame(const QSizeF& contentSize,
                                                            double textScale) {
    // About two narrow characters per em across and one line per em down, at ten points an em.
    const double s = textScale * 10;
    const float columns = std::ceil(float(contentSize.width() / s * 2));
    const float rows = std::ceil(float(contentSize.height() / s));
    const float product = columns * rows;
    return product > 0 ? quint64(product) : 0;
}

QString ChapterPagesInfoCalculation::description() const {
    const std::shared_ptr<Chapter> chapter = pagesInfo_ ? pagesInfo_->belongedChapter() : nullptr;
    return QStringLiteral("%1,chapter is %2, %3 , fittingPageCount %4")
        .arg(QStringLiteral("<ChapterPagesInfoCalculation: 0x%1>").arg(quintptr(this), 0, 16),
             QString::number(chapter ? chapter->chapterIndex() : 0),
             chapter ? chapter->title() : QStringLiteral("(null)"),
             QString::number(fittingPageCount()));
}

void ChapterPagesInfoCalculation::main() {
    const std::shared_ptr<ChapterPagesInfo> pages = pagesInfo_;
    if (isCancelled() || !pages || !pages->belongedChapter()) {
        return;
    }
    const auto self = std::static_pointer_cast<ChapterPagesInfoCalculation>(shared_from_this());
    const std::shared_ptr<const ReaderLayoutProvider> hub = ReaderLayoutProvider::current();
    std::optional<platform::ShapingCache::BackgroundScope> background;
    if (!keepsShapedText()) {
        background.emplace();
    }

    if (pages->hasCompletedPageBreak()) {
        if (const std::shared_ptr<Chapter> chapter = pages->belongedChapter()) {
            chapter->savePagesInfo(pages);
        }
        if (const auto delegate = this->delegate()) {
            delegate->onSerialCalculationFinished(self);
            delegate->onLoadOperationFinished(self);
        }
        return;
    }

    ChapterPagesInfo::PageRanges ranges = pages->pagesRanges();
    // Room for the chapter's text and shaping beside the chapters converting now.
    ChapterConversionBudget::Reservation room;
    ChapterConversionBudget* budget = nullptr;
    if (const auto owner = this->delegate()) {
        if ((budget = owner->conversionBudget())) {
            const std::shared_ptr<Chapter> chapter = pages->belongedChapter();
            room = budget->reserve(chapter ? chapter->sourceSize() : 0);
        }
    }
    const auto delegate = this->delegate();
    if (!delegate) {
        return;
    }
    const platform::EdgeInsets insets = hub->pageInsets();
    const QRectF page = delegate->pageRect();
    const QRectF content(page.x() + insets.left, page.y() + insets.top,
                         page.width() - (insets.left + insets.right),
                         page.height() - (insets.top + insets.bottom));
    const KXLineMarginScale scale{hub->lineHeightScale(), hub->paraMarginScale()};
    const qint64 maxLength = qint64(maxLoadLengthWithFrame(content.size()));
    const qsizetype maxPieceLength = delegate->maxShapedPieceLength();
    const auto cancelled = [this, &pages] { return isCancelled() || !pages->belongedChapter(); };

    qint64 m = pages->uncalculatedOffset();
    // A reader waiting for a long chapter's first page gets it from the first part of the
    // text: the page ends where the whole text's first page ends, since nothing converted
    // after the part changes it.
    ChapterPagesInfo::PartCallback firstPageEarly;
    if (const std::shared_ptr<Chapter> chapter = pages->belongedChapter();
        chapter && m == 0 && fittingPageCount() > 0 && minOffset() == 0 &&
        chapter->sourceSize() >= kFirstPageEarlySourceSize) {
        firstPageEarly = [&](const platform::AttributedString& part) {
            if (cancelled()) {
                return false;
            }
            const auto shared = std::make_shared<const platform::AttributedString>(part);
            const auto partTypesetter =
                std::make_shared<const platform::Typesetter>(*shared, maxPieceLength);
            const std::optional<qint64> pageEnd =
                pageEndAt(*shared, partTypesetter, 0, maxLength, content, scale, cancelled);
            if (!pageEnd) {
                return false;
            }
            delegate->onFirstPageReady(self, shared, {0, *pageEnd});
            return !cancelled();
        };
    }
    // Declared before the text, so that its thread ends before the text goes.
    std::optional<PagingAhead> paging;
    ChapterPagesInfo::PartCallback parts = firstPageEarly;
    qint64 partLength = maxLength * kFirstPagePartFrames;
    qint64 partRepeatLength = 0;
    if (const std::shared_ptr<Chapter> chapter = pages->belongedChapter();
        chapter && !firstPageEarly && m == 0 && ranges.empty() && fittingPageCount() == 0 &&
        !pages->heldAttriStr() &&
        pagesAheadOfConversion(chapter->sourceSize(),
                               budget ? budget->chaptersInFlight() - 1 : 0)) {
        paging.emplace(maxLength, content, scale, maxPieceLength);
        parts = [&paging](const platform::AttributedString& part) {
            paging->offer(part);
            return true;
        };
        partLength = kPagingAheadPartLength;
        partRepeatLength = kPagingAheadPartLength;
    }
    ChapterPagesInfo::TextRef text = pages->attriStr(parts, partLength, partRepeatLength);
    if (!text) {
        return;
    }
    if (const std::shared_ptr<Chapter> chapter = pages->belongedChapter();
        chapter && chapter->hasLoadPagesInfoInMemory(pages->type())) {
        // The chapter's own pagination in memory takes the text, so it is built once for both.
        // One not in memory is not read from the database for it: the chapter keeps a copy of
        // this pagination, text and all, when the run ends.
        chapter->chapterPagesInfoWithType(pages->type())->setAttriStr(text);
    }
    const qint64 length = text->length();
    if (paging) {
        // The pages laid out from the parts are the first pages of the whole.
        if (ChapterPagesInfo::PageRanges early = paging->finish(); !early.empty()) {
            m = early.back().end();
            ranges = std::move(early);
        }
        paging.reset();
    }

    // One typesetter for the whole chapter: pages are ranges of it, so every paragraph is shaped
    // once however many pages it crosses, and the shaping of text already paged is let go.
    auto typesetter = std::make_shared<const platform::Typesetter>(*text, maxPieceLength);
    std::optional<ShapingAhead> ahead;
    if (fittingPageCount() == 0) {
        const int others = budget ? budget->chaptersInFlight() - 1 : 0;
        if (const int threads = shapingThreadsFor(length - m, others); threads > 0) {
            const QString& string = text->string();
            const qint64 paragraphs = std::count(string.cbegin() + m, string.cend(), u'\n') + 1;
            const bool close = threads >= kShapeAheadCloseThreads &&
                               (length - m) / paragraphs >= kShapeAheadCloseParagraph;
            ahead.emplace(typesetter, m, threads, close);
        }
    }
    qint64 end = m;
    if (m < length) {
        quint64 counted = 0;
        for (;;) {
            const std::shared_ptr<Chapter> chapter = pages->belongedChapter();
            if (pages->type() != hub->readStyle() || !chapter || isCancelled()) {
                return;
            }
            if (m == length) {
                end = m;
                break;
            }
            typesetter->releaseParagraphsBefore(m);
            if (ahead) {
                ahead->reached(m);
            }
            const std::optional<qint64> pageEnd =
                pageEndAt(*text, typesetter, m, maxLength, content, scale, cancelled);
            if (!pageEnd) {
                return;
            }
            const qint64 pageStart = m;
            const qint64 next = *pageEnd;
            ranges.push_back({m, next - m});

            if (fittingPageCount() > 0) {
                if (quint64(pageStart) >= minOffset()) {
                    ++counted;
                }
                if (counted >= fittingPageCount()) {
                    end = next;
                    break;
                }
            }
            if (next < length) {
                m = next;
            } else {
                end = next;
                break;
            }
        }
    }

    pages->setPageRanges(ranges);
    if (pages->type() != hub->readStyle() || isCancelled()) {
        return;
    }
    const std::shared_ptr<Chapter> chapter = pages->belongedChapter();
    if (!chapter) {
        return;
    }
    if (end < length) {
        chapter->setPagesInfoIntoMemory(pages);
    } else {
        chapter->savePagesInfo(pages);
        delegate->onSerialCalculationFinished(self);
    }
    delegate->onLoadOperationFinished(self);
    platform::NotificationCenter::defaultCenter().postOnMainQueue(
        kDidFinishCalculationOperationNotification, {},
        QVariantMap{{kPagesInfoReadTypeKey, pages->type()}});
    // The text, its runs, lines and shaping are let go here, on the thread that made them:
    // freed on another thread, their memory goes back to the heap through that thread's
    // caches and under the locks this thread allocates under, so that every chapter after
    // takes fresh memory, and the freeing costs more processor time than it saves this
    // thread.
}
