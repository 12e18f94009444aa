#pragma once
// Sends profile changes to the gateway: the avatar ("headPhotoUpdate") and the nick name, sex
// and summary ("userInfoUpdate"), on two channels that run at once and report on their own:
// didFinishDAO {"functionId"}, didFailDAO {"functionId"} or, for the user info,
// {"functionId", "errorMsg": the server's message for code -1, else ""}. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <memory>

class SaveProfileDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kHeadPhotoUpdate[] = "headPhotoUpdate";
    static constexpr char kUserInfoUpdate[] = "userInfoUpdate";

    SaveProfileDAO();
    // Cancels and detaches both channels.
    ~SaveProfileDAO() override;

    // {"imgStr" (optional), "usex", "nickname", "uremark"}: the avatar when given, then the
    // user info in every case.
    void saveProfileWithDic(const QVariantMap& params);
    // The user-info channel, then the avatar channel.
    void cancel();
    const QVariantMap& params() const { return params_; }
    QVHttpRequest& requestUpdateHeadIcon() const { return *requestUpdateHeadIcon_; }
    QVHttpRequest& requestUpdateUserInfo() const { return *requestUpdateUserInfo_; }

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    QString functionIdOf(const QVHttpRequest& request) const;

    std::shared_ptr<QVHttpRequest> requestUpdateHeadIcon_;
    std::shared_ptr<QVHttpRequest> requestUpdateUserInfo_;
    QVariantMap params_;
};
