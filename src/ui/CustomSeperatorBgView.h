#pragma once
// The view behind a list row's content: it fills the row and draws the row's bottom separator
// and optional top line, or, on a tablet, the row as a slice of a rounded card inset from both
// sides (first, middle, last or only row of a group). Lines are 1 point wide, centred on the
// view's edge, so only their inner half shows.

#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

class CustomSeperatorLineCell;

class CustomSeperatorBgView : public platform::View {
    Q_OBJECT

public:
    // Bits of cellPosition().
    enum Position : int { First = 1, Middle = 2, Last = 4, Only = First | Last };
    static constexpr qreal kCardInset = 32;
    static constexpr qreal kCardCornerRadius = 6;

    explicit CustomSeperatorBgView(const QRectF& frame = QRectF());

    // The fill; the view's own platform background stays clear. Invalid: row grey.
    QColor bgColor() const { return bgColor_; }
    void setBackgroundColor(const QColor& color);

    // The card look (drawn only on a tablet).
    bool style() const { return style_; }
    void setStyle(bool style);
    bool drawHeadLine() const { return drawHeadLine_; }
    void setDrawHeadLine(bool draw);
    bool shouldDrawSeperatorLine() const { return shouldDrawSeperatorLine_; }
    void setShouldDrawSeperatorLine(bool draw);
    // Suppresses the bottom separator of the plain look; no redraw.
    bool ignorePlainLines() const { return ignorePlainLines_; }
    void setIgnorePlainLines(bool ignore) { ignorePlainLines_ = ignore; }
    int cellPosition() const { return cellPosition_; }
    void setCellPosition(int position);
    qreal separatorLineInset() const { return separatorLineInset_; }
    void setSeparatorLineInset(qreal inset);
    qreal separatorLineTailInset() const { return separatorLineTailInset_; }
    void setSeparatorLineTailInset(qreal inset);
    // Invalid: separator grey.
    QColor seperatorColor() const { return seperatorColor_; }
    void setSeperatorColor(const QColor& color);

    CustomSeperatorLineCell* cell() const;
    void setCell(CustomSeperatorLineCell* cell);

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    template <class T>
    void change(T& field, const T& value);
    void drawGrouped(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& line);

    QColor bgColor_;
    bool style_ = false;
    bool drawHeadLine_ = false;
    bool shouldDrawSeperatorLine_ = false;
    bool ignorePlainLines_ = false;
    int cellPosition_ = 0;
    qreal separatorLineInset_ = 0;
    qreal separatorLineTailInset_ = 0;
    QColor seperatorColor_;
    QPointer<CustomSeperatorLineCell> cell_;
};
