#pragma once
// One figure of the reading-experience page: an icon, a caption under it and the value.

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class ExperienceView : public platform::View {
    Q_OBJECT

public:
    static constexpr qreal kImageSize = 56;

    explicit ExperienceView(const QRectF& frame);

    platform::ImageView* imageView() const { return imageView_; }
    platform::Label* titleLb() const { return titleLb_; }
    platform::Label* contentLb() const { return contentLb_; }

    void setImage(const platform::Image& image);
    void setTitle(const QString& title);
    void setText(const QString& text);
    // Both labels' colour.
    void setColor(const QColor& color);

private:
    QPointer<platform::ImageView> imageView_;
    QPointer<platform::Label> titleLb_;
    QPointer<platform::Label> contentLb_;
};
