/*
 * Asks for the content of one module and turns the reply into that module's objects or book set.
 * The module's type is sent with the request and later decides in fillModule() which key of the
 * reply is read and which class its entries become. The module is filled before the delegate hears
 * of success, so the report finds the content in place; a failure leaves the content as it was.
 */
#include "src/store/BSChildModuleInfoDAO.h"

#include "src/store/BSBanner.h"
#include "src/store/BSBasicModule.h"
#include "src/store/BSBookSet.h"
#include "src/store/BSTag.h"

namespace {

// A list of shared pointers to T does not convert to one of base pointers, so a new list is built;
// the objects themselves are shared, not copied.
template <typename T>
QList<std::shared_ptr<BSBasicObject>> asBasicObjects(const QList<std::shared_ptr<T>>& typed) {
    return {typed.cbegin(), typed.cend()};
}

} // namespace

BSChildModuleInfoDAO::BSChildModuleInfoDAO(BSBasicModule& module)
    : module_(module) {
    setDelegate(&module);
}

void BSChildModuleInfoDAO::fetchData() {
    setLoadingData(true);
    startGet(QString::fromLatin1(kFunctionId),
             {{QString::fromLatin1(kIdKey), module_.sid()},
              {QString::fromLatin1(kModuleTypeKey), module_.moduleType()}});
}

void BSChildModuleInfoDAO::fillModule(BSBasicModule& module, const QVariantMap& responseData) {
    switch (module.moduleType()) {
    case BSBasicModule::kTypeSmallBanners:
    case BSBasicModule::kTypeSmallBannersAlt:
    case BSBasicModule::kTypeCarousel: {
        const auto banners =
            BSBasicObject::parse<BSBanner>(BSBasicObject::value(responseData, kBannersKey));
        for (const auto& banner : banners) {
            // Three module types share the banner class, so each banner is told which of them it
            // came under.
            banner->setFType(module.moduleType());
        }
        module.setObjects(asBasicObjects(banners));
        break;
    }
    case BSBasicModule::kTypeSmallTags:
    case BSBasicModule::kTypeSmallTagsAlt:
        module.setObjects(asBasicObjects(
            BSBasicObject::parse<BSTag>(BSBasicObject::value(responseData, kTagsKey))));
        break;
    case BSBasicModule::kTypeBookSet:
    case BSBasicModule::kTypeCollection:
    case BSBasicModule::kTypeBookSetAlt:
    case BSBasicModule::kTypeSpecialPrices:
        module.setBookset(BSBookSet::initWithDic(responseData));
        break;
    // An unlisted type leaves the module untouched, yet success is still reported.
    default:
        break;
    }
}

void BSChildModuleInfoDAO::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    fillModule(module_, responseData);
    // The module drops this object from its report: nothing here is touched afterwards.
    setLoadingData(false);
    if (DAODelegate* owner = delegate()) {
        owner->didFinishDAO(*this, std::nullopt);
    }
}

void BSChildModuleInfoDAO::httpRequest(QVHttpRequest&, const QVariant& responseData,
                                       const NetError&) {
    setLoadingData(false);
    if (DAODelegate* owner = delegate()) {
        owner->didFailDAO(*this, responseData.toMap());
    }
}
