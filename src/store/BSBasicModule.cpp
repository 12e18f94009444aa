/*
 * Runs a module's content request and keeps the flags by which a page counts cells and decides on
 * retries. fetchChildModuleData makes a request object for this module, and the answer comes back
 * through didFinishDAO or didFailDAO. These update the flags, drop the request and only then tell
 * the page. A module that needs books and got none takes the failure path.
 */
#include "src/store/BSBasicModule.h"

#include "src/store/BSBanner.h"
#include "src/store/BSBasicModuleDelegate.h"
#include "src/store/BSBookSet.h"
#include "src/store/BSChildModuleInfoDAO.h"
#include "src/store/BSTag.h"

namespace {

constexpr qint64 kModuleShownStatus = 1;

// The cast drops null entries and objects of another type. The returned pointers share ownership
// with the module's list.
template <typename T>
QList<std::shared_ptr<T>> typedObjectsOf(const QList<std::shared_ptr<BSBasicObject>>& objects) {
    QList<std::shared_ptr<T>> found;
    for (const auto& object : objects) {
        if (auto typed = std::dynamic_pointer_cast<T>(object)) {
            found.append(std::move(typed));
        }
    }
    return found;
}

} // namespace

BSBasicModule::BSBasicModule() = default;

BSBasicModule::~BSBasicModule() = default;

std::shared_ptr<BSBasicModule> BSBasicModule::initWithDic(const QVariantMap& dic) {
    // A missing type or status reads as 0 and is rejected by the same test.
    const qint64 type = int64(dic, "moduleType");
    if (type <= 0 || type > kLastType || int64(dic, "status") != kModuleShownStatus) {
        return nullptr;
    }
    auto module = std::make_shared<BSBasicModule>();
    module->sid_ = int64(dic, "id");
    module->fid_ = int64(dic, "fid");
    module->moduleType_ = type;
    module->displayName_ = text(dic, "showName");
    return module;
}

QList<std::shared_ptr<BSBanner>> BSBasicModule::banners() const {
    return typedObjectsOf<BSBanner>(objects_);
}

QList<std::shared_ptr<BSTag>> BSBasicModule::tags() const {
    return typedObjectsOf<BSTag>(objects_);
}

void BSBasicModule::setBookset(std::shared_ptr<BSBookSet> bookset) {
    bookset_ = std::move(bookset);
    // The module type must be set before the book set: a later setModuleType does not mark a set
    // already stored.
    if (bookset_ && moduleType_ == kTypeSpecialPrices) {
        bookset_->setSpecialPrices(true);
    }
}

BSBasicModuleDelegate* BSBasicModule::delegate() const {
    return delegateLifetime_.expired() ? nullptr : delegate_;
}

void BSBasicModule::setDelegate(BSBasicModuleDelegate* delegate) {
    delegate_ = delegate;
    delegateLifetime_ = delegate ? delegate->lifetime() : std::weak_ptr<const void>();
}

void BSBasicModule::fetchChildModuleData() {
    // Only content that arrived stops a fetch. The failure flag is not looked at, so holding back
    // retries is up to the caller.
    if (hasFetchedData_ && !needRefresh_) {
        return;
    }
    // The request it replaces is cancelled as it goes.
    childDAO_ = std::make_unique<BSChildModuleInfoDAO>(*this);
    childDAO_->fetchData();
}

bool BSBasicModule::isInSameUISection(const BSBasicModule& other) const {
    if (isSmallSquare() && other.isSmallSquare()) {
        return true;
    }
    return moduleType_ == kTypeCollection && other.moduleType_ == moduleType_;
}

// A set of 12 books gives 13 cells, and a fetched module without a set gives 1. After a failed
// refresh the count is 0 even if earlier content is still held.
qint64 BSBasicModule::cellItmeConut() const {
    if (hasFailedLoadData_ || !hasFetchedData_) {
        return 0;
    }
    if (isSmallSquare()) {
        return objects_.size();
    }
    if (moduleType_ == kTypeCollection || moduleType_ == kTypeCarousel) {
        return 1;
    }
    return (bookset_ ? bookset_->books().size() : 0) + 1;
}

bool BSBasicModule::shouldHasBookset() const {
    return moduleType_ == kTypeBookSet || moduleType_ == kTypeBookSetAlt ||
           moduleType_ == kTypeSpecialPrices;
}

bool BSBasicModule::isSmallSquare() const {
    return moduleType_ >= kTypeSmallBanners && moduleType_ <= kTypeSmallTagsAlt;
}

void BSBasicModule::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    if (shouldHasBookset() && (!bookset_ || bookset_->books().isEmpty())) {
        didFailDAO(dao, userInfo.value_or(QVariantMap()));
        return;
    }
    // The page may let go of this module from its report.
    const std::shared_ptr<BSBasicModule> self = weak_from_this().lock();
    hasFailedLoadData_ = false;
    hasFetchedData_ = true;
    // Destroys the request object, so `dao` must not be used past this point when it is that
    // object.
    childDAO_.reset();
    needRefresh_ = false;
    // The page is told last, with the flags settled and no request held, so it can count cells or
    // fetch again from here.
    if (BSBasicModuleDelegate* page = delegate()) {
        page->didFinishedLoadData(*this);
    }
}

void BSBasicModule::didFailDAO(QVBaseDAO&, const QVariantMap&) {
    const std::shared_ptr<BSBasicModule> self = weak_from_this().lock();
    // hasFetchedData_ keeps its value: after a failed refresh of content that had arrived, another
    // fetch starts only once needRefresh_ is set again.
    hasFailedLoadData_ = true;
    childDAO_.reset();
    needRefresh_ = false;
    if (BSBasicModuleDelegate* page = delegate()) {
        page->didFailedLoadData(*this);
    }
}
