/*
 * Lays out styled text with tappable links, measures it, draws it and reports taps to a delegate.
 * Setting a text drops the old links, detects new ones and discards the cached layout; the next
 * measurement, hit test or drawing builds it again through layout(). Drawing and hit testing share
 * that cached layout, so a point maps to the character painted there. A press is kept as an index
 * into the link list, and the layout is rebuilt with the pressed look while it lasts. Link looks
 * and detection types have to be set before the text or link they should affect.
 */
#include "platform/components/RichTextLabel.h"

#include "platform/views/OpacityLayer.h"
#include "platform/views/TextPicture.h"

#include <QtCore/QDataStream>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtGui/QTextOption>

#include <algorithm>
#include <cmath>
#include <set>

namespace platform {

namespace {

using FormatRanges = QList<QTextLayout::FormatRange>;

// Wide enough for any line when a width is not limited.
constexpr qreal kUnlimited = 1.0e6;
// Tolerance for floating-point sums, so that a line exactly as wide or a block exactly as high as
// its box still counts as fitting.
constexpr qreal kFitSlack = 0.01;

const QColor kLinkColor(0, 122, 255);
const QColor kActiveLinkColor(255, 59, 48);

bool isTruncating(LineBreakMode mode) {
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail ||
           mode == LineBreakMode::TruncateMiddle;
}

// Hard breaks as Qt's layout knows them; the same length, so ranges keep their places.
QString layoutText(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator) {
            c = QChar::LineSeparator;
        }
    }
    return out;
}

// Overlapping runs merged into consecutive ones, later runs winning where both set a property.
FormatRanges flatten(const FormatRanges& ranges, int length) {
    // Every start and end of a run becomes a cut, and between two neighbouring cuts the set of
    // covering runs cannot change. For length 10 with runs [0,10) and [3,6), the cuts 0, 3, 6, 10
    // give three pieces, the middle one merged from both runs. The set drops duplicate cuts, so no
    // piece is empty.
    std::set<int> cuts{0, length};
    for (const auto& range : ranges) {
        cuts.insert(std::clamp(range.start, 0, length));
        cuts.insert(std::clamp(range.start + range.length, 0, length));
    }
    FormatRanges out;
    for (auto it = cuts.begin(); it != cuts.end() && std::next(it) != cuts.end(); ++it) {
        const int from = *it;
        const int to = *std::next(it);
        QTextCharFormat merged;
        for (const auto& range : ranges) {
            if (range.start <= from && range.start + range.length >= to) {
                merged.merge(range.format);
            }
        }
        if (merged.propertyCount() > 0) {
            out.append({from, to - from, merged});
        }
    }
    return out;
}

// The runs of [from, to) moved to start at `at`.
FormatRanges slice(const FormatRanges& ranges, int from, int to, int at) {
    // Runs are clipped to the window before they move: with from 40, to 50 and at 0, a run
    // covering [45,60) becomes start 5, length 5. Runs wholly outside are dropped.
    FormatRanges out;
    for (const auto& range : ranges) {
        const int start = std::max(range.start, from);
        const int end = std::min(range.start + range.length, to);
        if (end > start) {
            out.append({start - from + at, end - start, range.format});
        }
    }
    return out;
}

// Returns the first run that covers the index, which is enough for flattened ranges because those
// do not overlap. An index in no run gets an empty format.
QTextCharFormat formatAt(const FormatRanges& ranges, int index) {
    for (const auto& range : ranges) {
        if (index >= range.start && index < range.start + range.length) {
            return range.format;
        }
    }
    return {};
}

// Both passes of build and the width probe go through here, so they share the same metrics and
// options. Differing options could make the drawn lines break elsewhere than the measured ones.
std::unique_ptr<QTextLayout> makeLayout(const QString& text, const FormatRanges& formats,
                                        const QFont& font, QTextOption::WrapMode wrap) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(wrap);
    layout->setTextOption(option);
    layout->setFormats(formats);
    return layout;
}

// One line of `text` at an unlimited width: its natural width.
qreal singleLineWidth(const QString& text, const FormatRanges& formats, const QFont& font) {
    auto layout = makeLayout(text, formats, font, QTextOption::NoWrap);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(kUnlimited);
    layout->endLayout();
    return line.naturalTextWidth();
}

// For a width of 100 and a line of 60, Center gives 20 and Right gives 40. A line wider than the
// space starts at 0 instead of sliding out on the left. Every other alignment starts at 0 too.
qreal alignedX(TextAlignment alignment, qreal width, qreal lineWidth) {
    switch (alignment) {
    case TextAlignment::Center:
        return std::max<qreal>(0, (width - lineWidth) / 2);
    case TextAlignment::Right:
        return std::max<qreal>(0, width - lineWidth);
    default:
        return 0;
    }
}

} // namespace

// ---- Delegate defaults ----

void RichTextLabelDelegate::attributedLabelDidSelectLinkWithURL(RichTextLabel*, const QUrl&) {}
void RichTextLabelDelegate::attributedLabelDidSelectLinkWithAddress(RichTextLabel*,
                                                                    const QVariantMap&) {}
void RichTextLabelDelegate::attributedLabelDidSelectLinkWithPhoneNumber(RichTextLabel*,
                                                                        const QString&) {}

// Lays only the attributes that are set over the given format; unset ones leave its values alone.
// The background fill is not part of the character format: draw() paints it for the pressed link.
QTextCharFormat RichTextAttributes::appliedTo(QTextCharFormat format) const {
    if (font) {
        format.setFont(*font);
    }
    if (foregroundColor) {
        format.setForeground(*foregroundColor);
    }
    if (underline) {
        format.setFontUnderline(*underline);
    }
    return format;
}

// ---- Layout ----

// The lines of one text in one box: the lines that fit, the last one closed by the token when
// text is left over. Measuring and drawing both read it, so they never disagree.
struct RichTextLabel::Layout {
    // A placed line, with coordinates relative to the text's origin, which textOrigin() supplies.
    // `start` and `length` count source characters only, so the token at the end of a truncated
    // line lies outside them.
    struct Line {
        QTextLayout* layout = nullptr;
        QTextLine line;
        int start = 0;  // in the source text
        int length = 0; // source characters shown
        int offset = 0; // what to subtract from a source index to get one of `layout`
        qreal top = 0;
        qreal height = 0;
        qreal x = 0;
        qreal width = 0;
    };
    QSizeF box;
    // Index of the link whose pressed look is built in, or -1. layout() compares it and `box` with
    // the current state to decide whether this layout still holds.
    int active = -1;
    // `main` holds the whole text but only the kept lines; `tail` exists only after truncation and
    // holds the rebuilt last line with its token. The QTextLine handles in `lines` refer to these
    // two, so they must live as long as the lines do.
    std::unique_ptr<QTextLayout> main;
    std::unique_ptr<QTextLayout> tail;
    std::vector<Line> lines;
    QSizeF size{0, 0};
    QString visible;
    // The text as last drawn: drawing it again is one copy instead of a pass over every glyph.
    // Goes with the layout, so a new text, font, size or pressed link draws anew.
    mutable TextPicture picture;

    static std::unique_ptr<Layout> build(const StyledText& text, const FormatRanges& extra,
                                         const QFont& font, TextAlignment alignment,
                                         const QSizeF& box, int maxLines, LineBreakMode mode,
                                         const QString& token,
                                         const RichTextAttributes& tokenAttributes);
};

std::unique_ptr<RichTextLabel::Layout>
RichTextLabel::Layout::build(const StyledText& text, const FormatRanges& extra, const QFont& font,
                             TextAlignment alignment, const QSizeF& box, int maxLines,
                             LineBreakMode mode, const QString& token,
                             const RichTextAttributes& tokenAttributes) {
    auto out = std::make_unique<Layout>();
    out->box = box;
    const QString shown = layoutText(text.text);
    const int length = static_cast<int>(shown.size());
    // An empty text keeps zero size and no lines, and both layouts stay null, so users of the
    // result have to check them.
    if (length == 0) {
        return out;
    }
    // `extra` goes last because later runs win in flatten; that is how the pressed look overrides
    // the link's normal one.
    const FormatRanges formats = flatten(text.formats + extra, length);
    // A width, height or line count of 0 or less means no limit throughout this function.
    const qreal width = box.width() > 0 ? box.width() : kUnlimited;
    const qreal maxHeight = box.height() > 0 ? box.height() : 0;
    const QTextOption::WrapMode wrap = mode == LineBreakMode::CharWrap
                                           ? QTextOption::WrapAnywhere
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere;
    const TextAlignment align = text.alignment.value_or(alignment);

    // Pass one: how many lines fit, and whether text is left over.
    int count = 0;
    bool overflow = false;
    {
        auto measure = makeLayout(shown, formats, font, wrap);
        measure->beginLayout();
        qreal bottom = 0;
        for (;;) {
            QTextLine line = measure->createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLineWidth(width);
            line.setLeadingIncluded(true);
            const qreal height = std::max(line.height(), text.minimumLineHeight);
            const qreal top = count == 0 ? 0 : bottom + text.lineSpacing;
            // A negative spacing tightens every line, the last one too: n lines fit in n times
            // (line height + spacing), as the text's own measure of n lines counts them.
            const qreal tightening = std::min<qreal>(0, text.lineSpacing);
            if (maxHeight > 0 && count > 0 && top + height + tightening > maxHeight + kFitSlack) {
                overflow = true;
                break;
            }
            ++count;
            bottom = top + height;
            if (maxLines > 0 && count == maxLines) {
                const int end = line.textStart() + line.textLength();
                // Trailing spaces and line breaks do not count as left-over text, so a text that
                // ends in a break after its last allowed line gets no token.
                overflow = !shown.mid(end).trimmed().isEmpty();
                break;
            }
        }
        measure->endLayout();
    }
    const bool truncate = overflow && isTruncating(mode);
    // When truncating, the last line that fits is given up here and rebuilt below with the token.
    // With three lines fitting, two stay in `main` and the third becomes `tail`, so the number of
    // lines does not change.
    const int mainCount = truncate ? count - 1 : count;

    // Pass two: the kept lines, placed.
    out->main = makeLayout(shown, formats, font, wrap);
    out->main->beginLayout();
    qreal bottom = 0;
    QStringList visible;
    // Uses the same text, formats, wrap mode and width as pass one, so the breaks come out the
    // same and `mainCount` lines are certain to exist.
    for (int i = 0; i < mainCount; ++i) {
        QTextLine line = out->main->createLine();
        line.setLineWidth(width);
        line.setLeadingIncluded(true);
        const qreal height = std::max(line.height(), text.minimumLineHeight);
        const qreal top = i == 0 ? 0 : bottom + text.lineSpacing;
        Line kept{out->main.get(), line, line.textStart(), line.textLength(), 0, top, height};
        kept.width = line.naturalTextWidth();
        out->lines.push_back(kept);
        bottom = top + height;
        QString piece = shown.mid(line.textStart(), line.textLength());
        // The pieces are joined with a newline at the end, so a hard break left in the piece would
        // show up twice.
        if (piece.endsWith(QChar::LineSeparator)) {
            piece.chop(1);
        }
        visible << piece;
    }
    out->main->endLayout();

    if (truncate) {
        // The last line: as much of its paragraph as fits before the token.
        const int start = mainCount > 0 ? out->lines.back().start + out->lines.back().length : 0;
        // The last line stops at the next hard break. The token therefore also follows a short
        // paragraph that fits completely when more paragraphs come after it.
        int paragraphEnd = static_cast<int>(shown.indexOf(QChar::LineSeparator, start));
        if (paragraphEnd < 0) {
            paragraphEnd = length;
        }
        // White space before the cut is dropped so that the token sits directly behind the last
        // visible character.
        const auto candidate = [&](int cut) {
            QString piece = shown.mid(start, cut - start);
            while (!piece.isEmpty() && piece.back().isSpace()) {
                piece.chop(1);
            }
            return piece;
        };
        // Builds the line for one cut: the source piece, its runs moved to start at 0, and the
        // token with a run of its own. The search and the final line both use it, so the width
        // that was tested is the width that is drawn.
        const auto lineFor = [&](int cut, QString* piece, FormatRanges* pieceFormats) {
            *piece = candidate(cut);
            const int shownLength = static_cast<int>(piece->size());
            *pieceFormats = slice(formats, start, start + shownLength, 0);
            // The token takes the look of the last character shown, with its own attributes on
            // top. The max covers an empty piece, where the index would otherwise fall before
            // `start`.
            const QTextCharFormat last =
                formatAt(formats, std::max(start, start + shownLength - 1));
            pieceFormats->append(
                {shownLength, static_cast<int>(token.size()), tokenAttributes.appliedTo(last)});
            *piece += token;
        };
        int low = start;
        int high = paragraphEnd;
        // Binary search for the largest cut whose piece plus token fits the width. `low` only
        // moves to cuts that fitted; if none does, it stays at `start` and the line holds just the
        // token.
        while (low < high) {
            // Rounds up so that the range shrinks each time: with low 4 and high 5, rounding down
            // would give 4 again and `low = mid` would never end.
            const int mid = (low + high + 1) / 2;
            QString piece;
            FormatRanges pieceFormats;
            lineFor(mid, &piece, &pieceFormats);
            if (singleLineWidth(piece, pieceFormats, font) <= width + kFitSlack) {
                low = mid;
            } else {
                high = mid - 1;
            }
        }
        QString piece;
        FormatRanges pieceFormats;
        lineFor(low, &piece, &pieceFormats);
        out->tail = makeLayout(piece, pieceFormats, font, QTextOption::NoWrap);
        out->tail->beginLayout();
        QTextLine line = out->tail->createLine();
        line.setLineWidth(width);
        line.setLeadingIncluded(true);
        out->tail->endLayout();
        const qreal height = std::max(line.height(), text.minimumLineHeight);
        const qreal top = mainCount == 0 ? 0 : bottom + text.lineSpacing;
        const int shownChars = static_cast<int>(piece.size() - token.size());
        // The tail's layout begins at source index `start`, so that is its offset: position 3 in a
        // tail starting at 40 is source character 43.
        Line kept{out->tail.get(), line, start, shownChars, start, top, height};
        // A token wider than the box may overrun it, so the width used for alignment and hit
        // testing is capped.
        kept.width = std::min(line.naturalTextWidth(), width);
        out->lines.push_back(kept);
        bottom = top + height;
        visible << piece;
    }

    qreal widest = 0;
    for (const Line& line : out->lines) {
        widest = std::max(widest, line.width);
    }
    const qreal alignWidth = box.width() > 0 ? box.width() : widest;
    for (Line& line : out->lines) {
        line.x = alignedX(align, alignWidth, line.width);
        // QTextLine is a handle, so this moves the line inside its layout. Drawing, xToCursor and
        // cursorToX then all include the position.
        line.line.setPosition(QPointF(line.x, line.top));
    }
    // Rounds up to whole units but forgives tiny excess: 120.2 becomes 121, while 120.0000001
    // stays 120.
    out->size = QSizeF(std::ceil(widest - 1e-6), std::ceil(bottom - 1e-6));
    out->visible = visible.join(QLatin1Char('\n'));
    return out;
}

// ---- RichTextLabel ----

RichTextLabel::RichTextLabel(const QRectF& frame)
    : View(frame)
    , font_(systemFont(17)) {
    setUserInteractionEnabled(true);
    linkAttributes_.foregroundColor = kLinkColor;
    linkAttributes_.underline = true;
    activeLinkAttributes_.foregroundColor = kActiveLinkColor;
}

// Defined here because Layout is complete only in this file, and destroying a unique_ptr to it
// needs the full type.
RichTextLabel::~RichTextLabel() = default;

// Spells the label's current font, colour, spacing and alignment out in the returned text, so they
// travel with it as they are at the time of the call.
StyledText RichTextLabel::attributedTextFromLabelAttributes(const QString& text) const {
    StyledText styled(text);
    if (!text.isEmpty()) {
        QTextCharFormat format;
        format.setFont(font_);
        format.setForeground(textColor_);
        styled.addFormat(0, static_cast<int>(text.size()), format);
    }
    styled.lineSpacing = lineSpacing_;
    styled.alignment = alignment_;
    return styled;
}

void RichTextLabel::setText(const QString& text) {
    setAttributedText(attributedTextFromLabelAttributes(text));
}

// Replaces the text and every link, including those added by hand, so manual links must be added
// after this call. `active_` has to be cleared together with `links_`, since it is an index into
// that list. The final changed() covers the case where no link was detected.
void RichTextLabel::setAttributedText(const StyledText& text) {
    styled_ = text;
    links_.clear();
    active_ = -1;
    detectLinks();
    changed();
}

void RichTextLabel::setFont(const QFont& font) {
    font_ = font;
    changed();
}

void RichTextLabel::setTextColor(const QColor& color) {
    textColor_ = color;
    changed();
}

// Takes effect with the next setText, which copies the value into the styled text. The current
// layout reads the spacing of its own text, so there is nothing to rebuild.
void RichTextLabel::setLineSpacing(qreal spacing) {
    lineSpacing_ = spacing;
}

void RichTextLabel::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    changed();
}

void RichTextLabel::setNumberOfLines(int lines) {
    // build treats 0 as no limit, and negative counts are folded into that.
    numberOfLines_ = std::max(0, lines);
    changed();
}

void RichTextLabel::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    changed();
}

void RichTextLabel::setVerticalAlignment(VerticalAlignment alignment) {
    verticalAlignment_ = alignment;
    changed();
}

void RichTextLabel::setTextInsets(const EdgeInsets& insets) {
    textInsets_ = insets;
    changed();
}

void RichTextLabel::setTruncationTokenString(const QString& token) {
    truncationToken_ = token;
    changed();
}

void RichTextLabel::setTruncationTokenStringAttributes(const RichTextAttributes& attributes) {
    tokenAttributes_ = attributes;
    changed();
}

// Reaches only links added later, because addLink copies the three looks into each link as it is
// created.
void RichTextLabel::setLinkAttributes(const RichTextAttributes& attributes) {
    linkAttributes_ = attributes;
}

void RichTextLabel::setActiveLinkAttributes(const RichTextAttributes& attributes) {
    activeLinkAttributes_ = attributes;
}

void RichTextLabel::setInactiveLinkAttributes(const RichTextAttributes& attributes) {
    inactiveLinkAttributes_ = attributes;
}

// Read by detectLinks while a text is being set; the text already shown is not scanned again.
void RichTextLabel::setEnabledTextCheckingTypes(quint64 types) {
    checkingTypes_ = types;
}

// Clamps the range to the text and returns the link's index, or -1 when nothing is left of the
// range. For a text of 10 characters, a range from 8 to 15 becomes 8 to 10. Growing `links_` may
// move its elements, so link pointers obtained earlier must not be used afterwards.
int RichTextLabel::addLink(RichTextLink link) {
    const qsizetype length = styled_.text.size();
    const qsizetype start = std::clamp<qsizetype>(link.range.location, 0, length);
    const qsizetype end = std::clamp<qsizetype>(link.range.end(), start, length);
    if (end <= start) {
        return -1;
    }
    link.range = TextRange{start, end - start};
    link.attributes = linkAttributes_;
    link.activeAttributes = activeLinkAttributes_;
    link.inactiveAttributes = inactiveLinkAttributes_;
    // The normal look becomes part of the styled text itself, so measuring includes it without
    // knowing about links.
    styled_.addFormat(static_cast<int>(start), static_cast<int>(end - start),
                      linkAttributes_.appliedTo(QTextCharFormat()));
    links_.push_back(std::move(link));
    changed();
    return static_cast<int>(links_.size()) - 1;
}

int RichTextLabel::addLinkToURL(const QUrl& url, const TextRange& range) {
    RichTextLink link;
    link.type = RichTextLink::Type::URL;
    link.range = range;
    link.url = url;
    return addLink(std::move(link));
}

int RichTextLabel::addLinkToAddress(const QVariantMap& addressComponents, const TextRange& range) {
    RichTextLink link;
    link.type = RichTextLink::Type::Address;
    link.range = range;
    link.addressComponents = addressComponents;
    return addLink(std::move(link));
}

int RichTextLabel::addLinkToPhoneNumber(const QString& phoneNumber, const TextRange& range) {
    RichTextLink link;
    link.type = RichTextLink::Type::PhoneNumber;
    link.range = range;
    link.phoneNumber = phoneNumber;
    return addLink(std::move(link));
}

std::vector<RichTextLabel::DetectedWebLink> RichTextLabel::detectedWebLinks(const QString& text) {
    // Web addresses stop at white space, quotes, angle brackets and CJK punctuation; closing
    // punctuation that ends a sentence is not part of them.
    static const QRegularExpression webLink(
        QStringLiteral("(?:\\b(?:https?|ftp)://|\\bwww\\.)[^\\s<>\"'\\x{3000}-\\x{303F}"
                       "\\x{FF00}-\\x{FFEF}]+"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<DetectedWebLink> links;
    for (auto it = webLink.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        QString found = match.captured();
        // Strips closing punctuation one character at a time, so a match ending in ")." loses both
        // characters.
        while (!found.isEmpty() && QStringLiteral(".,;:!?)]}").contains(found.back())) {
            found.chop(1);
        }
        // The length is that of the shortened match, which keeps the stripped punctuation out of
        // the tappable range.
        const TextRange range{match.capturedStart(), found.size()};
        const QUrl url = QUrl::fromUserInput(found);
        if (range.isEmpty() || !url.isValid()) {
            continue;
        }
        links.push_back({range, url});
    }
    return links;
}

void RichTextLabel::detectLinks() {
    if (checkingTypes_ == 0 || styled_.text.isEmpty()) {
        return;
    }
    // Accepts, after an optional 86 prefix, eleven digits starting with 13 to 19, an area code
    // with a hyphen and 7 or 8 digits, or a ten-digit number starting with 400 or 800. The
    // look-arounds at both ends keep it from cutting a number out of a longer run of digits.
    static const QRegularExpression phone(
        QStringLiteral("(?<![\\d+])(?:\\+?86[- ]?)?(?:1[3-9]\\d{9}|0\\d{2,3}-\\d{7,8}|"
                       "[48]00-?\\d{3}-?\\d{4})(?!\\d)"));
    const QString& text = styled_.text;
    std::vector<TextRange> taken;
    const auto overlaps = [&](const TextRange& range) {
        return std::any_of(taken.begin(), taken.end(),
                           [&](const TextRange& other) { return other.intersects(range); });
    };
    // Web links go first and claim their ranges, so that digits inside an address do not become a
    // phone link as well.
    if (checkingTypes_ & TextCheckingTypeLink) {
        for (const DetectedWebLink& link : detectedWebLinks(text)) {
            taken.push_back(link.range);
            addLinkToURL(link.url, link.range);
        }
    }
    if (checkingTypes_ & TextCheckingTypePhoneNumber) {
        for (auto it = phone.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            const TextRange range{match.capturedStart(), match.capturedLength()};
            if (overlaps(range)) {
                continue;
            }
            taken.push_back(range);
            addLinkToPhoneNumber(match.captured(), range);
        }
    }
}

// Setters whose value goes into the layout or its placement end here. Dropping the cache also
// drops the drawn picture it owns.
void RichTextLabel::changed() {
    cache_.reset();
    setNeedsDisplay();
}

void RichTextLabel::boundsDidChange() {
    View::boundsDidChange();
    cache_.reset();
}

QRectF RichTextLabel::textBounds() const {
    return textInsets_.inset(bounds());
}

// Builds on demand. Only the box and the pressed link are compared; any other input has to drop
// the cache through changed(), or a stale layout would be returned.
const RichTextLabel::Layout& RichTextLabel::layout() const {
    const QSizeF box = textBounds().size();
    if (!cache_ || cache_->box != box || cache_->active != active_) {
        FormatRanges extra;
        if (active_ >= 0) {
            const RichTextLink& link = links_[static_cast<size_t>(active_)];
            extra.append({static_cast<int>(link.range.location),
                          static_cast<int>(link.range.length),
                          link.activeAttributes.appliedTo(QTextCharFormat())});
        }
        // A box without height shows nothing; measure it as unlimited all the same.
        cache_ = Layout::build(styled_, extra, font_, alignment_, box, numberOfLines_,
                               lineBreakMode_, truncationToken_, tokenAttributes_);
        cache_->active = active_;
    }
    return *cache_;
}

// Where the text block starts in the label's coordinates. A block higher than the box yields a
// negative shift for Center and Bottom: 60 in a box of 40 starts 10 above the box when centred.
QPointF RichTextLabel::textOrigin(const Layout& laid) const {
    const QRectF box = textBounds();
    qreal y = box.top();
    switch (verticalAlignment_) {
    case VerticalAlignment::Top:
        break;
    case VerticalAlignment::Center:
        y += (box.height() - laid.size.height()) / 2;
        break;
    case VerticalAlignment::Bottom:
        y += box.height() - laid.size.height();
        break;
    }
    return QPointF(box.left(), y);
}

QRectF RichTextLabel::textRect() const {
    const Layout& laid = layout();
    return QRectF(textOrigin(laid), laid.size);
}

QString RichTextLabel::visibleText() const {
    return layout().visible;
}

int RichTextLabel::numberOfVisibleLines() const {
    return static_cast<int>(layout().lines.size());
}

// Measures without a label, so characters whose format names no font use the 17-point system font.
// Negative constraints become 0, meaning unlimited.
QSizeF RichTextLabel::sizeThatFitsAttributedString(const StyledText& text,
                                                   const QSizeF& constraints, int numberOfLines) {
    const auto laid = Layout::build(
        text, {}, systemFont(17), TextAlignment::Natural,
        QSizeF(std::max<qreal>(0, constraints.width()), std::max<qreal>(0, constraints.height())),
        numberOfLines, LineBreakMode::WordWrap, QString(), {});
    return laid->size;
}

QSizeF RichTextLabel::sizeThatFits(const QSizeF& size) const {
    // 0 asks for an unlimited side, so a limited side must not shrink to 0 when the insets are
    // taken off. A width of 10 with 16 of horizontal insets becomes 1, not -6, which build would
    // take as unlimited.
    const QSizeF inner(
        size.width() > 0 ? std::max<qreal>(1, size.width() - textInsets_.horizontal()) : 0,
        size.height() > 0 ? std::max<qreal>(1, size.height() - textInsets_.vertical()) : 0);
    // Measured with word wrapping, so no token is laid out; lines beyond the height or line limit
    // are simply not counted. The cached layout is left untouched.
    const auto laid = Layout::build(styled_, {}, font_, alignment_, inner, numberOfLines_,
                                    LineBreakMode::WordWrap, QString(), {});
    QSizeF fitted = laid->size;
    // An empty text fits in nothing, so the insets are not added either.
    if (!styled_.text.isEmpty()) {
        fitted += QSizeF(textInsets_.horizontal(), textInsets_.vertical());
    }
    return fitted;
}

QSizeF RichTextLabel::intrinsicContentSize() const {
    // Height is unlimited here; a preferred width of 0 leaves the width unlimited as well.
    return sizeThatFits(QSizeF(preferredMaxLayoutWidth_, 0));
}

// Maps a point in the label to a source character and then to a link. The pointer refers into
// `links_` and is valid only until that list changes.
const RichTextLink* RichTextLabel::linkAtPoint(const QPointF& point) const {
    if (links_.empty()) {
        return nullptr;
    }
    const Layout& laid = layout();
    const QPointF local = point - textOrigin(laid);
    for (const Layout::Line& line : laid.lines) {
        // The bottom edge is exclusive, so a point on the border of two touching lines belongs to
        // the lower one. A point in the gap made by positive spacing hits no line.
        if (local.y() < line.top || local.y() >= line.top + line.height) {
            continue;
        }
        if (local.x() < line.x || local.x() > line.x + line.width) {
            return nullptr;
        }
        const int cursor = line.line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        const int index = cursor + line.offset;
        // Positions on the truncation token lie past the source characters, so pressing the token
        // never hits a link, even if it looks like part of one.
        if (index < line.start || index >= line.start + line.length) {
            return nullptr;
        }
        // Where links overlap, the one added first answers.
        for (const RichTextLink& link : links_) {
            if (link.range.contains(index)) {
                return &link;
            }
        }
        return nullptr;
    }
    return nullptr;
}

const RichTextLink* RichTextLabel::activeLink() const {
    return active_ >= 0 ? &links_[static_cast<size_t>(active_)] : nullptr;
}

// Leaves the cache alone: layout() sees that the index differs and rebuilds when it is next asked.
void RichTextLabel::setActive(int index) {
    if (active_ != index) {
        active_ = index;
        setNeedsDisplay();
    }
}

// Touches that do not start on a link go on to the base class, here and in the handlers below.
// `active_` being set marks a touch sequence as the label's own.
void RichTextLabel::touchesBegan(const TouchSet& touches, Event* event) {
    const Touch* touch = anyTouch(touches);
    const RichTextLink* link = touch ? linkAtPoint(touch->locationInView(this)) : nullptr;
    if (!link) {
        View::touchesBegan(touches, event);
        return;
    }
    setActive(static_cast<int>(link - links_.data()));
}

void RichTextLabel::touchesMoved(const TouchSet& touches, Event* event) {
    if (active_ < 0) {
        View::touchesMoved(touches, event);
        return;
    }
    const Touch* touch = anyTouch(touches);
    const RichTextLink* link = touch ? linkAtPoint(touch->locationInView(this)) : nullptr;
    // Leaving the link ends the press for good: once `active_` is -1, later moves go to the base
    // class, and sliding back does not press the link again.
    if (link != activeLink()) {
        setActive(-1);
    }
}

void RichTextLabel::touchesEnded(const TouchSet& touches, Event* event) {
    if (active_ < 0) {
        View::touchesEnded(touches, event);
        return;
    }
    const Touch* touch = anyTouch(touches);
    const RichTextLink* link = touch ? linkAtPoint(touch->locationInView(this)) : nullptr;
    const bool hit = link == activeLink();
    // A copy, made before setActive clears the index and before the delegate runs, since a
    // delegate that sets a new text would clear `links_` during the call.
    const RichTextLink tapped = *activeLink();
    setActive(-1);
    if (!hit || !delegate_) {
        return;
    }
    switch (tapped.type) {
    case RichTextLink::Type::URL:
        delegate_->attributedLabelDidSelectLinkWithURL(this, tapped.url);
        break;
    case RichTextLink::Type::Address:
        delegate_->attributedLabelDidSelectLinkWithAddress(this, tapped.addressComponents);
        break;
    case RichTextLink::Type::PhoneNumber:
        delegate_->attributedLabelDidSelectLinkWithPhoneNumber(this, tapped.phoneNumber);
        break;
    }
}

void RichTextLabel::touchesCancelled(const TouchSet& touches, Event* event) {
    if (active_ < 0) {
        View::touchesCancelled(touches, event);
        return;
    }
    setActive(-1);
}

void RichTextLabel::draw(QPainter& painter, const QRectF&) {
    // layout() would measure a box without height as unlimited and draw the text outside the
    // label, so this case stops here.
    if (textBounds().height() <= 0 || styled_.text.isEmpty()) {
        return;
    }
    const Layout& laid = layout();
    const QPointF origin = textOrigin(laid);
    // Paints the fill first and the text over it. It is a closure because it may run on the
    // picture's painter or directly on the label's.
    const auto paint = [&](QPainter& target) {
        target.setRenderHint(QPainter::Antialiasing);
        if (const RichTextLink* link = activeLink();
            link && link->activeAttributes.backgroundFillColor.isValid()) {
            // The pressed look's fill, one rounded box per line of the link.
            const qreal radius = link->activeAttributes.backgroundCornerRadius;
            for (const Layout::Line& line : laid.lines) {
                // The part of the link that lies on this line, in source indices; a link wrapped
                // over two lines gets one box on each.
                const int from =
                    static_cast<int>(std::max<qsizetype>(link->range.location, line.start));
                const int to = static_cast<int>(
                    std::min<qsizetype>(link->range.end(), line.start + line.length));
                if (to <= from) {
                    continue;
                }
                const qreal x1 = line.line.cursorToX(from - line.offset);
                const qreal x2 = line.line.cursorToX(to - line.offset);
                // min and abs cover right-to-left text, where the end of a range lies left of its
                // start. The x values already include the line's position, so only the origin is
                // added.
                const QRectF box(origin + QPointF(std::min(x1, x2), line.top),
                                 QSizeF(std::abs(x2 - x1), line.height));
                QPainterPath path;
                path.addRoundedRect(box, radius, radius);
                target.fillPath(path, link->activeAttributes.backgroundFillColor);
            }
        }
        target.setPen(textColor_);
        OpacityLayer::drawText(target, bounds(), font_, 1, [&](QPainter& text) {
            if (laid.main) {
                laid.main->draw(&text, origin);
            }
            if (laid.tail) {
                laid.tail->draw(&text, origin);
            }
        });
    };
    // The lines as placed, and room for marks that reach out of them.
    QRectF area;
    for (const Layout::Line& line : laid.lines) {
        area = area.united(line.line.naturalTextRect().translated(origin));
        area = area.united(
            QRectF(origin + QPointF(line.x, line.top), QSizeF(line.width, line.height)));
    }
    // A quarter of the font's height on each side: 5 for a font 20 high.
    const qreal margin = QFontMetricsF(font_).height() / 4;
    area.adjust(-margin, -margin, margin, margin);
    QByteArray ink;
    QDataStream out(&ink, QIODevice::WriteOnly);
    // Inputs of the drawing that the layout does not record. The layout can outlive a change of
    // origin, for example, so the picture is given them along with the area.
    out << origin << textColor_ << painter.renderHints().toInt();
    painter.save();
    // When the picture reports that it did not draw, the same closure paints straight to the
    // label. The save and restore around this keep the pen and render hints of the caller's
    // painter unchanged.
    if (!laid.picture.draw(painter, area, ink, paint)) {
        paint(painter);
    }
    painter.restore();
}

} // namespace platform
