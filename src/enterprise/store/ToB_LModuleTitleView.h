#pragma once
// The title row of an enterprise home module: the module's name at the left and an arrow at
// the right, both centred vertically.

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class ToB_LModuleTitleView : public platform::View {
    Q_OBJECT

public:
    static constexpr const char* kArrowImageName = "ToB_Icon_Arrow_Right";

    explicit ToB_LModuleTitleView(const QRectF& frame = QRectF());
    ~ToB_LModuleTitleView() override;

    platform::Label* titleLabel() const { return titleLabel_; }
    platform::ImageView* indicator() const { return indicator_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::Label> titleLabel_;
    QPointer<platform::ImageView> indicator_;
};
