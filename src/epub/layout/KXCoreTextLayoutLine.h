#pragma once
// One laid-out line of the layout engine: a typesetter line placed at a baseline origin,
// with its metrics and glyph runs made on first use, the frame, glyph and caret queries that
// selection and drawing need, and the flags layout hands to drawing (hyphen, float block).
// Make it through std::make_shared: its glyph runs refer back to it weakly.

#include "epub/layout/KXCoreTextGlyphRun.h"
#include "platform/text/TextLine.h"
#include "platform/text/TextRange.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QPainterPath>

#include <memory>
#include <mutex>
#include <vector>

class QPainter;

// The attribute of the character that stands for a horizontal rule.
inline const QString kKXHorizontalRuleStyle = QStringLiteral("KXHorizontalRuleStyle");

class KXCoreTextLayoutLine : public std::enable_shared_from_this<KXCoreTextLayoutLine> {
public:
    // `initWithLine:` and `initWithLine:andLocationOffset:` — `offset` is added to the line's
    // string indexes when it was made from a substring starting there.
    explicit KXCoreTextLayoutLine(std::shared_ptr<const platform::TextLine> line,
                                  qint64 offset = 0);

    platform::TextRange stringRange() const;
    qint64 stringLocationOffset() const { return stringLocationOffset_; }
    qsizetype numberOfGlyphs() const;
    // Draws the line with its origin (baseline start) at `textPosition`.
    void drawInContext(QPainter* context, QPointF textPosition) const;
    // Every run's glyph outlines, moved to the baseline origin.
    QPainterPath newPathWithGlyphs() const;
    // The typesetter's justified copy for the factor and width, without offset; null when
    // the line cannot be justified.
    std::shared_ptr<KXCoreTextLayoutLine> justifiedLineWithFactor(double factor,
                                                                  double justificationWidth) const;
    std::vector<qsizetype> stringIndices() const;
    QRectF frameOfGlyphAtIndex(qsizetype index) const;
    std::vector<std::shared_ptr<KXCoreTextGlyphRun>>
    glyphRunsWithRange(platform::TextRange range) const;
    QRectF frameOfGlyphsWithRange(platform::TextRange range) const;
    // The ink bounds relative to the line's origin (the painter is not needed here).
    QRectF imageBoundsInContext(const QPainter* context) const;
    // The caret offset of a string index from the line's start, without the line's x.
    double offsetForStringIndex(qsizetype index) const;
    qint64 stringIndexForPosition(QPointF point) const;

    // (baseline x, baseline y − ascent, width, ascent + descent); the width is the largest
    // double for a horizontal rule.
    QRectF frame() const;
    void setFrame(const QRectF& frame) { storedFrame_ = frame; }
    double width() const;
    double ascent() const;
    void setAscent(double ascent);
    double descent() const;
    void setDescent(double descent);
    double leading() const;
    double trailingWhitespaceWidth() const;
    double calculatedLeading() const;
    bool isHorizontalRule() const;

    const std::vector<std::shared_ptr<KXCoreTextGlyphRun>>& glyphRuns() const;
    void setGlyphRuns(std::vector<std::shared_ptr<KXCoreTextGlyphRun>> runs);

    QPointF baselineOrigin() const { return baselineOrigin_; }
    void setBaselineOrigin(QPointF origin) { baselineOrigin_ = origin; }
    bool writingDirectionIsRightToLeft() const;
    void setWritingDirectionIsRightToLeft(bool rightToLeft);
    bool isInFloatBlock() const { return isInFloatBlock_; }
    void setIsInFloatBlock(bool inFloatBlock) { isInFloatBlock_ = inFloatBlock; }
    bool hasHyphenate() const { return hasHyphenate_; }
    void setHasHyphenate(bool hasHyphenate) { hasHyphenate_ = hasHyphenate; }

    QString description() const;

    const std::shared_ptr<const platform::TextLine>& line() const { return line_; }

private:
    void calculateMetrics() const;

    qint64 stringLocationOffset_ = 0;
    QRectF storedFrame_;
    std::shared_ptr<const platform::TextLine> line_;
    QPointF baselineOrigin_;
    bool writingDirectionIsRightToLeft_ = false;
    bool needsToDetectWritingDirection_ = true;
    bool isInFloatBlock_ = false;
    bool hasHyphenate_ = false;

    mutable std::recursive_mutex lock_;
    mutable bool didCalculateMetrics_ = false;
    mutable double ascent_ = 0;
    mutable double descent_ = 0;
    mutable double leading_ = 0;
    mutable double width_ = 0;
    mutable double trailingWhitespaceWidth_ = 0;
    mutable bool didMakeGlyphRuns_ = false;
    mutable std::vector<std::shared_ptr<KXCoreTextGlyphRun>> glyphRuns_;
};
