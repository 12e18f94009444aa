#include "src/community/messages/UnreadMessageSyncDAO.h"

#include "src/community/messages/UnReadMessageModel.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerAddresses.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace unreadsync {

constexpr char kDetailTypeParam[] = "detailType";
constexpr char kUnReadTypeParam[] = "unReadType";
constexpr char kUnreadMessageKey[] = "unreadMessage";
constexpr char kMissingCode[] = "-1";

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

void start(QVHttpRequest& channel, const char* functionId, const char* param, qint64 type) {
    const auto model = QVRequestSetupModel::model();
    model->setUrl(ServerAddresses::gateway());
    model->setFunctionId(text(functionId));
    model->setParams(QVariantMap{{text(param), QString::number(quint64(type))}});
    channel.startRequestWithSetupModel(model);
}

} // namespace unreadsync

UnreadMessageSyncDAO::UnreadMessageSyncDAO() {
    for (const qint64 kind : {1, 3, 4, 5}) {
        updateRequests_[kind] = QVHttpRequest::create();
        updateRequests_[kind]->setDelegate(this);
    }
    for (const qint64 kind : {4, 5}) {
        listRequests_[kind] = QVHttpRequest::create();
        listRequests_[kind]->setDelegate(this);
    }
}

UnreadMessageSyncDAO::~UnreadMessageSyncDAO() {
    for (const auto* channels : {&updateRequests_, &listRequests_}) {
        for (const auto& [kind, channel] : *channels) {
            channel->setDelegate(nullptr);
            channel->cancel();
        }
    }
}

void UnreadMessageSyncDAO::updateUnreadMessageWithType(qint64 type) {
    const auto channel = updateRequests_.find(type);
    if (channel == updateRequests_.end()) {
        return;
    }
    setLoadingData(true);
    unreadsync::start(*channel->second, kUpdateUnreadFunction, unreadsync::kDetailTypeParam, type);
}

void UnreadMessageSyncDAO::getUnreadMessageListWithType(qint64 type) {
    detailType_ = static_cast<qint32>(type);
    const auto channel = listRequests_.find(type);
    if (channel == listRequests_.end()) {
        return;
    }
    setLoadingData(true);
    unreadsync::start(*channel->second, kGetBuyBorrowMsgListFunction, unreadsync::kUnReadTypeParam,
                      type);
}

void UnreadMessageSyncDAO::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    setLoadingData(false);
    const QString functionId =
        request.requestModel() ? request.requestModel()->functionId() : QString();
    QVariantMap result{{unreadsync::text(kCodeKey), responseData.value(unreadsync::text(kCodeKey))},
                       {unreadsync::text(kFunctionIdKey), functionId}};
    if (functionId == QLatin1String(kUpdateUnreadFunction)) {
        for (const auto& [kind, channel] : updateRequests_) {
            if (channel.get() == &request) {
                result.insert(unreadsync::text(kDetailTypeKey), QString::number(kind));
            }
        }
    } else if (functionId == QLatin1String(kGetBuyBorrowMsgListFunction)) {
        QVariantList messages;
        const QVariant list = ObjectForKeyReturnNil::objectForKeyNotNull(
            responseData, unreadsync::text(unreadsync::kUnreadMessageKey));
        for (const QVariant& entry : list.toList()) {
            messages.append(
                QVariant::fromValue(std::make_shared<UnReadMessageModel>(entry.toMap())));
        }
        result.insert(unreadsync::text(kUnreadMessageListKey), messages);
    }
    if (delegate()) {
        delegate()->didFinishDAO(*this, result);
    }
}

void UnreadMessageSyncDAO::httpRequest(QVHttpRequest& request, const QVariant& responseData,
                                       const NetError&) {
    setLoadingData(false);
    const QString functionId =
        request.requestModel() ? request.requestModel()->functionId() : QString();
    const QVariant code = ObjectForKeyReturnNil::objectForKeyNotNull(responseData.toMap(),
                                                                     unreadsync::text(kCodeKey));
    if (delegate()) {
        delegate()->didFailDAO(
            *this,
            {{unreadsync::text(kFunctionIdKey), functionId},
             {unreadsync::text(kCodeKey),
              code.isValid() ? code.toString() : unreadsync::text(unreadsync::kMissingCode)}});
    }
}
