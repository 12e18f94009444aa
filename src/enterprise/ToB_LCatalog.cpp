/*
 * Builds categories from server dictionaries through one key-to-member table, made on the first
 * call and shared by all later ones, so each conversion costs only the lookup and the copying.
 */
#include "src/enterprise/ToB_LCatalog.h"

#include "platform/components/ModelMapper.h"

const platform::ModelMapper<ToB_LCatalog>& ToB_LCatalog::mapper() {
    static const auto made = [] {
        platform::ModelMapper<ToB_LCatalog> mapping;
        mapping.map(QStringLiteral("catId"), &ToB_LCatalog::catId_)
            .map(QStringLiteral("catName"), &ToB_LCatalog::catName_)
            .map(QStringLiteral("url"), &ToB_LCatalog::url_);
        return mapping;
    }();
    return made;
}

std::shared_ptr<ToB_LCatalog> ToB_LCatalog::modelWithDictionary(const QVariantMap& dictionary) {
    return mapper().modelWithDictionary(dictionary);
}
