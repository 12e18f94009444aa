/*
 * Converts between the platform's paragraph style and an editable object, and writes that object
 * out as CSS declarations. Reading goes through a process-wide cache of two maps under one mutex:
 * an exact lookup by value first, then one by the style's textual description, whose result is
 * remembered for the exact value. Cached objects are shared and const, so a caller that wants
 * changes takes a copy, sets its fields and builds a new platform style from it. Line break mode
 * and line spacing count in the exact lookup but have no field in the editable object.
 */
#include "epub/layout/KXCoreTextParagraphStyle.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <cmath>
#include <mutex>
#include <unordered_map>

namespace {

// Each declaration ends in a semicolon, so cssStyleRepresentation can join them without
// separators.
const QString kTextAlignLeft = QStringLiteral("text-align:left;");
const QString kTextAlignRight = QStringLiteral("text-align:right;");
const QString kTextAlignCenter = QStringLiteral("text-align:center;");
const QString kTextAlignJustify = QStringLiteral("text-align:justify;");
const char kLineHeightFormat[] = "line-height:%.2fem;";
const QString kDirectionLtr = QStringLiteral("direction:ltr;");
const QString kDirectionRtl = QStringLiteral("direction:rtl;");
const QString kAddressPattern = QStringLiteral("0x[0123456789abcdef]{1,8}");

// Paragraph spacing travels through the platform style as 32-bit floats. The float is volatile
// because GCC 12's SLP vectoriser drops a double→float→double round trip of two neighbouring
// fields at -O2.
double throughFloat(double value) {
    const volatile float narrowed = float(value);
    return double(narrowed);
}

// Hashes the exact settings, with -0 and +0 alike as the style's == has them.
std::size_t exactHash(const platform::ParagraphStyle& style) {
    // Adding +0.0 turns -0 into +0 and leaves other numbers as they are; equal styles must hash
    // alike or the map would miss them.
    const auto bits = [](double value) { return qHash(value + 0.0); };
    std::size_t seed = qHashMulti(0, int(style.alignment), int(style.lineBreakMode),
                                  int(style.baseWritingDirection));
    for (const double value :
         {style.firstLineHeadIndent, style.headIndent, style.tailIndent, style.lineHeightMultiple,
          style.minimumLineHeight, style.maximumLineHeight, style.lineSpacing,
          style.paragraphSpacing, style.paragraphSpacingBefore, style.defaultTabInterval}) {
        seed = qHashMulti(seed, bits(value));
    }
    // The seed is chained from stop to stop, so the order of the tab stops counts in the hash.
    for (const platform::TextTab& tab : style.tabStops) {
        seed = qHashMulti(seed, int(tab.alignment), bits(tab.location));
    }
    return seed;
}

struct ExactStyleHash {
    std::size_t operator()(const platform::ParagraphStyle& style) const { return exactHash(style); }
};

// The mutex guards both maps, which point to the same objects. Nothing here removes an entry, so a
// cached style lives as long as the process.
struct EditableStyleCache {
    std::mutex mutex;
    // Keyed by the style's description, which rounds its lengths: styles that read the same
    // share one entry.
    QHash<QString, std::shared_ptr<const KXCoreTextParagraphStyle>> styles;
    // The entry each exact setting found there, so that a style seen before is answered
    // without writing its description again.
    std::unordered_map<platform::ParagraphStyle, std::shared_ptr<const KXCoreTextParagraphStyle>,
                       ExactStyleHash>
        exact;

    static EditableStyleCache& shared() {
        static EditableStyleCache instance;
        return instance;
    }
};

} // namespace

KXCoreTextParagraphStyle::KXCoreTextParagraphStyle(const platform::ParagraphStyle& style)
    : firstLineHeadIndent_(style.firstLineHeadIndent)
    , defaultTabInterval_(style.defaultTabInterval)
    , paragraphSpacingBefore_(style.paragraphSpacingBefore)
    , paragraphSpacing_(style.paragraphSpacing)
    , headIndent_(style.headIndent)
    , lineHeightMultiple_(style.lineHeightMultiple)
    , minimumLineHeight_(style.minimumLineHeight)
    , maximumLineHeight_(style.maximumLineHeight)
    , alignment_(style.alignment)
    , baseWritingDirection_(style.baseWritingDirection) {
    // An empty list leaves tabStops_ unset, the same state as in a default style.
    if (!style.tabStops.empty()) {
        tabStops_ = style.tabStops;
    }
    // A multiple of 0 would divide by zero, so the spacing is then kept as it is. Otherwise a
    // spacing of 12 under a multiple of 1.5 is held as 8.
    if (lineHeightMultiple_ != 0) {
        if (paragraphSpacing_ != 0) {
            paragraphSpacing_ /= lineHeightMultiple_;
        }
        if (paragraphSpacingBefore_ != 0) {
            paragraphSpacingBefore_ /= lineHeightMultiple_;
        }
    }
}

std::shared_ptr<KXCoreTextParagraphStyle> KXCoreTextParagraphStyle::defaultParagraphStyle() {
    return std::make_shared<KXCoreTextParagraphStyle>();
}

std::shared_ptr<const KXCoreTextParagraphStyle>
KXCoreTextParagraphStyle::paragraphStyleWithCTParagraphStyle(
    const platform::ParagraphStyle& style) {
    auto& cache = EditableStyleCache::shared();
    // A style with a NaN never equals itself and would fill the exact map with copies.
    const bool comparable = style == style;
    if (comparable) {
        // This lock ends with the block, so the description below is written without holding up
        // other threads.
        std::lock_guard lock(cache.mutex);
        if (const auto found = cache.exact.find(style); found != cache.exact.end()) {
            return found->second;
        }
    }
    const QString key = niceKeyFromParagraghStyle(style);
    std::lock_guard lock(cache.mutex);
    // Another thread may have filled the entry since the first lookup, hence the test for null.
    // The first style with a given description decides the values; a later one that differs only
    // by rounding gets that same object.
    auto& entry = cache.styles[key];
    if (!entry) {
        entry = std::make_shared<const KXCoreTextParagraphStyle>(style);
    }
    if (comparable) {
        cache.exact.emplace(style, entry);
    }
    return entry;
}

QString KXCoreTextParagraphStyle::niceKeyFromParagraghStyle(const platform::ParagraphStyle& style) {
    // Case is ignored, so 0x1A2B is removed as well as 0x1a2b. An address left in the key would
    // keep styles with equal settings from sharing an entry.
    static const QRegularExpression address(kAddressPattern,
                                            QRegularExpression::CaseInsensitiveOption);
    return style.description().remove(address);
}

platform::ParagraphStyle KXCoreTextParagraphStyle::createCTParagraphStyle() const {
    // Settings not assigned below, such as line spacing and line break mode, keep the platform
    // style's defaults.
    platform::ParagraphStyle style;
    style.alignment = alignment_;
    style.firstLineHeadIndent = firstLineHeadIndent_;
    style.defaultTabInterval = defaultTabInterval_;
    if (tabStops_) {
        style.tabStops = *tabStops_;
    }
    style.paragraphSpacing = throughFloat(paragraphSpacing_);
    style.paragraphSpacingBefore = throughFloat(paragraphSpacingBefore_);
    style.headIndent = headIndent_;
    style.baseWritingDirection = baseWritingDirection_;
    style.lineHeightMultiple = lineHeightMultiple_;
    style.minimumLineHeight = minimumLineHeight_;
    style.maximumLineHeight = maximumLineHeight_;
    return style;
}

void KXCoreTextParagraphStyle::addTabStopAtPosition(double position,
                                                    platform::ParagraphAlignment alignment) {
    // A NaN location would also make the built style unequal to itself and so shut it out of the
    // exact lookup.
    if (!std::isfinite(position)) {
        return;
    }
    if (!tabStops_) {
        tabStops_.emplace();
    }
    // Stops stay in the order of the calls; they are neither sorted nor checked for duplicates.
    tabStops_->push_back({alignment, position});
}

// Centred text with a multiple of 1.5, right to left, gives
// "text-align:center;line-height:1.50em;direction:rtl;".
std::optional<QString> KXCoreTextParagraphStyle::cssStyleRepresentation() const {
    QString css;
    switch (alignment_) {
    case platform::ParagraphAlignment::Left:
        css += kTextAlignLeft;
        break;
    case platform::ParagraphAlignment::Right:
        css += kTextAlignRight;
        break;
    case platform::ParagraphAlignment::Center:
        css += kTextAlignCenter;
        break;
    case platform::ParagraphAlignment::Justified:
        css += kTextAlignJustify;
        break;
    case platform::ParagraphAlignment::Natural:
        break;
    }
    // Both 0, the default, and 1 leave the line height undeclared.
    if (lineHeightMultiple_ != 0 && lineHeightMultiple_ != 1) {
        css += QString::asprintf(kLineHeightFormat, lineHeightMultiple_);
    }
    switch (baseWritingDirection_) {
    case platform::WritingDirection::LeftToRight:
        css += kDirectionLtr;
        break;
    case platform::WritingDirection::RightToLeft:
        css += kDirectionRtl;
        break;
    case platform::WritingDirection::Natural:
        break;
    }
    if (css.isEmpty()) {
        return std::nullopt;
    }
    return css;
}

// The spacing is copied as held, without a trip through the platform style that would divide it by
// the multiple again. A field added to the class needs a line here, or copies would silently keep
// its default.
std::shared_ptr<KXCoreTextParagraphStyle> KXCoreTextParagraphStyle::copy() const {
    auto copy = std::make_shared<KXCoreTextParagraphStyle>();
    copy->setFirstLineHeadIndent(firstLineHeadIndent_);
    copy->setDefaultTabInterval(defaultTabInterval_);
    copy->setParagraphSpacingBefore(paragraphSpacingBefore_);
    copy->setParagraphSpacing(paragraphSpacing_);
    copy->setHeadIndent(headIndent_);
    copy->setListIndent(listIndent_);
    copy->setLineHeightMultiple(lineHeightMultiple_);
    copy->setMinimumLineHeight(minimumLineHeight_);
    copy->setMaximumLineHeight(maximumLineHeight_);
    copy->setAlignment(alignment_);
    copy->setBaseWritingDirection(baseWritingDirection_);
    copy->setTabStops(tabStops_);
    copy->setTextLists(textLists_);
    copy->setTextBlocks(textBlocks_);
    return copy;
}
