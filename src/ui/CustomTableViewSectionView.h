#pragma once
// A grey section header with a small title and a hairline at its bottom.

#include "platform/views/Label.h"
#include "ui/HorizontalSeperatorLine.h"

#include <QtCore/QPointer>

class CustomTableViewSectionView : public HorizontalSeperatorLine {
    Q_OBJECT

public:
    explicit CustomTableViewSectionView(const QRectF& frame = QRectF());

    platform::Label* titleLbl() const { return titleLbl_; }

private:
    QPointer<platform::Label> titleLbl_;
};
