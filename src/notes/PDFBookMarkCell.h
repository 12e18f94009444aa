#pragma once
// A row of a PDF book's bookmark list: the bookmark row showing the chapter title of the page
// (trimmed) instead of a digest, and the page number at the right of the time.

#include "notes/BookmarkCell.h"

class PDFBookMarkCell : public BookmarkCell {
    Q_OBJECT

public:
    struct PageMetrics {
        qreal y;
        qreal width;
        qreal rightMargin;
    };
    static constexpr PageMetrics kPhonePageMetrics{14, 64, 16};
    static constexpr PageMetrics kPadPageMetrics{24, 96, 24};
    static PageMetrics pageMetrics();
    static constexpr qreal kPageFontSize = 14;

    explicit PDFBookMarkCell(CellStyle style = CellStyle::Default,
                             const QString& reuseIdentifier = QString());
    ~PDFBookMarkCell() override;

    // The bookmark's chapter title without white space or line breaks at either end.
    static QString textFromBookMark(const ReadBookmark& bookmark);
    // The height of a row `width` wide showing `bookmark`'s title.
    static qreal cellHeight(const ReadBookmark& bookmark, qreal width);

    // The base's filling, then the page number.
    void updateBookmark(const ReadBookmark& bookmark);

    platform::Label* pageLable() const { return pageLable_; }

protected:
    QString textOf(const ReadBookmark& bookmark) const override;
    void layoutSubviews() override;

private:
    QPointer<platform::Label> pageLable_;
};
