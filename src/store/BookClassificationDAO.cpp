/*
 * Loads the category tree, its pictures and the book pages, and reports to one delegate. Each
 * request goes out through start(), and each reply comes back to one of the two httpRequest
 * overloads, which tell the channels apart by address. A tree reply is not reported at once: it
 * starts the picture request, and the outcome of that request triggers the report. The three
 * channels share the single loading flag of the base.
 */
#include "src/store/BookClassificationDAO.h"

#include "src/data/BookModel.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/store/CategoryInfo.h"
#include "src/store/StoreListItems.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/ObjectForKeyReturnNil.h"

#include <QtCore/QStringList>

namespace {

constexpr char kClassCatListKey[] = "catList";
constexpr char kClassCatNameKey[] = "catName";
constexpr char kClassChildListKey[] = "childList";
constexpr char kClassCatIdKey[] = "catId";
constexpr char kClassImageKey[] = "image";
constexpr char kClassResultListKey[] = "resultList";
constexpr char kClassClientPlatformKey[] = "clientPlatform";
constexpr char kClassSortTypeKey[] = "sortType";
constexpr char kClassPageSizeKey[] = "pageSize";
constexpr char kClassCurrentPageKey[] = "currentPage";
constexpr char kClassSortKeyKey[] = "sortKey";
constexpr char kClassRootIdKey[] = "rootId";
constexpr char kClassDetailFormat[] = "%1/%2";

QString classText(const char* text) {
    return QString::fromLatin1(text);
}

// Callers treat an invalid QVariant from here as "no value".
QVariant classValue(const QVariantMap& dic, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dic, classText(key));
}

// Keeps only the entries that are maps, so callers can use toMap() without a check. A missing or
// wrongly typed array converts to an empty list, and the loops over it simply do not run.
QVariantList classDictionaries(const QVariant& array) {
    QVariantList found;
    for (const QVariant& entry : array.toList()) {
        if (entry.typeId() == QMetaType::QVariantMap) {
            found.append(entry);
        }
    }
    return found;
}

// The sub-category names joined by "/"; empty without sub-categories.
QString classDetail(const QVariantMap& category) {
    QString detail;
    bool first = true;
    for (const QVariant& child : classDictionaries(classValue(category, kClassChildListKey))) {
        const QString name = classValue(child.toMap(), kClassCatNameKey).toString();
        // Names A, B and C grow as "A", "A/B", "A/B/C". Both places are filled by one arg() call,
        // so a "%2" inside a name is not taken for a place marker. The flag, not an empty detail,
        // marks the first name, so an empty first name still gets its "/".
        detail = first ? name : QString::fromLatin1(kClassDetailFormat).arg(detail, name);
        first = false;
    }
    return detail;
}

} // namespace

BookClassificationDAO::BookClassificationDAO()
    : categoryListRequest_(QVHttpRequest::create())
    , imageListRequest_(QVHttpRequest::create())
    , bookListRequest_(QVHttpRequest::create()) {
    categoryListRequest_->setDelegate(this);
    imageListRequest_->setDelegate(this);
    bookListRequest_->setDelegate(this);
}

BookClassificationDAO::~BookClassificationDAO() {
    for (const auto& channel : {categoryListRequest_, imageListRequest_, bookListRequest_}) {
        // Detached before the cancel, so nothing the cancel sets off can call back into an object
        // that is being destroyed. The channels are shared and may outlive this object.
        channel->setDelegate(nullptr);
        channel->cancel();
    }
}

qint64 BookClassificationDAO::clientPlatform() {
    return ListCellStyle::isPad() ? kTabletPlatform : kPhonePlatform;
}

void BookClassificationDAO::reloadData() {
    QVBaseDAO::reloadData();
    categoryListRequest_->cancel();
    imageListRequest_->cancel();
    bookListRequest_->cancel();
    // Cleared by hand after the cancels instead of waiting for a reply to do it. The tree and
    // picture members are not touched here.
    setLoadingData(false);
}

void BookClassificationDAO::start(QVHttpRequest& channel, const char* functionId,
                                  const QVariantMap& params) {
    // Set before the request goes out, so that a reply delivered during the start call would still
    // leave the flag cleared.
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(classText(functionId));
    model->setParams(params);
    model->setRequestMethod(classText(QVRequestSetupModel::kGET));
    channel.startRequestWithSetupModel(model);
}

void BookClassificationDAO::requestCategoryList() {
    // Copied to the channel before each request, since the owner may change the setting between
    // two loads. The picture request does the same; the book channel is never given it.
    categoryListRequest_->setRequestCache(requestCategoryCache_);
    start(*categoryListRequest_, kCategoryListFunction,
          {{classText(kClassClientPlatformKey), clientPlatform()}});
}

void BookClassificationDAO::requestcategoryImageList() {
    imageListRequest_->setRequestCache(requestCategoryCache_);
    start(*imageListRequest_, kCategoryImageListFunction, QVariantMap());
}

// The page number is not a parameter: it comes from categoryBookListPage_, which the owner sets
// before the call. No method here moves it on after a reply.
void BookClassificationDAO::requestBookListWithCatId(qint64 catId, qint64 /*rootId*/,
                                                     qint64 sortKey, qint64 sortType,
                                                     qint64 pageSize) {
    start(*bookListRequest_, kCategoryBookListFunction,
          {{classText(kClassSortTypeKey), sortType},
           {classText(kClassPageSizeKey), pageSize},
           {classText(kClassCatIdKey), catId},
           {classText(kClassCurrentPageKey), categoryBookListPage_},
           {classText(kClassSortKeyKey), sortKey},
           {classText(kClassClientPlatformKey), clientPlatform()},
           {classText(kClassRootIdKey), kRootId}});
}

// The counterpart of didReceiveBooks, which puts the books under the same key as shared pointers
// wrapped in QVariants.
BookClassificationDAO::Books BookClassificationDAO::booksOf(const QVariantMap& userInfo) {
    return storelist::itemsOf<BookModel>(userInfo.value(classText(kBookListKey)).toList());
}

// ---- Replies ----

void BookClassificationDAO::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    // Must come before the dispatch. didReceiveCategories starts the picture request, which sets
    // the flag again; clearing it afterwards would show the load as finished while the pictures
    // are still on their way.
    setLoadingData(false);
    if (&request == categoryListRequest_.get()) {
        didReceiveCategories(responseData);
    } else if (&request == imageListRequest_.get()) {
        didReceiveImages(responseData);
    } else if (&request == bookListRequest_.get()) {
        didReceiveBooks(responseData);
    }
}

void BookClassificationDAO::didReceiveCategories(const QVariantMap& responseData) {
    // The old tree goes as soon as the new one arrives, so until the picture reply cates() holds
    // the new categories while catesChildImages() still has the earlier pictures. A reply without
    // usable categories leaves the tree empty, and the pictures are asked for all the same.
    cates_.clear();
    for (const QVariant& entry : classDictionaries(classValue(responseData, kClassCatListKey))) {
        const QVariantMap category = entry.toMap();
        auto info = CategoryInfo::initWithQVDic(category, classDetail(category));
        // Only categories with sub-categories can show a grid.
        if (info->tags() && !info->tags()->isEmpty()) {
            cates_.append(std::move(info));
        }
    }
    // The owner hears of the tree once its pictures are in.
    requestcategoryImageList();
}

void BookClassificationDAO::didReceiveImages(const QVariantMap& responseData) {
    const QVariant list = classValue(responseData, kClassCatListKey);
    if (!list.isValid()) {
        // The tree is told with the pictures it had, so its load ends.
        tellCategoryList();
        return;
    }
    // Cleared only once the list is known to be there, so a reply without one keeps the earlier
    // pictures. An empty list is still a valid value and does clear them.
    catesChildImages_.clear();
    for (const QVariant& entry : classDictionaries(list)) {
        const QVariantMap picture = entry.toMap();
        // Taken as text, so an id sent as the number 7 and one sent as "7" share a key.
        const QString key = classValue(picture, kClassCatIdKey).toString();
        const QVariant image = classValue(picture, kClassImageKey);
        if (image.isValid()) {
            catesChildImages_.insert(key, image.toString());
        } else {
            // For a repeated id the last entry decides: 7 with a picture followed by 7 without one
            // leaves no picture for 7.
            catesChildImages_.remove(key);
        }
    }
    tellCategoryList();
}

// Reports under the tree's function id although a picture reply or failure leads here, so the
// owner sees tree and pictures as one load.
void BookClassificationDAO::tellCategoryList() {
    if (delegate()) {
        delegate()->didFinishDAO(
            *this, QVariantMap{{classText(kFunctionIdKey), classText(kCategoryListFunction)}});
    }
}

void BookClassificationDAO::didReceiveBooks(const QVariantMap& responseData) {
    // A missing or non-numeric value converts to 0 and so takes the failure path below.
    const qint64 totalPage = classValue(responseData, kTotalPageKey).toLongLong();
    if (totalPage == 0) {
        if (delegate()) {
            delegate()->didFailDAO(
                *this, {{classText(kCodeKey), NetError::kConnectionFailure},
                        {classText(kFunctionIdKey), classText(kCategoryBookListFunction)},
                        {classText(kTotalPageKey), 0}});
        }
        return;
    }
    // Stored only past the check above, so a reply that announces no pages leaves the earlier
    // total in place. A reply with pages but no books is still reported as finished, with an empty
    // list.
    categoryBookListTotalPage_ = totalPage;
    QVariantList books;
    for (const QVariant& entry : classDictionaries(classValue(responseData, kClassResultListKey))) {
        books.append(QVariant::fromValue(BookModel::initWithDic(entry.toMap())));
    }
    if (delegate()) {
        delegate()->didFinishDAO(
            *this, QVariantMap{{classText(kBookListKey), books},
                               {classText(kFunctionIdKey), classText(kCategoryBookListFunction)}});
    }
}

void BookClassificationDAO::httpRequest(QVHttpRequest& request, const QVariant&,
                                        const NetError& errorMsg) {
    setLoadingData(false);
    // Stays null for a channel that is not one of the three, and then nothing is reported. A
    // failed tree request is reported under its own id, asks for no pictures and leaves the
    // earlier tree as it was.
    const char* functionId = nullptr;
    if (&request == categoryListRequest_.get()) {
        functionId = kCategoryListFunction;
    } else if (&request == bookListRequest_.get()) {
        functionId = kCategoryBookListFunction;
    } else if (&request == imageListRequest_.get()) {
        // The tree already arrived: it is told with the pictures it had, so the load ends.
        tellCategoryList();
        return;
    }
    if (functionId && delegate()) {
        delegate()->didFailDAO(*this, {{classText(kCodeKey), errorMsg.code},
                                       {classText(kFunctionIdKey), classText(functionId)}});
    }
}
