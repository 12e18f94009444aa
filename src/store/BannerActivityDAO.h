#pragma once
// The store's activity requests: the login bridge that turns an activity address into a
// logged-in one ("sentBookLogin" for sending a book, "loginBridge" for one-click buying), and
// the review check ("isExistComment") that says whether the send-a-book prompt is due. A
// bridge reply goes to `didFinishDAO` as {"functionId", the reply's entries}; a failure of
// either channel to `didFailDAO` as {"functionId"}; the review check only sets
// isNeedShowSendBooks. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QString>

#include <memory>

class BannerActivityDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    // Activity types.
    static constexpr qint32 kTypeReviewCheckOnly = 0;
    static constexpr qint32 kTypeSendBook = 1;
    static constexpr qint32 kTypeOneClickBuy = 2;
    static constexpr char kSendBookFunction[] = "sentBookLogin";
    static constexpr char kOneClickBuyFunction[] = "loginBridge";
    static constexpr char kIsExistCommentFunction[] = "isExistComment";
    static constexpr char kUrlKey[] = "urlKey";
    static constexpr char kFunctionIdKey[] = "functionId";
    // What links of the two activities contain, and the operation source each passes on.
    static constexpr char kSendBookLinkMark[] = "type=sendbook";
    static constexpr char kOneClickBuyLinkMark[] = "type=oneClickBuy";
    static constexpr qint32 kSendBookSource = 1;
    static constexpr qint32 kOneClickBuySource = 4;

    explicit BannerActivityDAO(qint32 bannerActivityType);
    // Cancels both channels and lets go of them: nothing is reported afterwards.
    ~BannerActivityDAO() override;
    BannerActivityDAO(const BannerActivityDAO&) = delete;
    BannerActivityDAO& operator=(const BannerActivityDAO&) = delete;

    // The bridge function of an activity type; null for any other type.
    static QString functionIdForType(qint32 type);

    const std::shared_ptr<QVHttpRequest>& loginRequest() const { return loginRequest_; }
    const std::shared_ptr<QVHttpRequest>& isExistCommentChannel() const {
        return isExistCommentRequest_;
    }
    bool isNeedShowSendBooks() const { return isNeedShowSendBooks_; }
    void setIsNeedShowSendBooks(bool need) { isNeedShowSendBooks_ = need; }
    qint32 bannerActivityType() const { return bannerActivityType_; }
    void setBannerActivityType(qint32 type) { bannerActivityType_ = type; }

    // Asks the bridge of the object's type for `urlValue` ("urlKey"), replacing a running
    // bridge request; a type without a bridge sends nothing.
    void getThroughLoginWithUrlValue(const QString& urlValue);
    // Sends the review check.
    void isExistCommentRequest();

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    void start(QVHttpRequest& channel, const QString& functionId, const QVariantMap& params);

    std::shared_ptr<QVHttpRequest> loginRequest_;
    std::shared_ptr<QVHttpRequest> isExistCommentRequest_;
    bool isNeedShowSendBooks_ = false;
    qint32 bannerActivityType_ = kTypeReviewCheckOnly;
};
