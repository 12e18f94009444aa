#pragma once
// A module's title as a row of its own in the enterprise home (full width, 44 high).

#include "src/enterprise/store/ToB_LModuleTitleView.h"
#include "src/store/BSBasicCell.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class ToB_LModuleTitleCell : public BSBasicCell {
    Q_OBJECT

public:
    static constexpr double kHeight = 44;

    explicit ToB_LModuleTitleCell(const QRectF& frame = QRectF());
    ~ToB_LModuleTitleCell() override;

    // (w, 44).
    static QSizeF itemSizeInsize(const QSizeF& size);

    void setTitle(const QString& title);
    ToB_LModuleTitleView* titleView() const { return titleView_; }

private:
    QPointer<ToB_LModuleTitleView> titleView_;
};
