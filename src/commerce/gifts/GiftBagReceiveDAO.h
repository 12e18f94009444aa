#pragma once
// The gift-pack requests on the general gateway: the check of the packs on offer
// ("checkGiftPacks") and the claim of one ("receiveGiftPacks", enciphered with the session
// key, renewed once on code 8), each on a channel of its own; a new call on a channel replaces
// the one running. Both carry the device kind as "unionId" and "subunionId". Reports, by the
// function that answered:
//   check success  -> didFinishDAO {"functionId", "giftPacksList": list of GiftModel}
//   check failure  -> didFailDAO   {"functionId", "code"}
//   claim success  -> didFinishDAO {"functionId", "code", "message"}
//   claim failure  -> didFailDAO   {"functionId", "code"}
// "code" is the reply's code as a number, or -4 without a reply or without a code. Main thread.

#include "src/commerce/gifts/GiftModel.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>

#include <memory>

using GiftModels = QList<std::shared_ptr<GiftModel>>;
Q_DECLARE_METATYPE(GiftModels)

class GiftBagReceiveDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kCheckFunction[] = "checkGiftPacks";
    static constexpr char kReceiveFunction[] = "receiveGiftPacks";
    static constexpr char kFunctionIdKey[] = "functionId";
    static constexpr char kGiftPacksListKey[] = "giftPacksList";
    static constexpr char kCodeKey[] = "code";
    static constexpr char kMessageKey[] = "message";
    static constexpr char kGiftPacksIdKey[] = "giftPacksId";
    static constexpr char kUuidKey[] = "uuid";
    static constexpr char kUnionIdKey[] = "unionId";
    static constexpr char kSubunionIdKey[] = "subunionId";
    static constexpr char kPadUnionId[] = "ipad_union_id";
    static constexpr char kPadSubunionId[] = "ipad";
    static constexpr char kPhoneUnionId[] = "iphone_union_id";
    static constexpr char kPhoneSubunionId[] = "iphone";
    // The code of an outcome without a reply code.
    static constexpr qint64 kNoReplyCode = -4;
    // The session-key renewal's code.
    static constexpr qint64 kSecurityErrorCode = 8;

    GiftBagReceiveDAO();
    // Cancels both channels: nothing is reported afterwards.
    ~GiftBagReceiveDAO() override;
    GiftBagReceiveDAO(const GiftBagReceiveDAO&) = delete;
    GiftBagReceiveDAO& operator=(const GiftBagReceiveDAO&) = delete;

    const std::shared_ptr<QVHttpRequest>& checkRequest() const { return checkRequest_; }
    const std::shared_ptr<QVHttpRequest>& receiveRequest() const { return receiveRequest_; }

    // The packs in a check report.
    static GiftModels giftPacksList(const QVariantMap& userInfo);

    void checkGiftBag();
    void receiveGiftBagWithGiftId(const QString& giftId);

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> checkRequest_;
    std::shared_ptr<QVHttpRequest> receiveRequest_;
};
