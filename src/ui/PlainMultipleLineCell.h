#pragma once
// A detail row: a bold one-line title above a text of a few lines, and an arrow; the class
// computes the row height a text needs.

#include "platform/components/RichTextLabel.h"
#include "ui/CustomSeperatorLineCell.h"

#include <QtCore/QPointer>

class PlainMultipleLineCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr const char* kArrowImageName = "Icon_Arrow_Right";
    static constexpr const char* kTextFontName = "HelveticaNeue";
    // The glyphs of the title start this far below the row's top.
    static constexpr qreal kTopInset = 14;
    static constexpr int kDefaultTextLines = 4;
    // Of a text that is empty once its blanks are dropped.
    static constexpr qreal kBlankHeight = 30;

    // The height of a row showing `text` (blanks folded to single spaces) in `width` within
    // `lines` lines.
    static qreal cellHeight(const QString& text, qreal width, int lines);

    // Only the reuse identifier is used; screens set the title with setTitle().
    PlainMultipleLineCell(qreal width, const QString& cellIndentifier, const QString& title);

    void setTitle(const QString& title);
    // Sets the line limit, then the text (shown as given).
    void setText(const QString& text, int numberOfLines);

    platform::RichTextLabel* titleLbl() const { return titleLbl_; }
    platform::RichTextLabel* multipleLineLbl() const { return multipleLineLbl_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::RichTextLabel> titleLbl_;
    QPointer<platform::RichTextLabel> multipleLineLbl_;
};
