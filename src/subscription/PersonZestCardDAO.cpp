/*
 * Loads a user's cards in two chained requests and cancels a monthly service, telling replies
 * apart by the function id on the request. requestZestCardsDatas starts on the order channel; its
 * success reply stores at most one monthly card and starts the list request, whose success reply
 * adds the other cards and reports. Both steps append to dataArr, so reloadData must come before a
 * repeated load or the cards appear twice. A failure of either step ends the chain.
 */
#include "src/subscription/PersonZestCardDAO.h"

#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerAddresses.h"
#include "src/subscription/ZestReadCardModel.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

const QString kFunctionIdKey = QStringLiteral("functionId");
const QString kCodeKey = QStringLiteral("code");

// A request without a model gives an empty id, which matches no branch on success and goes out as
// an empty "functionId" on failure.
QString functionIdOf(const QVHttpRequest& request) {
    return request.requestModel() ? request.requestModel()->functionId() : QString();
}

} // namespace

PersonZestCardDAO::PersonZestCardDAO()
    : listChannel_(QVHttpRequest::create())
    , orderChannel_(QVHttpRequest::create()) {
    listChannel_->setDelegate(this);
    orderChannel_->setDelegate(this);
}

PersonZestCardDAO::~PersonZestCardDAO() {
    for (const auto& channel : {listChannel_, orderChannel_}) {
        channel->setDelegate(nullptr);
        channel->cancel();
    }
}

void PersonZestCardDAO::reloadData() {
    QVBaseDAO::reloadData();
    listChannel_->cancel();
    orderChannel_->cancel();
}

void PersonZestCardDAO::requestZestCardsDatas() {
    setLoadingData(true);
    // One entry is enough, since the reply handler uses only the first.
    orderChannel_->startRequestWithFunctionId(
        QString::fromLatin1(kChargeAndCard),
        QVariantMap{{QStringLiteral("currentPage"), 1}, {QStringLiteral("pageSize"), 1}},
        ServerAddresses::orderService());
}

void PersonZestCardDAO::cancelMonthlyCardServiceByServerId(qint64 serverId) {
    // Shares the order channel with the first loading step; if that step is abandoned, the card
    // list request its reply would start never goes out.
    orderChannel_->startRequestWithFunctionId(QString::fromLatin1(kCancelServer),
                                              QVariantMap{{QStringLiteral("serverId"), serverId}},
                                              ServerAddresses::orderService());
}

void PersonZestCardDAO::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    setLoadingData(false);
    const QString functionId = functionIdOf(request);
    if (functionId == QLatin1String(kChargeAndCard)) {
        const QVariantList monthly = ObjectForKeyReturnNil::objectForKeyNotNull(
                                         responseData, QStringLiteral("serverAndCardDetailList"))
                                         .toList();
        // Appended before the list request starts, so the monthly card comes first in the report.
        // Without one, the list is requested all the same.
        if (!monthly.isEmpty()) {
            dataArr().append(
                QVariant::fromValue(ZestReadCardModel::initWithDicBaoYue(monthly.front().toMap())));
        }
        // Raised again because the top of this method lowered it and the load is only half done.
        setLoadingData(true);
        listChannel_->startRequestWithFunctionId(QString::fromLatin1(kMyReadCard), QVariantMap(),
                                                 ServerAddresses::cardService());
        return;
    }
    if (functionId == QLatin1String(kMyReadCard)) {
        const QVariantList cards =
            ObjectForKeyReturnNil::objectForKeyNotNull(responseData, QStringLiteral("readCardList"))
                .toList();
        for (const QVariant& card : cards) {
            dataArr().append(QVariant::fromValue(ZestReadCardModel::initWithDic(card.toMap())));
        }
        const QString sysDate =
            ObjectForKeyReturnNil::objectForKeyNotNull(responseData, QStringLiteral("sysDate"))
                .toString();
        if (delegate()) {
            delegate()->didFinishDAO(*this, QVariantMap{{kFunctionIdKey, functionId},
                                                        {QStringLiteral("cards"), dataArr()},
                                                        {QStringLiteral("currentTime"), sysDate}});
        }
        return;
    }
    if (functionId == QLatin1String(kCancelServer) && delegate()) {
        QVariantMap userInfo{{kFunctionIdKey, functionId}};
        if (responseData.contains(kCodeKey)) {
            userInfo.insert(kCodeKey, responseData.value(kCodeKey));
        }
        delegate()->didFinishDAO(*this, userInfo);
    }
}

void PersonZestCardDAO::httpRequest(QVHttpRequest& request, const QVariant& responseData,
                                    const NetError& errorMsg) {
    setLoadingData(false);
    if (!delegate()) {
        return;
    }
    const QString functionId = functionIdOf(request);
    QVariantMap userInfo{{kFunctionIdKey, functionId}};
    if (functionId == QLatin1String(kCancelServer)) {
        // A connection failure is reported with the code 1. Otherwise the reply's own code goes
        // out, "3" for {"code": "3"}, and a reply without a code leaves the key out.
        if (!errorMsg.isQVEAPIError() && errorMsg.code == NetError::kConnectionFailure) {
            userInfo.insert(kCodeKey, 1);
        } else if (responseData.toMap().contains(kCodeKey)) {
            userInfo.insert(kCodeKey, responseData.toMap().value(kCodeKey));
        }
    } else {
        // If the list step is the one that failed, a monthly card stored before it stays in
        // dataArr until reloadData.
        userInfo.insert(kCodeKey, errorMsg.code);
    }
    delegate()->didFailDAO(*this, userInfo);
}
