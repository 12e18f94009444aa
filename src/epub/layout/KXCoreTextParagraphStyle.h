#pragma once
// The layout engine's editable description of a paragraph (indents, spacing, line heights,
// alignment, direction, tab stops, and the lists and block boxes it sits in), turned into the
// typesetter's immutable paragraph style and read back from one through a shared cache.

#include "platform/text/ParagraphStyle.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

class KXCSSListStyle;
class KXTextBlock;

class KXCoreTextParagraphStyle {
public:
    // Defaults: tab interval 36, natural alignment and direction, every other length 0.
    KXCoreTextParagraphStyle() = default;
    // `initWithCTParagraphStyle:`: the settings of a platform style, with the spacing taken
    // back out of the line height multiple; lists and blocks empty.
    explicit KXCoreTextParagraphStyle(const platform::ParagraphStyle& style);

    // A fresh default style on every call.
    static std::shared_ptr<KXCoreTextParagraphStyle> defaultParagraphStyle();
    // The one editable style of every platform style with these settings, made on first
    // request and shared from then on. It is shared, so it is answered read-only: edit a copy().
    static std::shared_ptr<const KXCoreTextParagraphStyle>
    paragraphStyleWithCTParagraphStyle(const platform::ParagraphStyle& style);
    // The cache key: the platform style's description without any "0x…" address.
    static QString niceKeyFromParagraghStyle(const platform::ParagraphStyle& style);

    // The platform style of these settings (list indent, lists and blocks are not part of it).
    platform::ParagraphStyle createCTParagraphStyle() const;
    // Appends a stop; a location that is not a finite number is refused.
    void addTabStopAtPosition(double position, platform::ParagraphAlignment alignment);
    // "text-align", "line-height" and "direction" declarations; nothing when none applies.
    std::optional<QString> cssStyleRepresentation() const;
    // Every field copied; the lists hold the same list-style and block objects.
    std::shared_ptr<KXCoreTextParagraphStyle> copy() const;

    double firstLineHeadIndent() const { return firstLineHeadIndent_; }
    void setFirstLineHeadIndent(double value) { firstLineHeadIndent_ = value; }
    double defaultTabInterval() const { return defaultTabInterval_; }
    void setDefaultTabInterval(double value) { defaultTabInterval_ = value; }
    double paragraphSpacingBefore() const { return paragraphSpacingBefore_; }
    void setParagraphSpacingBefore(double value) { paragraphSpacingBefore_ = value; }
    double paragraphSpacing() const { return paragraphSpacing_; }
    void setParagraphSpacing(double value) { paragraphSpacing_ = value; }
    double headIndent() const { return headIndent_; }
    void setHeadIndent(double value) { headIndent_ = value; }
    double listIndent() const { return listIndent_; }
    void setListIndent(double value) { listIndent_ = value; }
    double lineHeightMultiple() const { return lineHeightMultiple_; }
    void setLineHeightMultiple(double value) { lineHeightMultiple_ = value; }
    double minimumLineHeight() const { return minimumLineHeight_; }
    void setMinimumLineHeight(double value) { minimumLineHeight_ = value; }
    double maximumLineHeight() const { return maximumLineHeight_; }
    void setMaximumLineHeight(double value) { maximumLineHeight_ = value; }
    platform::ParagraphAlignment alignment() const { return alignment_; }
    void setAlignment(platform::ParagraphAlignment value) { alignment_ = value; }
    platform::WritingDirection baseWritingDirection() const { return baseWritingDirection_; }
    void setBaseWritingDirection(platform::WritingDirection value) {
        baseWritingDirection_ = value;
    }
    // Nothing until the first stop is added or stops are set.
    const std::optional<std::vector<platform::TextTab>>& tabStops() const { return tabStops_; }
    void setTabStops(std::optional<std::vector<platform::TextTab>> stops) {
        tabStops_ = std::move(stops);
    }
    // The lists the paragraph is in, outermost first.
    const QList<std::shared_ptr<KXCSSListStyle>>& textLists() const { return textLists_; }
    void setTextLists(QList<std::shared_ptr<KXCSSListStyle>> lists) {
        textLists_ = std::move(lists);
    }
    // The CSS block boxes the paragraph is in, outermost first.
    const QList<std::shared_ptr<KXTextBlock>>& textBlocks() const { return textBlocks_; }
    void setTextBlocks(QList<std::shared_ptr<KXTextBlock>> blocks) {
        textBlocks_ = std::move(blocks);
    }

private:
    static constexpr double kDefaultTabInterval = 36;

    double firstLineHeadIndent_ = 0;
    double defaultTabInterval_ = kDefaultTabInterval;
    double paragraphSpacingBefore_ = 0;
    double paragraphSpacing_ = 0;
    double headIndent_ = 0;
    double listIndent_ = 0;
    double lineHeightMultiple_ = 0;
    double minimumLineHeight_ = 0;
    double maximumLineHeight_ = 0;
    platform::ParagraphAlignment alignment_ = platform::ParagraphAlignment::Natural;
    platform::WritingDirection baseWritingDirection_ = platform::WritingDirection::Natural;
    std::optional<std::vector<platform::TextTab>> tabStops_;
    QList<std::shared_ptr<KXCSSListStyle>> textLists_;
    QList<std::shared_ptr<KXTextBlock>> textBlocks_;
};
