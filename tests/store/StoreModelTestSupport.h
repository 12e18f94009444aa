#pragma once
// What the store model's tests share: a segment's page sections as their module types.

#include "src/store/BSBasicModule.h"
#include "src/store/BSTopModule.h"

#include <QtCore/QList>

namespace storemodeltestsupport {

inline QList<QList<qint64>> sectionTypes(BSTopModule& top) {
    QList<QList<qint64>> sections;
    for (const auto& section : top.filteredSubModules()) {
        QList<qint64> types;
        for (const auto& module : section) {
            types.append(module->moduleType());
        }
        sections.append(types);
    }
    return sections;
}

} // namespace storemodeltestsupport
