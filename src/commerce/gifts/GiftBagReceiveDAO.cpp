/*
 * Runs two gift bag calls for one delegate: a check that lists the gift packs, and a claim of one
 * pack by its id. Each call cancels and restarts its own request object. Both objects report to
 * the same pair of handlers, which compare the request's address to tell them apart and put the
 * function's name in the user info, so the delegate knows which call has ended. No result is
 * stored here; it exists only in that user info.
 */
#include "src/commerce/gifts/GiftBagReceiveDAO.h"

#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/SecurityFilter.h"
#include "src/net/ServerAddresses.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/DeviceProfile.h"

namespace {

QString giftDaoKey(const char* name) {
    return QString::fromLatin1(name);
}

// Shared by both calls, so the check and the claim describe the device in the same way.
QVariantMap giftDaoDeviceKind() {
    const bool pad = platform::DeviceProfile::current().isPad();
    return {{giftDaoKey(GiftBagReceiveDAO::kUnionIdKey),
             giftDaoKey(pad ? GiftBagReceiveDAO::kPadUnionId : GiftBagReceiveDAO::kPhoneUnionId)},
            {giftDaoKey(GiftBagReceiveDAO::kSubunionIdKey),
             giftDaoKey(pad ? GiftBagReceiveDAO::kPadSubunionId
                            : GiftBagReceiveDAO::kPhoneSubunionId)}};
}

// The reply's code as a number; -4 when there is no reply dictionary or it has no code.
qint64 giftDaoCodeOf(const QVariant& reply) {
    // The failure handler passes on whatever came back, which need not be a dictionary, so the
    // type is checked before the conversion.
    if (reply.typeId() != QMetaType::QVariantMap) {
        return GiftBagReceiveDAO::kNoReplyCode;
    }
    const QVariantMap map = reply.toMap();
    const QString code = giftDaoKey(GiftBagReceiveDAO::kCodeKey);
    if (!map.contains(code)) {
        return GiftBagReceiveDAO::kNoReplyCode;
    }
    bool ok = false;
    // The text "23" is read here. The text "23.7" fails here and reaches the last line, which
    // gives 23. A code that is present but unreadable thus gives 0, not -4.
    const qint64 value = map.value(code).toLongLong(&ok);
    if (ok) {
        return value;
    }
    // A text such as "23 " or a decimal number reads as its integer part, as the platform's
    // integer value does; anything unreadable is 0.
    return qint64(map.value(code).toString().trimmed().toDouble());
}

} // namespace

GiftBagReceiveDAO::GiftBagReceiveDAO()
    : checkRequest_(QVHttpRequest::create())
    , receiveRequest_(QVHttpRequest::create()) {
    checkRequest_->setDelegate(this);
    receiveRequest_->setDelegate(this);
}

GiftBagReceiveDAO::~GiftBagReceiveDAO() {
    // The braces copy the shared pointers, not the requests, so the loop acts on the real ones.
    // Each is detached before it is cancelled, so that nothing is reported to an object being
    // destroyed.
    for (const auto& channel : {checkRequest_, receiveRequest_}) {
        channel->setDelegate(nullptr);
        channel->cancel();
    }
}

GiftModels GiftBagReceiveDAO::giftPacksList(const QVariantMap& userInfo) {
    // Undoes the QVariant::fromValue packing of the success handler. User info without the key,
    // such as that of a claim, gives an empty list.
    return userInfo.value(giftDaoKey(kGiftPacksListKey)).value<GiftModels>();
}

void GiftBagReceiveDAO::checkGiftBag() {
    reloadData();
    checkRequest_->cancel();
    checkRequest_->startRequestWithFunctionId(giftDaoKey(kCheckFunction), giftDaoDeviceKind(),
                                              ServerAddresses::gateway());
}

void GiftBagReceiveDAO::receiveGiftBagWithGiftId(const QString& giftId) {
    reloadData();
    receiveRequest_->cancel();
    QVariantMap params = giftDaoDeviceKind();
    params.insert(giftDaoKey(kGiftPacksIdKey), giftId);
    // The pack's id and the uuid go with the claim alone; the check sends just the device kind.
    params.insert(giftDaoKey(kUuidKey), ZODOdevUtils::uuid());
    receiveRequest_->startRequestWithFunctionId(
        giftDaoKey(kReceiveFunction), params, ServerAddresses::gateway(),
        QString::fromLatin1(QVRequestSetupModel::kPOST),
        {SecurityFilter::filterWithCode(kSecurityErrorCode)}, false, false, true);
}

void GiftBagReceiveDAO::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    // Without a delegate nobody could receive the result, so the reply is not even parsed.
    if (!delegate()) {
        return;
    }
    if (&request == checkRequest_.get()) {
        GiftModels packs;
        // A reply without the list gives no packs, and the delegate sees a success with an empty
        // list, not a failure.
        for (const QVariant& entry : responseData.value(giftDaoKey(kGiftPacksListKey)).toList()) {
            packs.append(std::make_shared<GiftModel>(entry.toMap()));
        }
        delegate()->didFinishDAO(
            *this, QVariantMap{{giftDaoKey(kFunctionIdKey), giftDaoKey(kCheckFunction)},
                               {giftDaoKey(kGiftPacksListKey), QVariant::fromValue(packs)}});
        return;
    }
    // A claim's reply counts as finished whatever its code says, so the delegate has to read the
    // code to learn how the claim went. For the no-reply code the message is left empty.
    const qint64 code = giftDaoCodeOf(responseData);
    delegate()->didFinishDAO(
        *this, QVariantMap{{giftDaoKey(kFunctionIdKey), giftDaoKey(kReceiveFunction)},
                           {giftDaoKey(kCodeKey), code},
                           {giftDaoKey(kMessageKey),
                            code == kNoReplyCode
                                ? QString()
                                : responseData.value(giftDaoKey(kMessageKey)).toString()}});
}

void GiftBagReceiveDAO::httpRequest(QVHttpRequest& request, const QVariant& responseData,
                                    const NetError&) {
    if (!delegate()) {
        return;
    }
    const char* function = &request == checkRequest_.get() ? kCheckFunction : kReceiveFunction;
    // The code comes from the reply's body and the NetError is ignored, so a failure that brought
    // no dictionary is reported as -4.
    delegate()->didFailDAO(*this, {{giftDaoKey(kFunctionIdKey), giftDaoKey(function)},
                                   {giftDaoKey(kCodeKey), giftDaoCodeOf(responseData)}});
}
