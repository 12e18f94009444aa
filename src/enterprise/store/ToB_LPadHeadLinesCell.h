#pragma once
// The tablet's headlines cell: the module's title row over up to six headlines listed one
// under the other; it shares a row with the tablet statistics cell (224 high).

#include "src/enterprise/store/ToB_LHeadLinesCell.h"
#include "src/enterprise/store/ToB_LModuleTitleView.h"
#include "src/enterprise/store/ToB_LPadHeadLineLabel.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

class ToB_LPadHeadLinesCell : public ToB_LHeadLinesCell {
    Q_OBJECT

public:
    static constexpr int kRowCount = 6;

    explicit ToB_LPadHeadLinesCell(const QRectF& frame = QRectF());
    ~ToB_LPadHeadLinesCell() override;

    // (floor(0.4 w), the tablet statistics cell's height).
    static QSizeF itemSizeInsize(const QSizeF& size);

    // Sets the title row's text and hides its arrow.
    void setTitle(const QString& title) override;
    // Row i shows headline i; rows without one are hidden.
    void setHeadLines(const HeadLines& headLines) override;

    ToB_LModuleTitleView* titleView() const { return titleView_; }
    const QList<ToB_LPadHeadLineLabel*>& headLineLabels() const { return headLineLabels_; }

protected:
    void layoutSubviews() override;

private:
    void _setupSubviews();

    QPointer<ToB_LModuleTitleView> titleView_;
    QList<ToB_LPadHeadLineLabel*> headLineLabels_;
};
