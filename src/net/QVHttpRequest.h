#pragma once
// The channel of gateway calls: turns a descriptor into the transport's request dictionary,
// sends it, resends transport failures while its budget of three attempts lasts, lets the
// descriptor's filters act on failures, raises QVMsgUserNeedLogin for code 3, and reports to
// its owner through the delegate or closures. One request at a time: a start abandons the one
// before. Main thread (a synchronous descriptor reports before the start returns).

#include "src/net/QVNetworkDelegate.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <vector>

class QVFilter;
class QVHttpRequestDelegate;
class QVJsonNetwork;
class QVRequestSetupModel;

class QVHttpRequest : public QVNetworkDelegate, public std::enable_shared_from_this<QVHttpRequest> {
public:
    using SuccessBlock = std::function<void(const QVariantMap& reply)>;
    using FailBlock = std::function<void(const QVariant& reply, const NetError& error)>;
    using CompleteBlock = std::function<void()>;
    using Filters = std::vector<std::shared_ptr<QVFilter>>;

    static constexpr qint64 kRequestBudget = 3;
    static constexpr char kCategoryImageListFunction[] = "categoryImageList";

    // Channels are shared: a filter keeps the one it is handling.
    static std::shared_ptr<QVHttpRequest> create();
    QVHttpRequest();
    ~QVHttpRequest() override;

    QVHttpRequestDelegate* delegate() const { return delegate_; }
    // Not owned; the owner clears it before it goes away.
    void setDelegate(QVHttpRequestDelegate* delegate) { delegate_ = delegate; }
    const std::shared_ptr<QVRequestSetupModel>& requestModel() const { return requestModel_; }
    QVJsonNetwork* networkAPI() const { return networkAPI_.get(); }
    qint64 requestCount() const { return requestCount_; }
    bool canCancel() const { return canCancel_; }
    void setCanCancel(bool canCancel) { canCancel_ = canCancel; }
    bool requestCache() const { return requestCache_; }
    void setRequestCache(bool requestCache) { requestCache_ = requestCache; }
    // Take the place of the delegate's success and failure operations.
    void setSuccessSelector(SuccessBlock selector) { successSelector_ = std::move(selector); }
    void setFailSelector(FailBlock selector) { failSelector_ = std::move(selector); }
    bool isSuccessBlock() const { return isSuccessBlock_; }
    bool isFailBlock() const { return isFailBlock_; }
    void setSuccessBlock(SuccessBlock block) { successBlock_ = std::move(block); }
    void setFailBlock(FailBlock block) { failBlock_ = std::move(block); }
    void setCompleteBlock(CompleteBlock block) { completeBlock_ = std::move(block); }

    void startRequestWithSetupModel(const std::shared_ptr<QVRequestSetupModel>& model);
    void cancel();

    // Convenience starts: a fresh descriptor with the function id and parameters.
    void startRequestWithFunctionId(const QString& functionId, const QVariant& params);
    void startRequestWithFunctionId(const QString& functionId, const QVariant& params,
                                    const QString& url);
    void startRequestWithFunctionId(const QString& functionId, const QVariant& params,
                                    const Filters& filters);
    void startRequestWithFunctionId(const QString& functionId, const QVariant& params,
                                    const QString& url, const QString& requestMothod,
                                    const Filters& filters, bool synchronous, bool showDialog,
                                    bool canCancel);
    void startRequestWithFunctionId(const QString& functionId, const QVariant& params,
                                    SuccessBlock success, FailBlock fail, CompleteBlock complete);
    void startRequestWithFunctionId(const QString& functionId, const QVariant& params,
                                    const QString& url, SuccessBlock success, FailBlock fail,
                                    CompleteBlock complete);
    void startRequestWithFunctionId(const QString& functionId, const QVariant& params,
                                    const Filters& filters, SuccessBlock success, FailBlock fail,
                                    CompleteBlock complete);
    void startRequestWithFunctionId(const QString& functionId, const QVariant& params,
                                    const QString& url, const QString& requestMothod,
                                    const Filters& filters, bool synchronous, bool showDialog,
                                    bool canCancel, SuccessBlock success, FailBlock fail,
                                    CompleteBlock complete);

    // The transport's questions and reports.
    void network(QVNetwork& network, const QVariantMap& responseData) override;
    void network(QVNetwork& network, const QVariant& responseData,
                 const NetError& errorMsg) override;
    bool isSecurityFunctionID(const QString& functionId) override;
    std::optional<bool> isSuccessCode(qint64 code) override;
    bool containErrorCode(qint64 code) override;
    std::optional<QString> errorDescriptionWithCode(qint64 code) override;
    void didCancelNetwork(QVNetwork& network) override;

private:
    struct Start;
    void start(const Start& start);
    // The transport's request dictionary; `mustNotLeave` when the body would have to go
    // enciphered without a key.
    QVariantMap requestDictionary(const QVRequestSetupModel& model, bool* mustNotLeave) const;
    void failRequest(const QVariant& responseData, const NetError& errorMsg);

    QVHttpRequestDelegate* delegate_ = nullptr;
    std::shared_ptr<QVRequestSetupModel> requestModel_;
    std::unique_ptr<QVJsonNetwork> networkAPI_;
    qint64 requestCount_ = kRequestBudget;
    bool canCancel_ = true;
    SuccessBlock successSelector_;
    FailBlock failSelector_;
    bool isSuccessBlock_ = false;
    bool isFailBlock_ = false;
    bool requestCache_ = false;
    SuccessBlock successBlock_;
    FailBlock failBlock_;
    CompleteBlock completeBlock_;
};
