/*
 * Lays out, measures and draws text with optional format ranges, line limits, truncation and
 * shrinking to fit. The label's settings are gathered into a Source, layOut() turns that into
 * positioned lines, and both the size queries and the drawing read the result. layoutFor() caches
 * the layout of one size and sizeThatFits() caches its last answer; a change that affects layout
 * has to go through invalidate(), which drops both. Colour-only ranges are kept out of shaping and
 * painted over the finished glyphs. Drawing goes through a stored picture first and falls back to
 * painting the lines directly.
 */
#include "platform/views/Label.h"

#include "platform/views/OpacityLayer.h"
#include "platform/views/TextPicture.h"

#include <QtCore/QDataStream>
#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

constexpr const char* kSystemFontFamily = "Noto Sans CJK SC";
constexpr qreal kDefaultFontSize = 17;
// Stands for "no limit" where Qt wants a finite line width.
constexpr qreal kUnlimitedWidth = 1e7;
// Disabled text: the platform's grey.
const QColor kDisabledTextColor(142, 142, 147);
const QChar kEllipsis(0x2026);

bool truncates(LineBreakMode mode) {
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail ||
           mode == LineBreakMode::TruncateMiddle;
}

Qt::Alignment qtAlignment(TextAlignment alignment) {
    switch (alignment) {
    case TextAlignment::Center:
        return Qt::AlignHCenter;
    case TextAlignment::Right:
        return Qt::AlignRight;
    case TextAlignment::Justified:
        return Qt::AlignJustify;
    case TextAlignment::Left:
        return Qt::AlignLeft;
    case TextAlignment::Natural:
        break;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

// Line feeds become the separators Qt's layout breaks lines at (same length, so the format
// ranges stay valid).
QString layoutText(const QString& text) {
    // For example "a\r\nb" keeps its four characters: a, a zero-width space, a line separator, b.
    // It therefore breaks once, and positions in the result match those in the source.
    QString out = text;
    for (QChar& c : out) {
        if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator) {
            c = QChar::LineSeparator;
        } else if (c == QLatin1Char('\r')) {
            c = QChar(0x200B); // a CR before a LF must not break twice
        }
    }
    return out;
}

// A run of text with its formats, the unit elision cuts and joins.
struct Piece {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

// Ranges are cut to [from, to) and moved to the new origin; those outside drop out. A range at 2
// of length 5, sliced from 4 to 10, covers 4 to 7 and becomes start 0, length 3.
Piece slice(const Piece& source, int from, int to) {
    Piece piece;
    piece.text = source.text.mid(from, to - from);
    for (const QTextLayout::FormatRange& range : source.formats) {
        const int start = std::max(range.start, from);
        const int end = std::min(range.start + range.length, to);
        if (end > start) {
            piece.formats.append({start - from, end - start, range.format});
        }
    }
    return piece;
}

void append(Piece& piece, const Piece& tail) {
    // Taken before the text grows, because the tail's ranges count from where the tail begins.
    const int offset = static_cast<int>(piece.text.size());
    piece.text += tail.text;
    for (const QTextLayout::FormatRange& range : tail.formats) {
        piece.formats.append({range.start + offset, range.length, range.format});
    }
}

// Overlapping ranges are merged in list order, so where two set the same property the later one
// wins.
QTextCharFormat formatAt(const Piece& piece, int position) {
    QTextCharFormat format;
    for (const QTextLayout::FormatRange& range : piece.formats) {
        if (position >= range.start && position < range.start + range.length) {
            format.merge(range.format);
        }
    }
    return format;
}

// The ellipsis takes the look of the character at `position`. A position outside the text, as with
// an empty source, gives an unformatted one.
Piece ellipsisLike(const Piece& source, int position) {
    Piece piece;
    piece.text = QString(kEllipsis);
    if (position >= 0 && position < source.text.size()) {
        const QTextCharFormat format = formatAt(source, position);
        if (!format.properties().isEmpty()) {
            piece.formats.append({0, 1, format});
        }
    }
    return piece;
}

// The result starts at 0 and ends at the text's size, so n clusters give n + 1 entries and empty
// text gives just {0}. Cutting only at these positions keeps an accent or a joined emoji whole.
std::vector<int> graphemeBoundaries(const QString& text) {
    std::vector<int> boundaries{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() >= 0) {
        boundaries.push_back(static_cast<int>(finder.position()));
    }
    if (boundaries.back() != text.size()) {
        boundaries.push_back(static_cast<int>(text.size()));
    }
    return boundaries;
}

// Curly quotes and apostrophes, which the CJK system face draws full-width.
bool isCurlyQuote(QChar c) {
    return c.unicode() >= 0x2018 && c.unicode() <= 0x201F;
}

bool isEastAsianLetter(QChar::Script script) {
    return script == QChar::Script_Han || script == QChar::Script_Hiragana ||
           script == QChar::Script_Katakana || script == QChar::Script_Hangul ||
           script == QChar::Script_Bopomofo;
}

// Whether the quote at `index` stands in Latin text: the nearest letter before it (or, at the
// start, after it) is not an East Asian one, as the book's layout joins punctuation to the
// script around it.
bool quoteInLatinContext(const QString& text, qsizetype index) {
    // The text before the quote decides first. In 他说“hi” the opening quote follows 说 and keeps the
    // East Asian face, while the closing one follows i and counts as Latin. Text without letters
    // gives false.
    for (qsizetype i = index - 1; i >= 0; --i) {
        if (text.at(i).isLetter()) {
            return !isEastAsianLetter(text.at(i).script());
        }
    }
    for (qsizetype i = index + 1; i < text.size(); ++i) {
        if (text.at(i).isLetter()) {
            return !isEastAsianLetter(text.at(i).script());
        }
    }
    return false;
}

// The face of Latin text, as the book's layout takes it; empty when none is installed.
const QStringList& latinFamilies() {
    // Looked up once, on the first call, so a font installed later is not noticed. The order is
    // the order of preference.
    static const QStringList families = [] {
        QStringList found;
        for (const char* family : {"Noto Sans", "DejaVu Sans", "Liberation Sans"}) {
            if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
                found << QString::fromLatin1(family);
            }
        }
        return found;
    }();
    return families;
}

// Formats that give the curly quotes of Latin text the Latin face (they keep the size and
// every other property of their text).
QList<QTextLayout::FormatRange> latinQuoteFormats(const QString& text) {
    QList<QTextLayout::FormatRange> formats;
    if (latinFamilies().isEmpty()) {
        return formats;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isCurlyQuote(text.at(i)) || !quoteInLatinContext(text, i)) {
            continue;
        }
        // Neighbouring quotes extend the last range instead of starting another, since each range
        // is shaped apart.
        if (!formats.isEmpty() && formats.back().start + formats.back().length == i) {
            ++formats.back().length;
            continue;
        }
        QTextCharFormat format;
        format.setFontFamilies(latinFamilies());
        formats.append({int(i), 1, format});
    }
    return formats;
}

// A format that changes only the colour of its text. Qt shapes each format range apart, which
// breaks Arabic joining and Devanagari clusters at its edges: such ranges are drawn over the
// text shaped whole instead (see colourRanges).
bool changesOnlyColour(const QTextCharFormat& format) {
    // An empty format must be ruled out first: all_of over no properties is true, and the format
    // would pass for a change of colour.
    const QMap<int, QVariant> properties = format.properties();
    return !properties.isEmpty() &&
           std::all_of(properties.keyBegin(), properties.keyEnd(),
                       [](int key) { return key == QTextFormat::ForegroundBrush; });
}

// The ranges of the piece whose text takes another colour, widened to whole grapheme clusters.
QList<QTextLayout::FormatRange> colourRanges(const Piece& piece) {
    QList<QTextLayout::FormatRange> ranges;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, piece.text);
    for (const QTextLayout::FormatRange& range : piece.formats) {
        if (!changesOnlyColour(range.format) || range.length <= 0) {
            continue;
        }
        // Ranges come from the caller unchecked, so they are clamped to the text before the
        // boundary finder sees them.
        int start = std::clamp(range.start, 0, int(piece.text.size()));
        int end = std::clamp(range.start + range.length, 0, int(piece.text.size()));
        // With "e" followed by a combining accent, a range on the accent alone (start 1, length 1)
        // moves back to start 0 and becomes length 2, so letter and accent change colour together.
        clusters.setPosition(start);
        if (!clusters.isAtBoundary()) {
            start = std::max(int(clusters.toPreviousBoundary()), 0);
        }
        clusters.setPosition(end);
        if (!clusters.isAtBoundary()) {
            const qsizetype next = clusters.toNextBoundary();
            end = next < 0 ? int(piece.text.size()) : int(next);
        }
        if (start < end) {
            ranges.append({start, end - start, range.format});
        }
    }
    return ranges;
}

// Returns a layout that has no lines yet; the caller runs beginLayout(), createLine() and
// endLayout(). Colour-only ranges are left out here and have to be fetched with colourRanges() if
// they are to be drawn.
std::unique_ptr<QTextLayout> makeLayout(const Piece& piece, const QFont& font,
                                        Qt::Alignment alignment, QTextOption::WrapMode wrap) {
    auto layout = std::make_unique<QTextLayout>(piece.text, font);
    QList<QTextLayout::FormatRange> shaping;
    for (const QTextLayout::FormatRange& range : piece.formats) {
        if (!changesOnlyColour(range.format)) {
            shaping.append(range);
        }
    }
    layout->setFormats(shaping + latinQuoteFormats(piece.text));
    QTextOption option(alignment);
    option.setWrapMode(wrap);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    // Keeps the shaped glyphs after layout, so that measuring and drawing the same layout again
    // need not shape the text anew.
    layout->setCacheEnabled(true);
    return layout;
}

// Measures only the first line. elide() passes text up to the next line separator, so that line is
// the whole piece.
qreal singleLineWidth(const Piece& piece, const QFont& font) {
    auto layout = makeLayout(piece, font, Qt::AlignLeft, QTextOption::NoWrap);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    qreal width = 0;
    if (line.isValid()) {
        line.setLineWidth(kUnlimitedWidth);
        width = line.naturalTextWidth();
    }
    layout->endLayout();
    return width;
}

// The part of `rest` that fits `width` with an ellipsis where `mode` puts it; `force` shows the
// ellipsis even when all of `rest` fits (text follows that is not shown).
Piece elide(const Piece& rest, const QFont& font, qreal width, LineBreakMode mode, bool force) {
    if (!force && singleLineWidth(rest, font) <= width) {
        return rest;
    }
    const std::vector<int> bounds = graphemeBoundaries(rest.text);
    const int clusters = static_cast<int>(bounds.size()) - 1;
    // Builds the text with `keep` clusters left. In the middle mode with 10 clusters and keep = 5,
    // the head takes (5 + 1) / 2 = 3 and the tail 5 / 2 = 2, so clusters 3 to 7 give way to the
    // ellipsis and the odd one goes to the head.
    const auto candidate = [&](int keep) {
        Piece piece;
        if (mode == LineBreakMode::TruncateHead) {
            const int from = bounds[clusters - keep];
            piece = ellipsisLike(rest, from);
            append(piece, slice(rest, from, rest.text.size()));
        } else if (mode == LineBreakMode::TruncateMiddle) {
            const int head = bounds[(keep + 1) / 2];
            const int tail = bounds[clusters - keep / 2];
            piece = slice(rest, 0, head);
            append(piece, ellipsisLike(rest, std::max(0, head - 1)));
            append(piece, slice(rest, tail, rest.text.size()));
        } else {
            int end = bounds[keep];
            // Spaces before the ellipsis are dropped: a cut after "one " reads "one…" with no gap.
            while (end > 0 && rest.text.at(end - 1).isSpace()) {
                --end;
            }
            piece = slice(rest, 0, end);
            append(piece, ellipsisLike(rest, std::max(0, end - 1)));
        }
        return piece;
    };
    int low = 0;
    // Unforced, the whole text is already known to be too wide, so at least one cluster has to go.
    // Forced, all of them may stay in front of the ellipsis.
    int high = force ? clusters : clusters - 1;
    // A width too small even for the bare ellipsis still gets the ellipsis, so the line does not
    // come out empty.
    if (singleLineWidth(candidate(0), font) > width) {
        return candidate(0);
    }
    // Binary search for the largest `keep` that fits; candidate(low) is known to fit throughout.
    // It relies on the width not shrinking as more clusters are kept.
    while (low < high) {
        // Rounds up so the range shrinks each time. With low = 3 and high = 4, rounding down would
        // give 3 again, and a fit would loop for ever.
        const int mid = (low + high + 1) / 2;
        if (singleLineWidth(candidate(mid), font) <= width) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return candidate(low);
}

// What layOut() needs from a label, detached from it so that trial layouts can reuse one copy.
struct Source {
    Piece piece;
    QFont font;
    Qt::Alignment alignment;
    qreal lineSpacing = 0;
    qreal minimumLineHeight = 0;
};

} // namespace

// ---- Fonts ----

QFont fontWithSize(const QFont& font, qreal size) {
    QFont sized = font;
    // Pixel sizes are exact in points on every device; the scene's scale turns them into pixels.
    sized.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    return sized;
}

qreal fontSize(const QFont& font) {
    // A font set in points reports a pixel size of -1. Its points are then converted at 96 to the
    // inch, so 12 pt counts as 16.
    if (font.pixelSize() > 0) {
        return font.pixelSize();
    }
    return font.pointSizeF() * 96.0 / 72.0;
}

QFont systemFont(qreal size, QFont::Weight weight) {
    QFont font(QString::fromLatin1(kSystemFontFamily));
    font.setWeight(weight);
    // Unhinted outlines measure the same at every scale, so layouts hold when drawn at 2x or 3x.
    font.setHintingPreference(QFont::PreferNoHinting);
    return fontWithSize(font, size);
}

QFont boldSystemFont(qreal size) {
    return systemFont(size, QFont::Bold);
}

qreal fontLineHeight(const QFont& font) {
    // Measured as labels lay lines out, so a one-line label is exactly this tall.
    QTextLayout layout(QStringLiteral("A"), font);
    QTextOption option;
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // layOut() includes the leading in its lines too; without it here the two heights would differ
    // for a font that has leading.
    line.setLeadingIncluded(true);
    layout.endLayout();
    return line.height();
}

// ---- StyledText ----

StyledText& StyledText::addFormat(int start, int length, const QTextCharFormat& format) {
    // The range is stored as given, with no check against the text. Returning the object lets
    // calls be chained.
    formats.append({start, length, format});
    return *this;
}

// Formats are compared in order, so the same ranges added in another order make unequal texts. The
// sizes are compared before the loop, which keeps the index valid for both lists.
bool operator==(const StyledText& a, const StyledText& b) {
    if (a.text != b.text || a.lineSpacing != b.lineSpacing ||
        a.minimumLineHeight != b.minimumLineHeight || a.alignment != b.alignment ||
        a.formats.size() != b.formats.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.formats.size(); ++i) {
        const auto& x = a.formats[i];
        const auto& y = b.formats[i];
        if (x.start != y.start || x.length != y.length || x.format != y.format) {
            return false;
        }
    }
    return true;
}

// ---- Layout ----

namespace detail {

// The text as laid out for one size: the lines shown, in order, and the block they make.
struct LabelLayout {
    // The size this layout was asked for, by which layoutFor() decides whether it can be used
    // again.
    QSizeF forSize;
    qreal scale = 1;
    // The first entry holds the whole text; a second, if present, holds the truncated last line.
    // Lines and colours refer to these by raw pointer, and the unique_ptrs keep the addresses
    // stable while the vector grows.
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    // The recoloured ranges of each layout, drawn over its text.
    std::unordered_map<const QTextLayout*, QList<QTextLayout::FormatRange>> colours;
    // One shown line: a layout owned by `layouts` and the line's index in it. It is valid only as
    // long as that vector keeps the layout.
    struct Line {
        QTextLayout* layout;
        int index;
    };
    std::vector<Line> lines;
    QSizeF size; // of the block, at scale 1
    QString visible;
    bool fits = true; // nothing cut or truncated
    // The lines as last drawn: drawing them again is one copy instead of a pass over every
    // glyph. Goes with the layout, so a new text, font or size draws anew.
    mutable TextPicture picture;
};

} // namespace detail

namespace {

// Lays out `source` in `width` (0 or less: unlimited) with at most `maxLines` lines (0: any)
// and, when `height` > 0, only the lines that fit it.
void layOut(detail::LabelLayout& out, const Source& source, qreal width, qreal height, int maxLines,
            LineBreakMode mode) {
    // Clearing first lets one object be laid out again and again, as the scale search does.
    // forSize and scale are left to the caller.
    out.layouts.clear();
    out.colours.clear();
    out.lines.clear();
    out.visible.clear();
    out.fits = true;
    const bool unlimited = width <= 0;
    const qreal lineWidth = unlimited ? kUnlimitedWidth : width;
    // A single line that clips or truncates is not wrapped. Wrapping would end it at the last word
    // that fits, and its width would no longer show that the text overflows.
    const bool noWrap =
        unlimited || (maxLines == 1 && (mode == LineBreakMode::Clip || truncates(mode)));
    const QTextOption::WrapMode wrap = noWrap ? QTextOption::NoWrap
                                       : mode == LineBreakMode::CharWrap
                                           ? QTextOption::WrapAnywhere
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere;
    const Qt::Alignment alignment = unlimited ? Qt::Alignment(Qt::AlignLeft) : source.alignment;

    Piece piece = source.piece;
    piece.text = layoutText(piece.text);
    out.layouts.push_back(makeLayout(piece, source.font, alignment, wrap));
    QTextLayout* main = out.layouts.back().get();
    out.colours[main] = colourRanges(piece);
    std::vector<qreal> heights;
    main->beginLayout();
    // Each line needs its width set before its height is read. The heights are kept apart from the
    // lines because minimumLineHeight may raise them.
    for (QTextLine line = main->createLine(); line.isValid(); line = main->createLine()) {
        line.setLineWidth(lineWidth);
        line.setLeadingIncluded(true);
        heights.push_back(std::max(line.height(), source.minimumLineHeight));
    }
    main->endLayout();
    const int total = main->lineCount();
    if (total == 0) {
        out.size = QSizeF(0, 0);
        return;
    }

    int shown = total;
    if (maxLines > 0) {
        shown = std::min(shown, maxLines);
    }
    // The spacing is added after a line has passed, so it counts only against the next one. With
    // lines of 20, spacing 4 and height 44, the second ends at 44 and fits, while the third would
    // end at 68. The half unit forgives rounding.
    if (height > 0) {
        qreal y = 0;
        int fitting = 0;
        for (int i = 0; i < shown; ++i) {
            y += heights[i];
            if (y > height + 0.5) {
                break;
            }
            ++fitting;
            y += source.lineSpacing;
        }
        // One line is shown even when the height is too small for it.
        shown = std::max(1, std::min(shown, fitting));
    }
    const int last = shown - 1;
    const bool cut = shown < total;
    // Only the last shown line is tested for width, with a small tolerance for rounding. It can
    // exceed the width when wrapping is off.
    const bool overflow = !unlimited && main->lineAt(last).naturalTextWidth() > lineWidth + 0.01;
    out.fits = !cut && !overflow;

    for (int i = 0; i < shown; ++i) {
        out.lines.push_back({main, i});
    }
    if (truncates(mode) && (cut || overflow)) {
        // The last line is rebuilt from its start to the end of its paragraph, not just from the
        // words that had wrapped onto it, so the ellipsis can follow as much text as the width
        // holds.
        const QTextLine lastLine = main->lineAt(last);
        const int start = lastLine.textStart();
        int end = static_cast<int>(piece.text.indexOf(QChar::LineSeparator, start));
        if (end < 0) {
            end = static_cast<int>(piece.text.size());
        }
        // With "one\ntwo" limited to one line, the paragraph ends at 3 of 7 characters. "one" fits
        // by itself, but the ellipsis is forced because "two" is hidden.
        const bool force = end < piece.text.size();
        const Piece elided = elide(slice(piece, start, end), source.font, lineWidth, mode, force);
        out.layouts.push_back(makeLayout(elided, source.font, alignment, QTextOption::NoWrap));
        QTextLayout* tail = out.layouts.back().get();
        out.colours[tail] = colourRanges(elided);
        tail->beginLayout();
        QTextLine line = tail->createLine();
        line.setLineWidth(lineWidth);
        line.setLeadingIncluded(true);
        tail->endLayout();
        // The rebuilt line may hold other fonts than the one it replaces, so its height is taken
        // again.
        heights[last] = std::max(line.height(), source.minimumLineHeight);
        // Only this entry moves to the new layout; the lines before it still come from the main
        // one.
        out.lines[last] = {tail, 0};
    }

    qreal y = 0;
    qreal widest = 0;
    for (int i = 0; i < shown; ++i) {
        QTextLine line = out.lines[i].layout->lineAt(out.lines[i].index);
        line.setPosition(QPointF(0, y));
        widest = std::max(widest, line.naturalTextWidth());
        y += heights[i];
        // Spacing goes between lines only, so a block of three lines contains it twice.
        if (i < last) {
            y += source.lineSpacing;
        }
        QString shown = out.lines[i].layout->text().mid(line.textStart(), line.textLength());
        // Qt counts a line separator as part of the line it ends. It is removed here because a
        // line feed is put between lines instead.
        if (shown.endsWith(QChar::LineSeparator)) {
            shown.chop(1);
        }
        if (i > 0) {
            out.visible += QLatin1Char('\n');
        }
        out.visible += shown;
    }
    // In a limited width the block is no wider than the limit, even if a clipped line runs past
    // it.
    out.size = QSizeF(unlimited ? widest : std::min(widest, lineWidth), y);
}

// Draws the line again in each recoloured range's colour, clipped to the range's stretch of the
// line: the glyphs keep the shapes the whole text gave them.
void drawRecoloured(QPainter& painter, const QTextLine& line,
                    const QList<QTextLayout::FormatRange>& ranges) {
    const int lineStart = line.textStart();
    const int lineEnd = lineStart + line.textLength();
    for (const QTextLayout::FormatRange& range : ranges) {
        // Restricts the range to this line: for a line covering 10 to 20, a range from 15 to 30
        // colours 15 to 20 and the next line takes the rest.
        const int start = std::max(range.start, lineStart);
        const int end = std::min(range.start + range.length, lineEnd);
        if (start >= end) {
            continue;
        }
        // In right-to-left text the end lies left of the start, hence the min and abs below.
        const qreal x1 = line.cursorToX(start);
        const qreal x2 = line.cursorToX(end);
        // Marks above and below the line's box still take the colour.
        const QRectF band(std::min(x1, x2), line.y() - line.height(), std::abs(x2 - x1),
                          3 * line.height());
        // Saved for each range, so that the clip of one does not narrow the next.
        painter.save();
        painter.setClipRect(band, Qt::IntersectClip);
        painter.setPen(range.format.foreground().color());
        line.draw(&painter, QPointF(0, 0));
        painter.restore();
    }
}

} // namespace

namespace {

using Layout = detail::LabelLayout;

// What a label draws its lines with, besides their layout.
struct Ink {
    QFont font;
    QColor color;
    QColor shadowColor;
    QSizeF shadowOffset;
    bool clipped = false; // to the label's rectangle
};

void paintLines(QPainter& painter, const QRectF& rect, const Layout& layout, const Ink& ink) {
    const qreal scale = layout.scale;
    const qreal blockHeight = layout.size.height() * scale;
    // The block is centred vertically: 20 high in a rectangle of 44, it starts 12 below the top. A
    // block taller than the rectangle sticks out equally above and below.
    const QPointF origin(rect.left(), rect.top() + (rect.height() - blockHeight) / 2);
    if (ink.clipped) {
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    // Lines are positioned at scale 1, so the painter is moved to the origin first and scaled
    // after; the other order would scale the offset as well. The shadow is drawn without
    // recolouring and stays in one colour throughout.
    const auto drawLines = [&](QPainter& target, const QPointF& at, const QColor& color,
                               bool recolour) {
        target.save();
        target.translate(at);
        target.scale(scale, scale);
        target.setPen(color);
        for (const Layout::Line& line : layout.lines) {
            const QTextLine shown = line.layout->lineAt(line.index);
            shown.draw(&target, QPointF(0, 0));
            const auto colours = layout.colours.find(line.layout);
            if (recolour && colours != layout.colours.end()) {
                drawRecoloured(target, shown, colours->second);
            }
        }
        target.restore();
    };
    const QRectF block = QRectF(origin, layout.size * scale).united(rect);
    // The shadow goes first so that the text lies over it. An invalid or fully transparent colour
    // means no shadow.
    if (ink.shadowColor.isValid() && ink.shadowColor.alpha() > 0) {
        const QPointF shadowAt =
            origin + QPointF(ink.shadowOffset.width(), ink.shadowOffset.height());
        OpacityLayer::drawText(
            painter, block.translated(shadowAt - origin), ink.font, scale,
            [&](QPainter& target) { drawLines(target, shadowAt, ink.shadowColor, false); });
    }
    OpacityLayer::drawText(painter, block, ink.font, scale,
                           [&](QPainter& target) { drawLines(target, origin, ink.color, true); });
}

// The bytes that tell one drawing of the same lines in `rect` from another.
QByteArray inkKey(const QRectF& rect, const Ink& ink) {
    // The font is not part of the key: setFont() calls invalidate(), which drops the layout
    // together with its picture. Highlighted and disabled states enter through the colour.
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << rect << ink.color << ink.shadowColor << ink.shadowOffset << ink.clipped;
    return key;
}

// Returns what the stored picture's draw() returns; on false, drawTextInRect() paints the lines
// itself. The origin has to be computed as in paintLines(), or the area would not cover the
// glyphs.
bool drawStored(QPainter& painter, const QRectF& rect, const Layout& layout, const Ink& ink) {
    const qreal scale = layout.scale;
    const qreal blockHeight = layout.size.height() * scale;
    const QPointF origin(rect.left(), rect.top() + (rect.height() - blockHeight) / 2);
    // The lines as placed (alignment moves them within the label's width), the shadow's, and
    // room for marks that reach out of the lines.
    QRectF lines;
    for (const Layout::Line& line : layout.lines) {
        lines = lines.united(line.layout->lineAt(line.index).naturalTextRect());
    }
    QRectF area(origin + lines.topLeft() * scale, lines.size() * scale);
    if (ink.shadowColor.isValid() && ink.shadowColor.alpha() > 0) {
        area = area.united(area.translated(ink.shadowOffset.width(), ink.shadowOffset.height()));
    }
    // A quarter of the font's height on each side: 5 for a height of 20 at scale 1.
    const qreal margin = QFontMetricsF(ink.font).height() * scale / 4;
    area.adjust(-margin, -margin, margin, margin);
    if (ink.clipped) {
        area = area.intersected(rect);
    }
    return layout.picture.draw(painter, area, inkKey(rect, ink), [&](QPainter& target) {
        target.setRenderHint(QPainter::TextAntialiasing);
        paintLines(target, rect, layout, ink);
    });
}

} // namespace

// ---- Label ----

Label::Label(const QRectF& frame)
    : View(frame)
    , font_(systemFont(kDefaultFontSize)) {
    setUserInteractionEnabled(false);
}

Label::~Label() = default;

QString Label::text() const {
    return styled_ ? styled_->text : text_;
}

void Label::setText(const QString& text) {
    // The shortcut holds only for plain text. When styled text is set, even an equal string has to
    // go on and remove the styling.
    if (!styled_ && text_ == text) {
        return;
    }
    styled_.reset();
    text_ = text;
    invalidate();
}

StyledText Label::attributedText() const {
    if (styled_) {
        return *styled_;
    }
    // Plain text is returned with the label's font and colour as one range over all of it; empty
    // text gets no range.
    StyledText plain(text_);
    if (!text_.isEmpty()) {
        QTextCharFormat format;
        format.setFont(font_);
        format.setForeground(textColor_);
        plain.addFormat(0, static_cast<int>(text_.size()), format);
    }
    return plain;
}

void Label::setAttributedText(const StyledText& text) {
    styled_ = std::make_unique<StyledText>(text);
    text_ = text.text;
    invalidate();
}

void Label::setFont(const QFont& font) {
    if (font_ != font) {
        font_ = font;
        invalidate();
    }
}

void Label::setTextColor(const QColor& color) {
    if (textColor_ != color) {
        // Colour has no part in the layout, so a redraw is enough and the cached lines stay. The
        // highlight, enabled and shadow setters rely on the same.
        textColor_ = color;
        setNeedsDisplay();
    }
}

void Label::setHighlightedTextColor(const QColor& color) {
    highlightedTextColor_ = color;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
    if (highlighted_ != highlighted) {
        highlighted_ = highlighted;
        setNeedsDisplay();
    }
}

void Label::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        setNeedsDisplay();
    }
}

void Label::setTextAlignment(TextAlignment alignment) {
    if (alignment_ != alignment) {
        alignment_ = alignment;
        invalidate();
    }
}

void Label::setNumberOfLines(int lines) {
    // Negative counts become 0, which means any number of lines.
    lines = std::max(0, lines);
    if (numberOfLines_ != lines) {
        numberOfLines_ = lines;
        invalidate();
    }
}

void Label::setLineBreakMode(LineBreakMode mode) {
    if (lineBreakMode_ != mode) {
        lineBreakMode_ = mode;
        invalidate();
    }
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    if (adjustsFontSize_ != adjusts) {
        adjustsFontSize_ = adjusts;
        invalidate();
    }
}

void Label::setMinimumScaleFactor(qreal factor) {
    factor = std::clamp(factor, 0.0, 1.0);
    if (minimumScaleFactor_ != factor) {
        minimumScaleFactor_ = factor;
        invalidate();
    }
}

void Label::setShadowColor(const QColor& color) {
    shadowColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(const QSizeF& offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void Label::setPreferredMaxLayoutWidth(qreal width) {
    // Nothing is invalidated: only intrinsicContentSize() reads this, and the last fitted size is
    // stored with the size asked for, so a new width misses it.
    preferredMaxLayoutWidth_ = width;
}

// Needed after a change to anything sourceOf() or layOut() reads; otherwise the old lines would be
// drawn and the old size reported.
void Label::invalidate() {
    cache_.reset();
    lastFit_.reset();
    setNeedsDisplay();
}

void Label::boundsDidChange() {
    View::boundsDidChange();
    // A resize drops the layout, a move alone keeps it. lastFit_ stays, as it does not depend on
    // the bounds.
    if (cache_ && cache_->forSize != bounds().size()) {
        cache_.reset();
    }
}

namespace {

// Styled text brings its own formats, spacing and line height, and its alignment, if set,
// overrides the label's.
Source sourceOf(const QString& text, const StyledText* styled, const QFont& font,
                TextAlignment alignment) {
    Source source;
    source.font = font;
    source.alignment = qtAlignment(alignment);
    source.piece.text = text;
    if (styled != nullptr) {
        source.piece.formats = styled->formats;
        source.lineSpacing = styled->lineSpacing;
        source.minimumLineHeight = styled->minimumLineHeight;
        if (styled->alignment) {
            source.alignment = qtAlignment(*styled->alignment);
        }
    }
    return source;
}

} // namespace

// Holds one size at a time. The returned reference is good until a call with another size or
// anything that resets cache_.
const Label::Layout& Label::layoutFor(const QSizeF& size) const {
    if (cache_ && cache_->forSize == size) {
        return *cache_;
    }
    auto layout = std::make_unique<Layout>();
    layout->forSize = size;
    const Source source = sourceOf(text(), styled_.get(), font_, alignment_);
    const qreal width = size.width();
    const qreal height = size.height();
    layOut(*layout, source, width, height, numberOfLines_, lineBreakMode_);
    if (adjustsFontSize_ && width > 0 && !layout->fits) {
        // Shrinking the font by s is laying out at full size in a box 1/s as large and drawing
        // it scaled by s; search the largest scale that fits.
        const qreal floor = minimumScaleFactor_ > 0
                                ? minimumScaleFactor_
                                : std::min(1.0, 1.0 / std::max<qreal>(1, fontSize(font_)));
        Layout trial;
        // At scale 0.5 a width of 100 is tried as 200. A height of 0 stays 0, since it means no
        // limit.
        const auto fitsAt = [&](qreal scale) {
            layOut(trial, source, width / scale, height > 0 ? height / scale : 0, numberOfLines_,
                   lineBreakMode_);
            return trial.fits;
        };
        // Without a minimum factor the floor is one over the font size, about 0.059 for size 17,
        // which comes to text of about one unit.
        qreal low = floor;
        qreal high = 1;
        // When even the floor does not fit, low stays there and the text is truncated at the
        // smallest scale.
        if (fitsAt(low)) {
            // Scale 1 has already failed, so the search runs between the floor and 1. Twelve
            // halvings of the span from 0.5 to 1 leave about 0.0001, and low is a scale that
            // fitted.
            for (int i = 0; i < 12; ++i) {
                const qreal mid = (low + high) / 2;
                if (fitsAt(mid)) {
                    low = mid;
                } else {
                    high = mid;
                }
            }
        }
        layout->scale = low;
        // The last trial may have been one that failed, so the result is laid out again at the
        // chosen scale.
        layOut(*layout, source, width / low, height > 0 ? height / low : 0, numberOfLines_,
               lineBreakMode_);
    }
    cache_ = std::move(layout);
    return *cache_;
}

QSizeF Label::sizeThatFits(const QSizeF& size) const {
    if (text().isEmpty()) {
        return QSizeF(0, 0);
    }
    // Lists ask the same label again and again for one width.
    if (lastFit_ && lastFit_->first == size) {
        return lastFit_->second;
    }
    Layout layout;
    const Source source = sourceOf(text(), styled_.get(), font_, alignment_);
    // One line is measured whole and then capped, as the platform measures it.
    const qreal limit = numberOfLines_ == 1 || size.width() <= 0 ? 0 : size.width();
    // Height 0 leaves only the line count as a limit. The size is that of unshrunk text, as the
    // fit-to-width scale is not applied here.
    layOut(layout, source, limit, 0, numberOfLines_, lineBreakMode_);
    // Rounds up to whole units but ignores floating-point dust: 40.2 gives 41, while 40.0000001
    // gives 40.
    qreal width = std::ceil(layout.size.width() - 1e-6);
    if (size.width() > 0) {
        width = std::min(width, size.width());
    }
    const QSizeF fitted(width, std::ceil(layout.size.height() - 1e-6));
    lastFit_ = std::make_pair(size, fitted);
    return fitted;
}

QSizeF Label::intrinsicContentSize() const {
    return sizeThatFits(QSizeF(preferredMaxLayoutWidth_, 0));
}

// Uses the caller's line count and leaves both caches alone. The rectangle starts at the top left
// of the bounds, although drawing centres the block vertically.
QRectF Label::textRectForBounds(const QRectF& bounds, int numberOfLines) const {
    if (text().isEmpty()) {
        return QRectF(bounds.topLeft(), QSizeF(0, 0));
    }
    Layout layout;
    const Source source = sourceOf(text(), styled_.get(), font_, alignment_);
    layOut(layout, source, bounds.width(), bounds.height(), numberOfLines, lineBreakMode_);
    return QRectF(bounds.topLeft(),
                  QSizeF(std::ceil(layout.size.width() - 1e-6),
                         std::min(bounds.height(), std::ceil(layout.size.height() - 1e-6))));
}

// This and the two queries below lay the text out on demand for the present bounds, so they agree
// with what draw() shows.
qreal Label::actualScaleFactor() const {
    return layoutFor(bounds().size()).scale;
}

int Label::numberOfVisibleLines() const {
    return static_cast<int>(layoutFor(bounds().size()).lines.size());
}

QString Label::visibleText() const {
    return layoutFor(bounds().size()).visible;
}

QColor Label::drawingColor() const {
    // Disabled wins over highlighted, and a highlight without a valid colour of its own keeps the
    // normal text colour.
    if (!enabled_) {
        return kDisabledTextColor;
    }
    if (highlighted_ && highlightedTextColor_.isValid()) {
        return highlightedTextColor_;
    }
    return textColor_;
}

void Label::draw(QPainter& painter, const QRectF&) {
    drawTextInRect(painter, bounds());
}

void Label::drawTextInRect(QPainter& painter, const QRectF& rect) {
    if (text().isEmpty() || rect.isEmpty()) {
        return;
    }
    // A rectangle of another size than the bounds replaces the cached layout, so alternating
    // between two sizes lays the text out each time.
    const Layout& layout = layoutFor(rect.size());
    const Ink ink{font_, drawingColor(), shadowColor_, shadowOffset_,
                  lineBreakMode_ == LineBreakMode::Clip};
    if (drawStored(painter, rect, layout, ink)) {
        return;
    }
    // Direct painting when the stored picture was not used; save and restore keep the clip and
    // render hint from reaching later drawing.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintLines(painter, rect, layout, ink);
    painter.restore();
}

} // namespace platform
