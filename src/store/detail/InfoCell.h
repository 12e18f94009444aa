#pragma once
// A row of the book information page: the label of the row small and grey in the detail text
// label at the top, the value below it in a rich-text label of any number of lines.

#include "src/ui/CustomSeperatorLineCell.h"

#include "platform/components/RichTextLabel.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class InfoCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr qreal kSideInset = 21;
    static constexpr qreal kKeyCentreY = 12;
    static constexpr qreal kValueTop = 24;
    static constexpr qreal kHeightExtra = 30;
    static constexpr qreal kKeyFontSize = 12;
    static constexpr qreal kValueFontSize = 14;
    static constexpr qreal kValueLineHeight = 18;
    static constexpr int kKeyGrey = 179;
    static constexpr int kValueGrey = 51;
    static constexpr int kBackgroundGrey = 252;
    static constexpr qreal kDefaultSeparatorInset = 20;

    // Always in the subtitle style: the style given by a table's cell registration is ignored.
    explicit InfoCell(CellStyle style = CellStyle::Subtitle,
                      const QString& reuseIdentifier = QString());

    // The height of a row whose value is `text` on a page `width` wide.
    static qreal heightWithMainContentInWidth(const QString& text, qreal width);

    platform::RichTextLabel* titleL() const { return titleL_; }
    void setText(const QString& text);

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::RichTextLabel> titleL_;
};
