/*
 * Builds a book set from a server reply and turns it back into the parameters for requesting more
 * books.
 */
#include "src/store/BSBookSet.h"

#include "src/store/BSBooksInfo.h"

std::shared_ptr<BSBookSet> BSBookSet::initWithDic(const QVariantMap& dic) {
    auto set = std::make_shared<BSBookSet>();
    const QVariant header = value(dic, "moduleBookChild");
    // A header that is missing or not a map leaves booksInfo_ null; bookReleteParams then sends
    // "fid" 0.
    if (header.typeId() == QMetaType::QVariantMap) {
        set->booksInfo_ = BSBooksInfo::initWithDic(header.toMap());
    }
    set->books_ = parseBooks(value(dic, "resultList"));
    set->amount_ = int64(dic, "amount");
    set->currentTime_ = number(dic, "currentTime");
    set->endTime_ = number(dic, "endTime");
    return set;
}

QVariantMap BSBookSet::bookReleteParams() const {
    QVariantMap params{
        {QStringLiteral("fid"), booksInfo_ ? booksInfo_->sid() : qint64(0)},
        {QStringLiteral("ftype"), QStringLiteral("2")},
        {QStringLiteral("relationType"), QStringLiteral("1")},
    };
    // "type" is left out entirely for an ordinary set.
    if (specialPrices_) {
        params.insert(QStringLiteral("type"), QString::fromLatin1(kSpecialPriceType));
    }
    return params;
}
