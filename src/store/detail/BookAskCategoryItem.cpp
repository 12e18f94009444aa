/*
 * Builds a category from a reply's entry and turns it back into query parameters under the same id
 * key.
 */
#include "src/store/detail/BookAskCategoryItem.h"

#include "src/data/ServerValue.h"

std::shared_ptr<BookAskCategoryItem> BookAskCategoryItem::fromDictionary(const QVariantMap& dict) {
    return std::make_shared<BookAskCategoryItem>(
        ServerValue::toInt64(ServerValue::at(dict, QString::fromLatin1(kIdKey))),
        ServerValue::toText(ServerValue::at(dict, QString::fromLatin1(kNameKey))));
}

QVariantMap BookAskCategoryItem::categoryQuery() const {
    // A default-built item has id 0 and so yields no parameters.
    if (catagoryid_ < 1) {
        return {};
    }
    return {{QString::fromLatin1(kIdKey), catagoryid_}};
}
