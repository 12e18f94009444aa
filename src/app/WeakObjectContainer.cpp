/*
 * Makes the shared box that watches a QObject without owning it.
 */
#include "app/WeakObjectContainer.h"

std::shared_ptr<WeakObjectContainer> WeakObjectContainer::wrapObject(QObject* object) {
    return std::make_shared<WeakObjectContainer>(object);
}
