#pragma once
// The title row over a book set shown as a grid of covers: the title at the left, the "更多"
// link text and an arrow at the right, all on one text line near the row's bottom. The class
// also answers how many covers a grid row holds and the spacing between them, which the grid's
// sections take from their title row.

#include "src/store/BSBasicCell.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QString>

class BSBookSetTitleCell : public BSBasicCell {
    Q_OBJECT

public:
    static constexpr const char* kArrowImageName = "Icon_Arrow_Right";
    static constexpr const char* kMoreText = "更多";

    explicit BSBookSetTitleCell(const QRectF& frame = QRectF());
    ~BSBookSetTitleCell() override;

    // (w - both side insets, 90 / 46).
    static QSizeF itemSizeInsize(const QSizeF& size);
    // The side insets of a grid section.
    static platform::EdgeInsets edgeInsets();
    // The spacing between the covers of a grid row, in whole points.
    static double minimumInteritemSpacing();
    // Covers in a grid row: 5 on a tablet, 4 on the 1242-pixel-wide phone, else 3.
    static int coverCountInRow();
    // Whether the row spans the whole page and keeps its own side margins.
    static bool isFullWidth();
    // From the row's bottom to the bottom of its text line.
    static double textBottomMargin();

    // The title, sized to fit.
    void setTitle(const QString& title);
    // Replaces "更多", sized to fit.
    void setDetailText(const QString& text);

    platform::Label* titleL() const { return titleL_; }
    platform::Label* moreL() const { return moreL_; }
    platform::ImageView* arrow() const { return arrow_; }

    // The views the title rows share: the "更多" label and the arrow.
    static platform::Label* makeMoreLabel();
    static platform::ImageView* makeArrow();
    // The y of the text line's centre in a row of height `height`.
    static double textLineCentre(double height, double textBottomMargin);

protected:
    // The class answers of the row's own class.
    virtual bool rowIsFullWidth() const;
    virtual double rowTextBottomMargin() const;
    void layoutSubviews() override;

private:
    QPointer<platform::Label> titleL_;
    QPointer<platform::Label> moreL_;
    QPointer<platform::ImageView> arrow_;
};
