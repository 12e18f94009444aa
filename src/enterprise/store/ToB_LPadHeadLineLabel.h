#pragma once
// One headline of the tablet's headlines cell: a small square bullet and the title.

#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class ToB_LPadHeadLineLabel : public platform::View {
    Q_OBJECT

public:
    explicit ToB_LPadHeadLineLabel(const QRectF& frame = QRectF());
    ~ToB_LPadHeadLineLabel() override;

    platform::Label* textLabel() const { return textLabel_; }
    platform::View* bullet() const { return bullet_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::Label> textLabel_;
    QPointer<platform::View> bullet_;
};
