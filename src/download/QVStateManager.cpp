#include "src/download/QVStateManager.h"

// (QVStateManager: the store is built here; these answer nothing until then.)
QVStateManager& QVStateManager::sharedInstance() {
    static QVStateManager manager;
    return manager;
}
QVariantMap QVStateManager::stateDictionaryWithStateName(const QString&) const {
    return {};
}
void QVStateManager::setStateValue(const QVariant&, const QString&, const QString&) {}
QVariant QVStateManager::stateValueForKey(const QString&, const QString&) const {
    return {};
}
void QVStateManager::removeStateForKey(const QString&, const QString&) {}
void QVStateManager::removeStateWithStateName(const QString&) {}
std::optional<QStringList> QVStateManager::allKeysWithStateName(const QString&) const {
    return std::nullopt;
}
bool QVStateManager::save() {
    return true;
}
