#pragma once
// An image tag: a round picture above a one-line centred title. A control, so that a row can
// take its taps.

#include "platform/views/Control.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>

class QEBImageTagView : public platform::Control {
    Q_OBJECT

public:
    explicit QEBImageTagView(const QRectF& frame = QRectF());
    ~QEBImageTagView() override;

    // 64 x 70.
    static QSizeF suggestedMinSize();
    // 50 x 50.
    static QSizeF suggestedImageSize();

    platform::ImageView* imageView() const { return imageView_; }
    platform::Label* titleLabel() const { return titleLabel_; }

protected:
    // For tags with larger sizes: the picture's size (its circle) comes from the subclass.
    QEBImageTagView(const QRectF& frame, const QSizeF& imageSize);
    // The picture at the top, centred; the title at the bottom, one line high.
    virtual void installConstraints();
    void layoutSubviews() override;
    QSizeF imageSize() const { return imageSize_; }

private:
    QSizeF imageSize_;
    QPointer<platform::ImageView> imageView_;
    QPointer<platform::Label> titleLabel_;
};
