#pragma once
// The base of the app's list rows: instead of the table's separators, its background view
// draws the row's fill, its bottom separator, an optional top line and, on a tablet, the
// rounded card look of a group of rows. The selected background is drawn the same way in the
// selected grey. The setters store their value and pass it on to the two background views.

#include "platform/views/TableViewCell.h"

#include <QtGui/QColor>

class CustomSeperatorBgView;
class QPainter;

class CustomSeperatorLineCell : public platform::TableViewCell {
    Q_OBJECT

public:
    explicit CustomSeperatorLineCell(CellStyle style = CellStyle::Default,
                                     const QString& reuseIdentifier = QString());

    // The background view when it is a CustomSeperatorBgView, else nullptr.
    CustomSeperatorBgView* bgView() const;

    bool csStyle() const { return csStyle_; }
    void setCsStyle(bool csStyle);
    bool drawHeadLine() const { return drawHeadLine_; }
    void setDrawHeadLine(bool draw);
    bool shouldDrawSeperatorLine() const { return shouldDrawSeperatorLine_; }
    void setShouldDrawSeperatorLine(bool draw);
    // 1 first, 2 middle, 4 last, 5 the only row of a group.
    int cellPosition() const { return cellPosition_; }
    virtual void setCellPosition(int position);
    // Setting either inset also turns the bottom separator on.
    qreal separatorLineInset() const { return separatorLineInset_; }
    void setSeparatorLineInset(qreal inset);
    qreal separatorLineTailInset() const { return separatorLineTailInset_; }
    void setSeparatorLineTailInset(qreal inset);
    QColor selectedBgColor() const { return selectedBgColor_; }
    void setSelectedBgColor(const QColor& color);
    QColor bgColor() const { return bgColor_; }
    void setBgColor(const QColor& color) { setBackgroundColor(color); }
    // Any colour given to the row becomes its background view's fill; the row's own platform
    // background stays clear.
    void setBackgroundColor(const QColor& color);

    // Called by the background view after its own drawing, with the part drawn and the
    // painter (still clipped to the card in the card look). Empty here.
    virtual void drawOther(const QRectF& rect, QPainter& context);

    // A touch in a tablet card's side margins, on the content or the background, hits nothing.
    platform::View* hitTest(const QPointF& point, platform::Event* event) override;

    // On a tablet, the card look on exactly when the controller answers slideParentVC (an
    // invokable `QObject* slideParentVC()`) and is not shown inside a slide-in panel; off in
    // every other case.
    void adjustCSStyleWithVC(QObject* controller);

protected:
    CustomSeperatorBgView* selectedBgView() const;
    // The platform's layout shows the accessory view; a row keeps it hidden when it was.
    void layoutSubviews() override;

private:
    bool csStyle_ = false;
    bool drawHeadLine_ = false;
    bool shouldDrawSeperatorLine_ = false;
    int cellPosition_ = 0;
    qreal separatorLineInset_ = 0;
    qreal separatorLineTailInset_ = 0;
    QColor selectedBgColor_;
    QColor bgColor_;
};
