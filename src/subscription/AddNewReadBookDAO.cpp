/*
 * Sends one add request and turns its answer into resultDic_ and, where a card came with it, an
 * entry in cards_. The answer codes named in the request reach the first httpRequest overload and
 * end in didFinishDAO; other answers and transport failures reach the second and end in
 * didFailDAO. Both store their results before they call the delegate, so it can read them from
 * inside the call.
 */
#include "src/subscription/AddNewReadBookDAO.h"

#include "src/data/ReadCardModel.h"
#include "src/data/UserPinProvider.h"
#include "src/net/NetError.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerAddresses.h"
#include "src/subscription/PersonZestReadDAO.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

// What an empty or missing text reads as in the old request stack.
constexpr char kAddNullText[] = "(null)";
constexpr char kAddMessageFormat[] = "%1 %2";

// Turns the placeholder text back into an empty string, so that "(null)" does not end up in the
// failure message.
QString addShownText(const QString& text) {
    return text == QLatin1String(kAddNullText) ? QString() : text;
}

QVariant addReplyValue(const QVariantMap& reply, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(reply, QString::fromLatin1(key));
}

} // namespace

std::shared_ptr<ReadCardModel> AddNewReadBookDAO::cardOfReply(const QVariant& reply,
                                                              const QString& functionId,
                                                              const QString& userPin) {
    // The reply may be of another type than a map, and then there is no card. Inside a map, either
    // of the two card fields is enough for one.
    if (reply.metaType().id() != QMetaType::QVariantMap) {
        return nullptr;
    }
    const QVariantMap fields = reply.toMap();
    if (!addReplyValue(fields, "cardNO").isValid() &&
        !addReplyValue(fields, "cardEndTime").isValid()) {
        return nullptr;
    }
    return std::make_shared<ReadCardModel>(ReadCardModel::initWithAddReply(
        fields, userPin,
        functionId == QLatin1String(PersonZestReadDAO::kTeamAddFunctionId)
            ? ReadCardModel::kEnterpriseCard
            : ReadCardModel::kDeviceCard));
}

AddNewReadBookDAO::AddNewReadBookDAO()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

AddNewReadBookDAO::~AddNewReadBookDAO() {
    // Detaches before cancelling, so that nothing the cancel reports can reach this half-destroyed
    // object.
    request_->setDelegate(nullptr);
    request_->cancel();
}

void AddNewReadBookDAO::requestAddZestreadWithBookID(qint64 bookID) {
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setUrl(ServerAddresses::cardService());
    model->setFunctionId(PersonZestReadDAO::addFunctionId());
    model->setParams(QVariantMap{{QString::fromLatin1(kBookIdKey), bookID}});
    model->setRequestMethod(QString::fromLatin1(QVRequestSetupModel::kPOST));
    // Lists refusals such as 10 and 14 next to 0, so they arrive as replies and the owner tells
    // them apart by the "code" in resultDic_.
    model->setSuccessCodes({kNoRights, kAdded, kAddedWithCard, kUnsupportedBook, kUnavailable});
    request_->startRequestWithSetupModel(model);
}

void AddNewReadBookDAO::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    setLoadingData(false);
    const QString codeKey = QString::fromLatin1(kCodeKey);
    if (responseData.contains(codeKey)) {
        resultDic_.insert(codeKey, responseData.value(codeKey));
    } else {
        // The map outlives a request, so an earlier code has to go when this reply has none. The
        // number read below is then 0.
        resultDic_.remove(codeKey);
    }
    const qint64 code = responseData.value(codeKey).toLongLong();
    if (code == kAddedWithCard) {
        // Without a request model the id is empty, which matches no team add, so cardOfReply gives
        // the card the device type.
        const QString functionId =
            request.requestModel() ? request.requestModel()->functionId() : QString();
        if (auto card = cardOfReply(responseData, functionId, UserPinProvider::current())) {
            cards_.append(std::move(card));
        }
    }
    const QString message = addReplyValue(responseData, kMessageKey).toString();
    if (!message.isEmpty()) {
        resultDic_.insert(QString::fromLatin1(kMessageKey), message);
    }
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

void AddNewReadBookDAO::httpRequest(QVHttpRequest&, const QVariant& responseData,
                                    const NetError& errorMsg) {
    setLoadingData(false);
    // The text the request stack keeps for a gateway code; transport failures have none.
    const QString codeText = errorMsg.domain == QLatin1String(kServerReturnErrorDomain)
                                 ? addShownText(errorMsg.localizedDescription)
                                 : QString();
    const QString replyMessage =
        responseData.metaType().id() == QMetaType::QVariantMap
            ? addShownText(addReplyValue(responseData.toMap(), kMessageKey).toString())
            : QString();
    resultDic_.insert(QString::fromLatin1(kCodeKey), errorMsg.code);
    // Both texts are filled in by one arg call, so a "%1" or "%2" inside the first is not replaced
    // again. "Busy" and "Try later" give "Busy Try later"; two empty texts leave a single space,
    // so the message is not empty even then.
    resultDic_.insert(QString::fromLatin1(kMessageKey),
                      QString::fromLatin1(kAddMessageFormat).arg(codeText, replyMessage));
    if (delegate()) {
        delegate()->didFailDAO(*this, resultDic_);
    }
}
