#pragma once
// The store's category requests, each on a channel of its own: the category tree
// ("CategoryList"), the sub-category pictures ("categoryImageList", asked by the object itself
// after every tree) and a sub-category's book pages ("categoryBookListV2"). The owner hears
// {"functionId": "CategoryList"} once a tree and its pictures have arrived, or once a tree
// arrived and its pictures failed or came without "catList" (then with the pictures it had),
// so a load always ends; {"bookList", "functionId"} for a book page; failures as {"code",
// "functionId"}, a book reply that announces no pages as code 1 with "totalPage" 0. Tree and
// picture requests may be answered from the stored reply while `requestCategoryCache` is set; book
// pages always ask the server while there is a connection. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class BookModel;
class CategoryInfo;
class QVHttpRequest;

class BookClassificationDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    using Categories = QList<std::shared_ptr<CategoryInfo>>;
    using Books = QList<std::shared_ptr<BookModel>>;

    static constexpr char kCategoryListFunction[] = "CategoryList";
    static constexpr char kCategoryImageListFunction[] = "categoryImageList";
    static constexpr char kCategoryBookListFunction[] = "categoryBookListV2";
    static constexpr char kFunctionIdKey[] = "functionId";
    static constexpr char kCodeKey[] = "code";
    static constexpr char kBookListKey[] = "bookList";
    // Beside code 1 in the report of a book reply that announced no pages.
    static constexpr char kTotalPageKey[] = "totalPage";
    // Every book request names this root, whatever the caller gives.
    static constexpr qint64 kRootId = 2;
    static constexpr qint64 kTabletPlatform = 3;
    static constexpr qint64 kPhonePlatform = 2;

    BookClassificationDAO();
    // Cancels the three channels and detaches from them.
    ~BookClassificationDAO() override;

    // The base reset and a cancel of all three channels. Paging is kept.
    void reloadData() override;

    void requestCategoryList();
    void requestcategoryImageList();
    // Page `categoryBookListPage` of the sub-category's books; `rootId` is not sent.
    void requestBookListWithCatId(qint64 catId, qint64 rootId, qint64 sortKey, qint64 sortType,
                                  qint64 pageSize);

    const Categories& cates() const { return cates_; }
    void setCates(const Categories& cates) { cates_ = cates; }
    // Picture address by sub-category id in decimal.
    const QHash<QString, QString>& catesChildImages() const { return catesChildImages_; }
    void setCatesChildImages(const QHash<QString, QString>& images) { catesChildImages_ = images; }
    qint64 categoryBookListPage() const { return categoryBookListPage_; }
    void setCategoryBookListPage(qint64 page) { categoryBookListPage_ = page; }
    qint64 categoryBookListTotalPage() const { return categoryBookListTotalPage_; }
    void setCategoryBookListTotalPage(qint64 pages) { categoryBookListTotalPage_ = pages; }
    bool requestCategoryCache() const { return requestCategoryCache_; }
    void setRequestCategoryCache(bool cache) { requestCategoryCache_ = cache; }

    // The books of a "categoryBookListV2" report's userInfo.
    static Books booksOf(const QVariantMap& userInfo);
    // "clientPlatform" of this device: 3 on a tablet, 2 on a phone.
    static qint64 clientPlatform();

    // For tests: the channels.
    QVHttpRequest& categoryListRequest() const { return *categoryListRequest_; }
    QVHttpRequest& imageListRequest() const { return *imageListRequest_; }
    QVHttpRequest& bookListRequest() const { return *bookListRequest_; }

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    void start(QVHttpRequest& channel, const char* functionId, const QVariantMap& params);
    void didReceiveCategories(const QVariantMap& responseData);
    void didReceiveImages(const QVariantMap& responseData);
    void didReceiveBooks(const QVariantMap& responseData);
    void tellCategoryList();

    std::shared_ptr<QVHttpRequest> categoryListRequest_;
    std::shared_ptr<QVHttpRequest> imageListRequest_;
    std::shared_ptr<QVHttpRequest> bookListRequest_;
    bool requestCategoryCache_ = false;
    Categories cates_;
    QHash<QString, QString> catesChildImages_;
    qint64 categoryBookListPage_ = 1;
    qint64 categoryBookListTotalPage_ = 1;
};
