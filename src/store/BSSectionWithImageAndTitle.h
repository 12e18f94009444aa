#pragma once
// A store section's titled footer: a small title centred on the page with an icon before it,
// over a separated strip at the footer's bottom.

#include "platform/views/CollectionReusableView.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class BSSectionWithImageAndTitle : public platform::CollectionReusableView {
    Q_OBJECT

public:
    static constexpr const char* kIconImageName = "Down_Arrow";
    // The strip's line, a hairline.
    static constexpr double kLineHeight = 0.3;

    explicit BSSectionWithImageAndTitle(const QRectF& frame = QRectF(),
                                        const QString& title = QString());
    ~BSSectionWithImageAndTitle() override;

    // Shows the title centred again, the icon before it, and the strip in its final colours.
    void setTitle(const QString& title);

    platform::ImageView* imageView() const { return imageView_; }
    void setImageView(platform::ImageView* view);
    platform::Label* titleLabel() const { return titleLabel_; }
    void setTitleLabel(platform::Label* label);
    platform::View* addtionView() const { return addtionView_; }
    void setAddtionView(platform::View* view);
    platform::View* lineView() const { return lineView_; }
    void setLineView(platform::View* view);

private:
    // Centres the title on the page, shifted right to leave room for the icon, and puts the
    // icon before it.
    void placeTitleAndIcon();

    QPointer<platform::ImageView> imageView_;
    QPointer<platform::Label> titleLabel_;
    QPointer<platform::View> addtionView_;
    QPointer<platform::View> lineView_;
};
