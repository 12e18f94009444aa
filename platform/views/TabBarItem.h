#pragma once
// What a tab bar shows for one controller: title, image, selected image, badge and enabled.

#include "platform/views/Image.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>

namespace platform {

class TabBarItem : public QObject {
    Q_OBJECT

public:
    TabBarItem(const QString& title = {}, const Image& image = {}, const Image& selectedImage = {},
               QObject* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    Image image() const { return image_; }
    void setImage(const Image& image);
    // The image while selected; the image when empty.
    Image selectedImage() const { return selectedImage_.isNull() ? image_ : selectedImage_; }
    void setSelectedImage(const Image& image);
    // Empty: no badge.
    QString badgeValue() const { return badgeValue_; }
    void setBadgeValue(const QString& value);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // The title's colour while selected; invalid: the bar's tint colour.
    QColor selectedTitleColor() const { return selectedTitleColor_; }
    void setSelectedTitleColor(const QColor& color);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

Q_SIGNALS:
    void changed();

private:
    QString title_;
    Image image_;
    Image selectedImage_;
    QString badgeValue_;
    bool enabled_ = true;
    QColor selectedTitleColor_;
    int tag_ = 0;
};

} // namespace platform
