#include "src/community/messages/UnReadMessageModel.h"

#include "src/util/DateUtil.h"
#include "src/util/ObjectForKeyReturnNil.h"

#include "platform/core/Clock.h"

namespace unreadmodel {

constexpr char kDetailTypeKey[] = "detailType";
constexpr char kFromDescKey[] = "fromDesc";
constexpr char kCreatedStrKey[] = "createdStr";
constexpr char kTimeKey[] = "time";
constexpr qint32 kBuyBorrowType = 4;
constexpr qint32 kSentBookType = 5;

QVariant valueOf(const QVariantMap& dic, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dic, QString::fromLatin1(key));
}

} // namespace unreadmodel

UnReadMessageModel::UnReadMessageModel(const QVariantMap& dic)
    : detailType_(
          static_cast<qint32>(unreadmodel::valueOf(dic, unreadmodel::kDetailTypeKey).toLongLong()))
    , fromDesc_(unreadmodel::valueOf(dic, unreadmodel::kFromDescKey).toString()) {
    const bool listed =
        detailType_ == unreadmodel::kBuyBorrowType || detailType_ == unreadmodel::kSentBookType;
    const QVariant date =
        unreadmodel::valueOf(dic, listed ? unreadmodel::kCreatedStrKey : unreadmodel::kTimeKey);
    detailMsgDate_ = date.isValid() ? DateUtil::dateFromString(date.toString())
                                    : platform::Clock::current().now();
}

QString UnReadMessageModel::description() const {
    return fromDesc_ + u':' + QString::number(detailType_);
}
