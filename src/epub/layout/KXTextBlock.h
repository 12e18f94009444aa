#pragma once
// One CSS block box of styled text: margins, padding, borders, background, float and width
// constraints, plus the geometry one layout computes for it (origin, resolved content width,
// height laid out so far, wrap position beside a float).

#include "epub/layout/KXSizeInfo.h"
#include "platform/core/EdgeInsets.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <array>
#include <memory>
#include <mutex>
#include <optional>

class KXTextBlock {
public:
    enum FloatStyle : qint32 { FloatNone = 0, FloatLeft = 1, FloatRight = 2 };
    enum MarginIndex { MarginTop = 0, MarginLeft = 1, MarginBottom = 2, MarginRight = 3 };
    enum BorderStyle {
        BorderNone = 0,
        BorderHidden = 1,
        BorderSolid = 2,
        BorderDotted = 3,
        BorderDashed = 4,
        BorderDouble = 5
    };

    using Colors = std::array<QColor, 4>;
    using Margins = std::array<KXSizeInfo, 4>;

    // Not floating, width 100%, not placed, no borders (coloured red), margins auto.
    KXTextBlock();
    KXTextBlock(const KXTextBlock&) = delete;
    KXTextBlock& operator=(const KXTextBlock&) = delete;

    // The style values (float, widths, margins, padding, borders, background) with fresh
    // geometry and no parent, so the copy can be laid out on its own.
    std::shared_ptr<KXTextBlock> copy() const;

    // Geometry, in points.
    double pixelValueOfMargin(int index) const;
    QPointF origin() const { return frame_.topLeft(); }
    bool hasSetOrigin() const;
    void resetOrigin(QPointF origin);
    QPointF contentOrigin() const;
    double contentOriginX() const;
    double contentWidth() const;
    double contentHeight() const;
    double boxWidth() const;
    double boxHeight() const { return contentHeight(); }
    QRectF frameOfBlock() const;
    double widthIn(double width) const;

    // Layout steps of the layout frame.
    void caculateBox(double availableWidth);
    void addSubFrame(const QRectF& lineFrame);
    void resetBoxFrame();

    // Style fields. The atomic ones take the block's lock.
    platform::EdgeInsets padding() const;
    void setPadding(const platform::EdgeInsets& padding);
    platform::EdgeInsets border() const;
    void setBorder(const platform::EdgeInsets& border);
    // Style codes of top, left, bottom, right held as doubles.
    platform::EdgeInsets borderStyle() const;
    void setBorderStyle(const platform::EdgeInsets& styles);
    Colors borderColor() const;
    void setBorderColor(const Colors& colors);
    KXSizeInfo widthInfo() const;
    void setWidthInfo(const KXSizeInfo& info);

    const std::optional<QColor>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<QColor> color) { backgroundColor_ = std::move(color); }
    qint32 floatStyle() const { return floatStyle_; }
    void setFloatStyle(qint32 style) { floatStyle_ = style; }
    // A right float written inside a line of text (a poem's line number after its line): it
    // stands level with that line when the line leaves it room.
    bool isBesidePreviousLine() const { return besidePreviousLine_; }
    // A table cell's box, set by the layout frame: its box is exactly its grid cell.
    bool isTableCell() const { return tableCell_; }
    void setIsTableCell(bool on) { tableCell_ = on; }
    void setIsBesidePreviousLine(bool on) { besidePreviousLine_ = on; }
    const std::optional<KXSizeInfo>& minWidthInfo() const { return minWidthInfo_; }
    void setMinWidthInfo(std::optional<KXSizeInfo> info) { minWidthInfo_ = info; }
    const std::optional<KXSizeInfo>& maxWidthInfo() const { return maxWidthInfo_; }
    void setMaxWidthInfo(std::optional<KXSizeInfo> info) { maxWidthInfo_ = info; }
    const Margins& margins() const { return margins_; }
    KXSizeInfo& margin(int index) { return margins_.at(index); }
    void setMargins(const Margins& margins) { margins_ = margins; }
    double minHeight() const { return minHeight_; }
    void setMinHeight(double height) { minHeight_ = height; }

    // Layout fields.
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame) { frame_ = frame; }
    double remainHeight() const { return remainHeight_; }
    void setRemainHeight(double height) { remainHeight_ = height; }
    double caculatedContentWidth() const { return caculatedContentWidth_; }
    void setCaculatedContentWidth(double width) { caculatedContentWidth_ = width; }
    bool hasCaculatePercent() const { return hasCaculatePercent_; }
    // Clearing it also forgets the resolved content width.
    void setHasCaculatePercent(bool on);
    bool hasAnySubFrame() const { return hasAnySubFrame_; }
    void setHasAnySubFrame(bool on) { hasAnySubFrame_ = on; }
    bool hasFinishedLayout() const { return hasFinishedLayout_; }
    // A change moves the wrap origin to the box's top.
    void setHasFinishedLayout(bool on);
    double wrapOriginY() const { return wrapOriginY_; }
    // Only moves down, and never below the box.
    void setWrapOriginY(double y);
    // The enclosing box, set by the layout frame; not owned.
    std::shared_ptr<KXTextBlock> parentBlock() const { return parentBlock_.lock(); }
    void setParentBlock(const std::shared_ptr<KXTextBlock>& parent) { parentBlock_ = parent; }

private:
    mutable std::mutex lock_;
    platform::EdgeInsets padding_;
    std::optional<QColor> backgroundColor_;
    QRectF frame_{-1, -1, 0, 0};
    double remainHeight_ = 0;
    bool hasCaculatePercent_ = false;
    bool hasAnySubFrame_ = false;
    bool hasFinishedLayout_ = false;
    qint32 floatStyle_ = FloatNone;
    bool besidePreviousLine_ = false;
    bool tableCell_ = false;
    std::weak_ptr<KXTextBlock> parentBlock_;
    KXSizeInfo widthInfo_{1.0, true, true};
    std::optional<KXSizeInfo> minWidthInfo_;
    std::optional<KXSizeInfo> maxWidthInfo_;
    double caculatedContentWidth_ = -1;
    Margins margins_;
    Colors borderColor_;
    double minHeight_ = 0;
    double wrapOriginY_ = 0;
    platform::EdgeInsets border_;
    platform::EdgeInsets borderStyle_;
};
