/*
 * Parses one segment dictionary and groups its modules into page sections on demand. The grouping
 * is kept in an optional, so an empty result also counts as worked out, and replacing the modules
 * drops it.
 */
#include "src/store/BSTopModule.h"

#include "src/store/BSBasicModule.h"
#include "src/util/NSDateAdditions.h"

std::shared_ptr<BSTopModule> BSTopModule::initWithDic(const QVariantMap& dic) {
    if (!flag(dic, "isShow")) {
        return nullptr;
    }
    auto top = std::make_shared<BSTopModule>();
    top->sid_ = int64(dic, "id");
    const QString modified = text(dic, "modified");
    if (!modified.isEmpty()) {
        top->modifiedTime_ = NSDateAdditions::dateWithString(modified);
    }
    top->displayName_ = text(dic, "showName");
    // Assigned directly because a new object has no cached sections to drop.
    top->subModules_ = parse<BSBasicModule>(value(dic, "modules"));
    return top;
}

void BSTopModule::setSubModules(const Modules& modules) {
    subModules_ = modules;
    filteredSubModules_.reset();
}

bool BSTopModule::isRelatedToCategoryList() const {
    return !subModules_.isEmpty() &&
           subModules_.first()->moduleType() == BSBasicModule::kTypeCategoryMarker;
}

const QList<BSTopModule::Modules>& BSTopModule::filteredSubModules() {
    if (filteredSubModules_) {
        return *filteredSubModules_;
    }
    QList<Modules> sections;
    if (!isRelatedToCategoryList()) {
        Modules group;
        std::shared_ptr<BSBasicModule> previous;
        for (const std::shared_ptr<BSBasicModule>& module : subModules_) {
            // Each module is compared only with its direct predecessor. For A, A, B, A, where just
            // the two neighbouring A's match, the sections are [A, A], [B] and [A].
            if (previous && !module->isInSameUISection(*previous)) {
                sections.append(group);
                group.clear();
            }
            group.append(module);
            previous = module;
        }
        if (!group.isEmpty()) {
            sections.append(group);
        }
    }
    filteredSubModules_ = sections;
    return *filteredSubModules_;
}
