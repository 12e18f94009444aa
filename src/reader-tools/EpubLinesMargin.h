#pragma once
// The first section of the layout options sheet: a row of "-" / "+" buttons for the line
// height level and one for the paragraph margin level. Each tap steps the level in the reader
// settings hub at once; the buttons disable themselves at the ends of -2..2.

#include "reader-tools/VNSimpleBtn.h"
#include "ui/ReaderBaseView.h"

#include <QtCore/QPointer>

class EpubLinesMargin : public ReaderBaseView {
    Q_OBJECT

public:
    static constexpr char kLineHeightDownImageName[] = "Reader_Btn_LineHeight_Down";
    static constexpr char kLineHeightUpImageName[] = "Reader_Btn_LineHeight_Up";
    static constexpr char kParaMarginDownImageName[] = "Reader_Btn_ParaMargin_Down";
    static constexpr char kParaMarginUpImageName[] = "Reader_Btn_ParaMargin_Up";
    // The levels the buttons offer.
    static constexpr qint64 kMinLevel = -2;
    static constexpr qint64 kMaxLevel = 2;

    // The frame's height is replaced by two rows (88 on a phone, 96 on a tablet).
    explicit EpubLinesMargin(const QRectF& frame = QRectF());

    // Two rows of buttons.
    static qreal fittingHeight();

    VNSimpleBtn* lineHeight_Down() const { return lineHeight_Down_; }
    VNSimpleBtn* lineHeight_Up() const { return lineHeight_Up_; }
    VNSimpleBtn* paraMargin_Down() const { return paraMargin_Down_; }
    VNSimpleBtn* paraMargin_Up() const { return paraMargin_Up_; }

    // Steps the level down for the row's "-", up for its "+"; another sender only refreshes
    // the buttons.
    void ontapLineHeightBtn(VNSimpleBtn* button);
    void ontapParaMarginBtn(VNSimpleBtn* button);
    // Enables "-" above the smallest level and "+" below the largest, from the stored level.
    void updateLineHeightBtnsState();
    void updateParaMarginBtnsState();

protected:
    void layoutSubviews() override;
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    void setupBtns();
    VNSimpleBtn* makeButton(const char* imageName, void (EpubLinesMargin::*handler)(VNSimpleBtn*));
    // -1 for `down`, +1 for `up`, 0 for any other button.
    static qint64 stepOf(const VNSimpleBtn* button, const VNSimpleBtn* down, const VNSimpleBtn* up);
    static void updateBtnsState(qint64 level, VNSimpleBtn* down, VNSimpleBtn* up);

    QPointer<VNSimpleBtn> lineHeight_Down_;
    QPointer<VNSimpleBtn> lineHeight_Up_;
    QPointer<VNSimpleBtn> paraMargin_Down_;
    QPointer<VNSimpleBtn> paraMargin_Up_;
};
