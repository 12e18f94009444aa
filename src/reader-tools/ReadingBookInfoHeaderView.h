#pragma once
// The header above a book's catalogue: the book's title and, when there is one, its author,
// centred one above the other. It stays pinned at the top while the list is pulled down (the
// owner passes the table's offset) and knows the height its labels need; the owner sizes it
// from that height.

#include "platform/components/RichTextLabel.h"
#include "ui/FixedTableHeaderView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

namespace platform {
class TableView;
}

class ReadingBookInfoHeaderView : public FixedTableHeaderView {
    Q_OBJECT

public:
    static constexpr qreal kPadInset = 48;
    static constexpr qreal kPhoneTopInset = 14;
    static constexpr qreal kPhoneSideInset = 16;
    static constexpr qreal kPhoneBottomInset = 14;
    static constexpr qreal kPadTitleFontSize = 18;
    static constexpr qreal kPhoneTitleFontSize = 16;
    static constexpr qreal kPadAuthorFontSize = 14;
    static constexpr qreal kPhoneAuthorFontSize = 12;
    static constexpr qreal kPadLineHeight = 26;
    static constexpr qreal kPhoneLineHeight = 24;
    static constexpr qreal kTextAlpha = 0.75;

    ReadingBookInfoHeaderView(const QRectF& frame, const QString& title, const QString& author);

    platform::RichTextLabel* titleLabel() const { return titleLabel_; }
    // nullptr for a book without author.
    platform::RichTextLabel* authorLabel() const { return authorLabel_; }
    // The height the labels need, insets included.
    qreal height() const { return height_; }

    // The owner sizes the header from height().
    QSizeF sizeThatFits(const QSizeF& size) const override;

    // A header `width` wide for the book, sized to its texts and set as the table's header;
    // none when both title and author are empty.
    static ReadingBookInfoHeaderView* installIn(platform::TableView& table, qreal width,
                                                const QString& title, const QString& author);
    // Sizes the header to its texts again when they need another height (after a new width)
    // and sets it as the table's header once more.
    void refitIn(platform::TableView& table);

protected:
    void layoutSubviews() override;

private:
    // Places the labels for `width` and works out height().
    void layoutLabels(qreal width);

    QPointer<platform::RichTextLabel> titleLabel_;
    QPointer<platform::RichTextLabel> authorLabel_;
    qreal height_ = 0;
};
