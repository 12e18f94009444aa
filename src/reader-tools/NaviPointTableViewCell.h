#pragma once
// A row of a book's catalogue: the entry's title indented by its level (bold at the top level,
// converted to traditional characters while the reader shows those) and its page number in a
// column at the right. A row is disabled (grey) when its entry cannot be opened, and current
// (accent colours) when it is the entry the reader is in; selecting a row makes it current.
// The row height comes from the stored title alone, so it never needs the book's chapters.

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"
#include "reader-tools/ReaderBaseCell.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class NaviPointTableViewCell : public ReaderBaseCell {
    Q_OBJECT

public:
    // Indent step I, page column width W, row top inset T and the height added to the text.
    static constexpr qreal kPadIndent = 24;
    static constexpr qreal kPhoneIndent = 16;
    static constexpr qreal kPadPageWidth = 96;
    static constexpr qreal kPhonePageWidth = 64;
    static constexpr qreal kPadTopInset = 15;
    static constexpr qreal kPhoneTopInset = 14;
    static constexpr qreal kPadAddedHeight = 30;
    static constexpr qreal kPhoneAddedHeight = 28;
    static constexpr qreal kPadPageFontSize = 16;
    static constexpr qreal kPhonePageFontSize = 14;

    explicit NaviPointTableViewCell(CellStyle style = CellStyle::Default,
                                    const QString& reuseIdentifier = QString());

    static qreal indent();
    static qreal pageWidth();
    static qreal topInset();

    // The height of a row showing `title` at `level` in a table `width` wide.
    static qreal cellHeightForTitle(const QString& title, qint64 level, qreal width);
    // The title's width at `level` for the row's current width: width - (level + 2) I - W.
    qreal labelWidthWithLevel(qint64 level) const;
    void updateTitle(const QString& title, qint64 level);

    platform::RichTextLabel* titleLbl() const { return titleLbl_; }
    platform::Label* pageLbl() const { return pageLbl_; }

    bool disabled() const { return disabled_; }
    void setTextDisabled(bool disabled);
    bool isCurrent() const { return isCurrent_; }
    void setIsCurrent(bool isCurrent);
    void updateTextColors();

    void setSelected(bool selected, bool animated) override;

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::RichTextLabel> titleLbl_;
    QPointer<platform::Label> pageLbl_;
    qint64 level_ = 0;
    bool disabled_ = false;
    bool isCurrent_ = false;
};
