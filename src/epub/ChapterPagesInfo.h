#pragma once
// One chapter's pagination in one reading style: the chapter's styled text (built on first
// request), the character range of every page, the anchor table and the chapter's first page
// number in the book. Pagination runs work on copies and hand the longer range list back.

#include "platform/text/AttributedString.h"
#include "platform/text/TextRange.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Chapter;

class ChapterPagesInfo {
public:
    using PageRanges = std::vector<platform::TextRange>;
    using TextRef = std::shared_ptr<const platform::AttributedString>;
    // Receives the first part of the styled text while the rest converts; false stops it.
    using PartCallback = std::function<bool(const platform::AttributedString&)>;

    // Not found, as the chapter's index queries answer it.
    static constexpr qint64 kNotFound = platform::TextRange::kNotFound;

    // `init`: no ranges (pageCount -1), no page offset (-1), type 0.
    ChapterPagesInfo();
    // `initWithType:`.
    explicit ChapterPagesInfo(qint64 type);
    static std::shared_ptr<ChapterPagesInfo> initWithType(qint64 type);
    ChapterPagesInfo(const ChapterPagesInfo&) = delete;
    ChapterPagesInfo& operator=(const ChapterPagesInfo&) = delete;

    // `copyWithZone:`: same type, chapter, page offset and styled text object (shared), a copy
    // of the ranges; neither the anchor table nor the building flag.
    std::shared_ptr<ChapterPagesInfo> copy() const;

    bool isGeneratingStrings() const { return generatingStrings_.load(); }
    // -1 while there are no ranges.
    int pageCount() const;
    qint64 type() const { return type_; }

    PageRanges pagesRanges() const;
    // Nothing makes pageCount -1; an empty list makes it 0.
    void setPageRanges(std::optional<PageRanges> ranges);

    // Nothing until generate_anchorPositionsDict() or the cache reader fills it.
    std::optional<QVariantMap> anchorPositionsDict() const;
    void setAnchorPositionsDict(const QVariantMap& anchors);
    // Fills the table once from the builder's anchor attribute at index 0 of the styled text
    // (an empty table when there is none).
    void generate_anchorPositionsDict();

    // The styled text, built on first request from the chapter's markup with the reader
    // settings current at that moment; the error text when the chapter or its markup is
    // missing or converts to nothing. Never null.
    TextRef attriStr();
    // The same, and when the text is built now, `part` is called once with its first part of at
    // least `partLength` characters that the rest does not change (not at all when the chapter
    // is shorter or has no such place). Null when `part` stopped the building; nothing is held
    // then. With `partRepeatLength` positive, `part` is called again each time the text has grown
    // by that many more characters (or a quarter more, when that is more).
    TextRef attriStr(const PartCallback& part, qint64 partLength, qint64 partRepeatLength = 0);
    // The text held now, without building one; null when none was built or handed over.
    TextRef heldAttriStr() const;
    void setAttriStr(TextRef text);
    // The styled error text a chapter that cannot be shown is paginated with.
    static platform::AttributedString attriStrForErr();

    std::shared_ptr<Chapter> belongedChapter() const;
    void setBelongedChapter(const std::shared_ptr<Chapter>& chapter);

    qint64 pageOffsetInBook() const { return pageOffsetInBook_.load(); }
    void resetPageOffsetInBook(qint64 pageOffset) { pageOffsetInBook_.store(pageOffset); }

    // True when the last range ends at the end of the styled text (building it when needed).
    bool hasCompletedPageBreak();
    // 0 without ranges, kNotFound when complete, else the end of the last range.
    qint64 uncalculatedOffset();

private:
    TextRef buildAttriStr(const PartCallback& part, qint64 partLength, qint64 partRepeatLength);

    const qint64 type_;
    std::atomic<bool> generatingStrings_{false};
    std::atomic<qint64> pageOffsetInBook_{-1};

    // Guards the ranges, the anchor table, the chapter link and the held text pointer.
    mutable std::mutex fieldsMutex_;
    std::optional<PageRanges> pagesRanges_;
    std::optional<QVariantMap> anchorPositionsDict_;
    std::weak_ptr<Chapter> belongedChapter_;
    TextRef attriStr_;

    // Held while the styled text is built, so two threads never build it at once.
    std::mutex buildMutex_;
};
