/*
 * Holds what a bar shows for one tab and emits changed() from the setters here, so that a listener
 * can refresh.
 */
#include "platform/views/TabBarItem.h"

namespace platform {

TabBarItem::TabBarItem(const QString& title, const Image& image, const Image& selectedImage,
                       QObject* parent)
    : QObject(parent)
    , title_(title)
    , image_(image)
    , selectedImage_(selectedImage) {}

void TabBarItem::setTitle(const QString& title) {
    // Setting the same title stays silent, as with the badge. QString treats null and empty as
    // equal, so clearing an empty one emits nothing.
    if (title != title_) {
        title_ = title;
        Q_EMIT changed();
    }
}

void TabBarItem::setImage(const Image& image) {
    image_ = image;
    Q_EMIT changed();
}

void TabBarItem::setSelectedImage(const Image& image) {
    selectedImage_ = image;
    Q_EMIT changed();
}

void TabBarItem::setBadgeValue(const QString& value) {
    if (value != badgeValue_) {
        badgeValue_ = value;
        Q_EMIT changed();
    }
}

void TabBarItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    Q_EMIT changed();
}

} // namespace platform

namespace platform {

void TabBarItem::setSelectedTitleColor(const QColor& color) {
    selectedTitleColor_ = color;
    Q_EMIT changed();
}

} // namespace platform
