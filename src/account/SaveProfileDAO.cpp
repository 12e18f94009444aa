/*
 * Saves an edited profile over two independent request channels, one for the head picture and one
 * for the text fields. One save can therefore bring the delegate two reports, in either order,
 * each naming its channel by function id. Failures of the text fields may also carry a message
 * from the reply.
 */
#include "src/account/SaveProfileDAO.h"

#include "src/net/QVHttpRequest.h"

namespace {

const QString kFunctionIdKey = QStringLiteral("functionId");
const QString kImgStr = QStringLiteral("imgStr");
// The reply code of a rejected user-info change whose message the editor shows.
const QString kMessageCode = QStringLiteral("-1");

} // namespace

SaveProfileDAO::SaveProfileDAO()
    : requestUpdateHeadIcon_(QVHttpRequest::create())
    , requestUpdateUserInfo_(QVHttpRequest::create()) {
    requestUpdateHeadIcon_->setDelegate(this);
    requestUpdateUserInfo_->setDelegate(this);
}

// Detaches each channel before cancelling it, so that no callback can reach an object that is
// being destroyed.
SaveProfileDAO::~SaveProfileDAO() {
    for (const auto& channel : {requestUpdateUserInfo_, requestUpdateHeadIcon_}) {
        channel->setDelegate(nullptr);
        channel->cancel();
    }
}

// The picture is sent only if the caller supplied one, while the user info request goes out each
// time. A key missing from params is still inserted, with an invalid QVariant as its value.
void SaveProfileDAO::saveProfileWithDic(const QVariantMap& params) {
    params_ = params;
    if (params.contains(kImgStr)) {
        requestUpdateHeadIcon_->startRequestWithFunctionId(
            QString::fromLatin1(kHeadPhotoUpdate), QVariantMap{{kImgStr, params.value(kImgStr)}});
    }
    QVariantMap info;
    for (const char* key : {"usex", "nickname", "uremark"}) {
        info.insert(QString::fromLatin1(key), params.value(QString::fromLatin1(key)));
    }
    requestUpdateUserInfo_->startRequestWithFunctionId(QString::fromLatin1(kUserInfoUpdate), info);
}

void SaveProfileDAO::cancel() {
    requestUpdateUserInfo_->cancel();
    requestUpdateHeadIcon_->cancel();
}

// Compares addresses, so any request other than the head picture channel is taken for the user
// info one.
QString SaveProfileDAO::functionIdOf(const QVHttpRequest& request) const {
    return &request == requestUpdateHeadIcon_.get() ? QString::fromLatin1(kHeadPhotoUpdate)
                                                    : QString::fromLatin1(kUserInfoUpdate);
}

void SaveProfileDAO::httpRequest(QVHttpRequest& request, const QVariantMap&) {
    if (delegate()) {
        delegate()->didFinishDAO(*this, QVariantMap{{kFunctionIdKey, functionIdOf(request)}});
    }
}

// The errorMsg entry is added for the user info channel alone. It holds the reply's message if the
// code reads "-1", whether it came as text or as a number, and is empty otherwise: code "5" gives
// an empty string. A reply that is not a map also ends up empty.
void SaveProfileDAO::httpRequest(QVHttpRequest& request, const QVariant& responseData,
                                 const NetError&) {
    if (!delegate()) {
        return;
    }
    const QString functionId = functionIdOf(request);
    QVariantMap userInfo{{kFunctionIdKey, functionId}};
    if (functionId == QLatin1String(kUserInfoUpdate)) {
        const QVariantMap reply = responseData.toMap();
        const bool rejected = reply.value(QStringLiteral("code")).toString() == kMessageCode;
        userInfo.insert(QStringLiteral("errorMsg"),
                        rejected ? reply.value(QStringLiteral("message")).toString() : QString());
    }
    delegate()->didFailDAO(*this, userInfo);
}
