/*
 * Turns one entry of the category tree into a CategoryInfo and each of its child entries into an
 * EbookTagInfo. Values pass through one lookup that filters nulls, so a missing text ends up empty
 * and a missing number 0. The detail text is handed in by the caller, not read from the entry.
 */
#include "src/store/CategoryInfo.h"

#include "src/ui/ListCellStyle.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

constexpr char kCategoryNameKey[] = "catName";
constexpr char kCategoryShortNameKey[] = "shortName";
constexpr char kCategoryChildListKey[] = "childList";
constexpr char kCategoryAmountKey[] = "amount";
constexpr char kCategoryCatIdKey[] = "catId";
constexpr char kCategoryCatTypeKey[] = "catType";
constexpr char kCategoryIsLeafKey[] = "isLeaf";

QVariant categoryValue(const QVariantMap& dic, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dic, QString::fromLatin1(key));
}

} // namespace

std::shared_ptr<CategoryInfo> CategoryInfo::initWithQVDic(const QVariantMap& dic,
                                                          const QString& detail) {
    auto category = std::make_shared<CategoryInfo>();
    // A phone's narrow menu shows the short name when the server gives one, even an empty one.
    const QVariant shortName = categoryValue(dic, kCategoryShortNameKey);
    category->name_ = !ListCellStyle::isPad() && shortName.isValid()
                          ? shortName.toString()
                          : categoryValue(dic, kCategoryNameKey).toString();
    category->detail_ = detail;
    const QVariant children = categoryValue(dic, kCategoryChildListKey);
    // Without a valid child list tags_ stays unset; a list that holds no maps sets it to an empty
    // list, so the two cases remain distinct.
    if (children.isValid()) {
        Tags tags;
        for (const QVariant& child : children.toList()) {
            // Other entries are dropped without a gap: of map, null, map, the second map lands at
            // index 1.
            if (child.typeId() == QMetaType::QVariantMap) {
                tags.append(EbookTagInfo::initWithQVDict(child.toMap()));
            }
        }
        category->tags_ = std::move(tags);
    }
    category->amount_ = categoryValue(dic, kCategoryAmountKey).toLongLong();
    category->catId_ = categoryValue(dic, kCategoryCatIdKey).toLongLong();
    category->catType_ = categoryValue(dic, kCategoryCatTypeKey).toLongLong();
    category->isLeaf_ = categoryValue(dic, kCategoryIsLeafKey).toLongLong();
    return category;
}
