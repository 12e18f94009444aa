#pragma once
// Sets an attributed string into lines: suggests where a line of a given width should break
// (at word or CJK opportunities, else at grapheme clusters) and makes lines for ranges.
// Paragraphs are shaped on first need through the process's ShapingCache, so the same text
// is shaped once for all widths. A paragraph longer than a piece is shaped in pieces (cut
// after a line separator, else after white space), so that a paragraph of millions of
// characters takes the memory of one piece at a time; lines run on across such a cut as they
// would through the paragraph shaped whole. Safe to use from several threads.

#include "platform/text/AttributedString.h"
#include "platform/text/ShapedParagraph.h"
#include "platform/text/TextLine.h"
#include "platform/text/TextRange.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

class Typesetter {
public:
    // The most code units shaped as one piece of a longer paragraph.
    static constexpr qsizetype kDefaultMaxPieceLength = 32 * 1024;

    explicit Typesetter(AttributedString string, qsizetype maxPieceLength = kDefaultMaxPieceLength);
    ~Typesetter();
    Typesetter(const Typesetter&) = delete;
    Typesetter& operator=(const Typesetter&) = delete;

    const AttributedString& string() const { return string_; }

    // The number of characters from `start` that make a line no wider than `width`: up to
    // the last line-break opportunity whose text, without trailing white space (plus a
    // hyphen when it ends after a soft hyphen), fits; a line never runs past a newline or
    // other hard break and takes the break character itself. When no opportunity fits, the
    // cluster break below. `offset` is the pen position the line starts at (for tab stops).
    // 0 when `start` is outside the string.
    // A non-negative `end` (past `start`) takes the text to end there, as a string cut at
    // `end` would: the line stops there at the latest, and may end there as at a paragraph
    // end, so one typesetter serves every page of a chapter.
    qsizetype suggestLineBreak(qsizetype start, double width, double offset = 0,
                               qsizetype end = -1) const;
    // The most whole grapheme clusters from `start` that fit in `width` (white space counts),
    // at least one, never past a hard break (nor `end`, as above); 0 when `start` is outside
    // the string.
    qsizetype suggestClusterBreak(qsizetype start, double width, double offset = 0,
                                  qsizetype end = -1) const;

    // Forgets the shaping of the paragraphs that end at or before `index`: a caller that only
    // moves forward through a long string keeps its memory to the paragraphs ahead.
    void releaseParagraphsBefore(qsizetype index) const;
    // Shapes the paragraph holding `index` unless it is shaped or released, without holding
    // the typesetter while it shapes, so that another thread can prepare the paragraphs a
    // caller moving forward will ask for next. Returns where the paragraph ends (the string's
    // length when `index` is outside it).
    qsizetype shapeParagraphAt(qsizetype index) const;
    // Where the paragraph holding `index` ends, without shaping it (the string's length when
    // `index` is outside it).
    qsizetype paragraphEndAt(qsizetype index) const;

    // What a typesetter of `string` asks the shaping cache for to shape the paragraph `paragraph`
    // (from a paragraph's start up to and with its separator): so that another thread can shape
    // a paragraph into the cache before a typesetter of the same text needs it.
    static ShapingInput paragraphShapingInput(const AttributedString& string, TextRange paragraph);
    // Where the paragraph of `text` that starts at `start` ends: after its separator (a newline,
    // a carriage return with the newline after it, or a paragraph separator), else at the end.
    static qsizetype paragraphEndIn(const QString& text, qsizetype start);

    // The number of stretches shaped apart: paragraphs, and the pieces of long ones.
    qsizetype pieceCount() const { return qsizetype(paragraphs_.size()); }

    // The line for a range (a length of 0 runs to the end of the string), clipped to the
    // string; null when nothing of the range lies in the string.
    std::shared_ptr<const TextLine> createLine(TextRange range, double offset = 0) const;

private:
    struct Paragraph {
        qsizetype start = 0;
        qsizetype end = 0;
        std::shared_ptr<const ShapedParagraph> shaped;
        std::shared_ptr<const ParagraphStyle> style;
        // A thread is shaping it now.
        bool shaping = false;
        // A piece of a longer paragraph cut with no break of its own: the next piece goes on
        // with the same line.
        bool continues = false;
    };
    // The line break or cluster break within one paragraph or piece; `opportunity` tells
    // whether it ends at a break opportunity that fits (else it is a forced break).
    struct Fit {
        qsizetype length = 0;
        bool opportunity = false;
    };
    Fit lineBreakIn(const Paragraph& paragraph, qsizetype start, double width, double offset,
                    qsizetype end) const;
    Fit clusterBreakIn(const Paragraph& paragraph, qsizetype start, double width, double offset,
                       qsizetype end) const;
    // The break from `start` that `inPiece` finds, run on across the cuts of long paragraphs.
    using PieceBreak = Fit (Typesetter::*)(const Paragraph&, qsizetype, double, double,
                                           qsizetype) const;
    qsizetype breakAcrossPieces(qsizetype start, double width, double offset, qsizetype end,
                                bool trailingSpaceCounts, PieceBreak inPiece) const;
    // Where the text from `start` runs on past its piece: the width the rest of the piece takes
    // when the piece continues into the next, and that rest fits in `width` and before `end`.
    std::optional<double> restOfPieceFitting(const Paragraph& paragraph, qsizetype start,
                                             double width, double offset, qsizetype end,
                                             bool trailingSpaceCounts) const;
    // Where a paragraph of `text` from `from` to `to` is cut into its next piece, and whether
    // the cut falls after a line separator (a break of its own).
    static std::pair<qsizetype, bool> pieceCut(const QString& text, qsizetype from, qsizetype to,
                                               qsizetype maxPieceLength);

    qsizetype paragraphIndexAt(qsizetype index) const;
    // The paragraph with its shaping done.
    const Paragraph& paragraph(qsizetype index) const;
    // Shapes the paragraph unless it is shaped (or, unless `evenReleased`, released).
    void shape(size_t at, bool evenReleased) const;
    ShapingInput shapingInput(const Paragraph& paragraph) const;
    double measure(const Paragraph& paragraph, qint32 start, qint32 end, double offset) const;
    // The first mandatory break after `from` (paragraph index), no later than `end` (string
    // index, negative for none).
    static qint32 limitOf(const Paragraph& paragraph, qint32 from, qsizetype end);

    AttributedString string_;
    std::vector<qsizetype> starts_;
    mutable std::mutex mutex_;
    // Signalled when a paragraph's shaping ends.
    mutable std::condition_variable shapingEnded_;
    mutable std::vector<Paragraph> paragraphs_;
    // Paragraphs before this one have been released.
    mutable size_t released_ = 0;
};

} // namespace platform
