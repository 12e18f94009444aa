/*
 * Ties a colour closure to an object through a child observer, which is looked up among the
 * object's children instead of in a separate table. Registering reuses an observer that is already
 * there, so an object keeps one closure, and both registration and the theme notification end in
 * executeUpdate().
 */
#include "ui/QEBThemeColor.h"

#include "platform/core/NotificationCenter.h"
#include "util/QEBConstants.h"

QEBThemeColorDelegate::QEBThemeColorDelegate(QObject* target)
    : QObject(target)
    , target_(target) {
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QEBAppThemeColorChangedNotification), nullptr,
        [this](const platform::Notification&) { onThemeColorChanged(); }, this);
}

QEBThemeColorDelegate::~QEBThemeColorDelegate() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void QEBThemeColorDelegate::updateColorWithBlock(Block block) {
    block_ = std::move(block);
    executeUpdate();
}

void QEBThemeColorDelegate::executeUpdate() {
    // Covers a notification that arrives before a closure is stored, and an empty closure.
    if (!block_ || target_.isNull()) {
        return;
    }
    // The closure may replace itself; the copy keeps this run's closure alive.
    const Block block = block_;
    block(target_.data());
}

void QEBThemeColorDelegate::onThemeColorChanged() {
    if (!target_.isNull()) {
        executeUpdate();
    }
}

void QEBThemeColor::qeb_updateColorWithBlock(QObject* object, QEBThemeColorDelegate::Block block) {
    if (object == nullptr) {
        return;
    }
    QEBThemeColorDelegate* observer = qebColorDelegate(object);
    if (observer == nullptr) {
        observer = new QEBThemeColorDelegate(object);
    }
    observer->updateColorWithBlock(std::move(block));
}

void QEBThemeColor::qeb_unregisterUpdateColorBlock(QObject* object) {
    // Without an observer this deletes a null pointer, which does nothing.
    delete qebColorDelegate(object);
}

QEBThemeColorDelegate* QEBThemeColor::qebColorDelegate(const QObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    // Direct children only, so that an observer belonging to a nested object is not taken for this
    // one's.
    return object->findChild<QEBThemeColorDelegate*>(QString(), Qt::FindDirectChildrenOnly);
}
