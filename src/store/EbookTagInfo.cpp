/*
 * Copies one child entry of the category tree into an EbookTagInfo. Texts and numbers go through
 * separate helpers that absorb missing values, so a sparse entry still gives a complete object.
 */
#include "src/store/EbookTagInfo.h"

#include "src/util/ObjectForKeyReturnNil.h"

namespace {

constexpr char kTagNameKey[] = "catName";
constexpr char kTagUrlNameKey[] = "url_name";
constexpr char kTagAmountKey[] = "amount";
constexpr char kTagCatIdKey[] = "catId";
constexpr char kTagCatTypeKey[] = "catType";
constexpr char kTagIsLeafKey[] = "isLeaf";

QString tagText(const QVariantMap& dic, const char* key) {
    // A missing value turns into an empty string here.
    return ObjectForKeyReturnNil::objectForKeyNotNull(dic, QString::fromLatin1(key)).toString();
}

qint64 tagNumber(const QVariantMap& dic, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyDefaultZero(dic, QString::fromLatin1(key))
        .toLongLong();
}

} // namespace

// The result is not null even for an empty map, so a caller can append it to its list without a
// check.
std::shared_ptr<EbookTagInfo> EbookTagInfo::initWithQVDict(const QVariantMap& dic) {
    auto tag = std::make_shared<EbookTagInfo>();
    tag->name_ = tagText(dic, kTagNameKey);
    tag->urlName_ = tagText(dic, kTagUrlNameKey);
    tag->totalBookCount_ = tagNumber(dic, kTagAmountKey);
    tag->catId_ = tagNumber(dic, kTagCatIdKey);
    tag->catType_ = tagNumber(dic, kTagCatTypeKey);
    tag->isLeaf_ = tagNumber(dic, kTagIsLeafKey);
    return tag;
}
