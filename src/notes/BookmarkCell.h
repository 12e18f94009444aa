#pragma once
// A row of the reader's bookmark list: the bookmark icon in the accent colour, the relative
// time of the bookmark and, under them, up to two lines of the text where it was set (line
// breaks folded into blanks; traditional characters while the reader shows those). In edit
// mode it shows the reader's selection mark. Coloured from the reader's palette when made.

#include "platform/components/RichTextLabel.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "reader-tools/ReaderBaseCell.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class ReadBookmark;

class BookmarkCell : public ReaderBaseCell {
    Q_OBJECT

public:
    static constexpr char kIconImageName[] = "Reader_Icon_List_Bookmark";

    struct Metrics {
        QPointF icon;
        qreal timeY;
        QPointF digest;
        qreal digestFontSize;
        qreal digestLineHeight;
        // Both sides of the digest together.
        qreal digestMargins;
        // Left inset of the separator under a row that is not the last of its section.
        qreal separatorInset;
        // The row height without its digest.
        qreal heightBase;
    };
    static constexpr Metrics kPhoneMetrics{{16, 14}, 14, {16, 38}, 16, 24, 32, 16, 52};
    static constexpr Metrics kPadMetrics{{24, 24}, 24, {24, 54}, 18, 26, 48, 24, 78};
    static Metrics metrics();

    static constexpr qreal kTimeGap = 14;
    static constexpr qreal kTimeWidth = 120;
    static constexpr qreal kTimeFontSize = 14;
    static constexpr int kDigestLines = 2;
    // Rows are measured in this font and line height on every device.
    static constexpr qreal kMeasureFontSize = 16;
    static constexpr qreal kMeasureLineHeight = 24;

    explicit BookmarkCell(CellStyle style = CellStyle::Default,
                          const QString& reuseIdentifier = QString());
    ~BookmarkCell() override;

    // The bookmark's digest with its line breaks folded.
    static QString textFromBookMark(const ReadBookmark& bookmark);
    // The height of a row `width` wide showing `bookmark`.
    static qreal cellHeight(const ReadBookmark& bookmark, qreal width);

    void updateBookmark(const ReadBookmark& bookmark);

    platform::ImageView* iconView() const { return iconView_; }
    platform::Label* timeLbl() const { return timeLbl_; }
    platform::RichTextLabel* digestLbl() const { return digestLbl_; }

protected:
    // The text the row shows for `bookmark`: textFromBookMark of the row's class.
    virtual QString textOf(const ReadBookmark& bookmark) const;
    // The row height for `text` at `width`.
    static qreal cellHeightForText(const QString& text, qreal width);
    void layoutSubviews() override;
    void updateEditControlIcon() override;

private:
    QPointer<platform::ImageView> iconView_;
    QPointer<platform::Label> timeLbl_;
    QPointer<platform::RichTextLabel> digestLbl_;
};
