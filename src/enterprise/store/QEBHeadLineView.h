#pragma once
// One row of the headline ticker: a label showing a headline's title.

#include "platform/views/Label.h"

#include <memory>

class ToB_LHeadLine;

class QEBHeadLineView : public platform::Label {
    Q_OBJECT

public:
    explicit QEBHeadLineView(const QRectF& frame = QRectF());
    ~QEBHeadLineView() override;

    const std::shared_ptr<ToB_LHeadLine>& lineItem() const { return lineItem_; }
    // Shows the headline's title (nothing for no headline).
    void setLineItem(const std::shared_ptr<ToB_LHeadLine>& item);

private:
    std::shared_ptr<ToB_LHeadLine> lineItem_;
};
