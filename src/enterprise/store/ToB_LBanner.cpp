/*
 * Fills a banner from a dictionary through a mapping table built on first use, and copies it on
 * request into a store banner whose id, picture and link all come from the same two texts.
 */
#include "src/enterprise/store/ToB_LBanner.h"

#include "src/store/BSBanner.h"

#include "platform/components/ModelMapper.h"

#include <QtCore/QHash>

const platform::ModelMapper<ToB_LBanner>& ToB_LBanner::mapper() {
    static const auto made = [] {
        platform::ModelMapper<ToB_LBanner> mapping;
        mapping.map(QStringLiteral("detailUrl"), &ToB_LBanner::detailUrl_)
            .map(QStringLiteral("imageUrl"), &ToB_LBanner::imageUrl_);
        return mapping;
    }();
    return made;
}

std::shared_ptr<ToB_LBanner> ToB_LBanner::modelWithDictionary(const QVariantMap& dictionary) {
    return mapper().modelWithDictionary(dictionary);
}

// Computed from the current texts at each call, so changing either address changes the id, while a
// store banner made earlier keeps the old one.
qint64 ToB_LBanner::sid() const {
    return qint64(qHash(detailUrl_) + qHash(imageUrl_));
}

std::shared_ptr<BSBanner> ToB_LBanner::storeBanner() const {
    auto banner = std::make_shared<BSBanner>();
    banner->setSid(sid());
    banner->setImgUri(imgUri());
    banner->setRelateLink(relateLink());
    banner->setRelateType(BSBanner::kRelateTypeWeb);
    return banner;
}
