#pragma once
// One module of a store page: its type, title and the content that its own request fetches
// when the page shows it (banners, tags or a book set), with the loading state the page reads
// to count its cells and to retry. Modules are shared (the page keeps them through their top
// module); equal when their ids are. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/store/BSBasicObject.h"

#include <memory>

class BSBanner;
class BSBasicModuleDelegate;
class BSBookSet;
class BSChildModuleInfoDAO;
class BSTag;

class BSBasicModule : public BSBasicObject,
                      public DAODelegate,
                      public std::enable_shared_from_this<BSBasicModule> {
public:
    // Module types: what the content request fills and how pages show the module.
    static constexpr qint64 kTypeSmallBanners = 1;    // banners, small square
    static constexpr qint64 kTypeSmallBannersAlt = 2; // banners, small square
    static constexpr qint64 kTypeSmallTags = 3;       // tags, small square
    static constexpr qint64 kTypeSmallTagsAlt = 4;    // tags, small square
    static constexpr qint64 kTypeBookSet = 5;         // book set, must hold books
    static constexpr qint64 kTypeCollection = 6;      // special collection
    static constexpr qint64 kTypeCarousel = 7;        // banners, carousel
    static constexpr qint64 kTypeBookSetAlt = 8;      // book set, must hold books
    static constexpr qint64 kTypeCategoryMarker = 9;  // the category browser, no content
    static constexpr qint64 kTypeSpecialPrices = 10;  // book set with special prices
    static constexpr qint64 kLastType = 10;

    // Rejects module types 0 and above 10, and any "status" other than 1.
    static std::shared_ptr<BSBasicModule> initWithDic(const QVariantMap& dic);
    BSBasicModule();
    ~BSBasicModule() override;

    // The running content request; null when none runs.
    BSChildModuleInfoDAO* childDAO() const { return childDAO_.get(); }
    // The content arrived at least once.
    bool hasFetchedData() const { return hasFetchedData_; }
    void setHasFetchedData(bool fetched) { hasFetchedData_ = fetched; }
    // The owner asks for the content again although it arrived.
    bool needRefresh() const { return needRefresh_; }
    void setNeedRefresh(bool refresh) { needRefresh_ = refresh; }
    // The last fetch failed; the owner clears it to allow a retry.
    bool hasFailedLoadData() const { return hasFailedLoadData_; }
    void setHasFailedLoadData(bool failed) { hasFailedLoadData_ = failed; }
    qint64 sid() const { return sid_; }
    void setSid(qint64 sid) { sid_ = sid; }
    qint64 fid() const { return fid_; }
    void setFid(qint64 fid) { fid_ = fid; }
    qint64 moduleType() const { return moduleType_; }
    void setModuleType(qint64 type) { moduleType_ = type; }
    const QString& displayName() const { return displayName_; }
    void setDisplayName(const QString& name) { displayName_ = name; }
    // The banners (BSBanner) or tags (BSTag) of the module.
    const QList<std::shared_ptr<BSBasicObject>>& objects() const { return objects_; }
    void setObjects(const QList<std::shared_ptr<BSBasicObject>>& objects) { objects_ = objects; }
    // The objects that are banners, or tags, in order.
    QList<std::shared_ptr<BSBanner>> banners() const;
    QList<std::shared_ptr<BSTag>> tags() const;
    const std::shared_ptr<BSBookSet>& bookset() const { return bookset_; }
    // Stores the set; a special-price module marks it as such.
    void setBookset(std::shared_ptr<BSBookSet> bookset);
    // The page that shows the module, not owned: nothing is told once it is gone.
    BSBasicModuleDelegate* delegate() const;
    void setDelegate(BSBasicModuleDelegate* delegate);

    // Starts the content request, unless the content arrived and no refresh is asked;
    // replaces (and cancels) a running one.
    void fetchChildModuleData();
    // Both are small squares, or both are special collections (this one of type 6).
    bool isInSameUISection(const BSBasicModule& other) const;
    // The cells the module gives its page section: none before content or after a failure;
    // the objects of a small square; one for a collection or carousel; else the books plus
    // the title cell.
    qint64 cellItmeConut() const;
    // Types 5, 8 and 10.
    bool shouldHasBookset() const;
    // Types 1 to 4.
    bool isSmallSquare() const;
    bool isEqual(const BSBasicModule& other) const { return sid_ == other.sid_; }
    friend bool operator==(const BSBasicModule& a, const BSBasicModule& b) { return a.isEqual(b); }

    // The content request's answers.
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

private:
    std::unique_ptr<BSChildModuleInfoDAO> childDAO_;
    bool hasFetchedData_ = false;
    bool needRefresh_ = false;
    bool hasFailedLoadData_ = false;
    qint64 sid_ = 0;
    qint64 fid_ = 0;
    qint64 moduleType_ = 0;
    QString displayName_;
    QList<std::shared_ptr<BSBasicObject>> objects_;
    std::shared_ptr<BSBookSet> bookset_;
    BSBasicModuleDelegate* delegate_ = nullptr;
    std::weak_ptr<const void> delegateLifetime_;
};
