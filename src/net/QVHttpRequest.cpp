/*
 * Runs one gateway call at a time between an owner and the transport. A start fills a request
 * dictionary from the descriptor and hands it to the transport, which asks back which codes mean
 * success and reports through one of the two network() overloads. A success goes straight to the
 * owner; a failure meets the filters first, then the resend test, and only then failRequest.
 * requestCount_ ties these together: starts and filters use it up, and a final report fills it
 * again. Closures given at the start come before the delegate.
 */
#include "src/net/QVHttpRequest.h"

#include "src/net/QVFilter.h"
#include "src/net/QVHttpRequestDelegate.h"
#include "src/net/QVJsonNetwork.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/QVSecurityManager.h"
#include "src/net/ServerReply.h"

#include "src/util/DES.h"
#include "src/util/ZODOdevUtils.h"

#include <optional>

namespace {

constexpr char kEmptyObject[] = "{}";
// Text, because handleData carries an outer code past an unreadable enciphered part only if
// isNonEmptyText accepts it.
constexpr char kBrokenCipherCode[] = "8";

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

} // namespace

// Gathers what the convenience overloads pass, with defaults for what they leave out. Designated
// initializers must follow the declaration order, so moving a member can break the overloads.
// withClosures tells an overload given empty closures from one that takes none.
struct QVHttpRequest::Start {
    QString functionId{};
    QVariant params{};
    std::optional<QString> url{};
    QString method{};
    Filters filters{};
    bool synchronous = false;
    bool showDialog = false;
    bool canCancel = true;
    bool withClosures = false;
    SuccessBlock success{};
    FailBlock fail{};
    CompleteBlock complete{};
};

// The object must be held by a shared_ptr: network() takes its self pointer from weak_from_this(),
// which gives null otherwise, and hands it to the filters.
std::shared_ptr<QVHttpRequest> QVHttpRequest::create() {
    return std::make_shared<QVHttpRequest>();
}

QVHttpRequest::QVHttpRequest() = default;

QVHttpRequest::~QVHttpRequest() {
    // The delegate goes first, because cancel() reports didCancelNetwork and would call into a
    // channel that is being destroyed.
    if (networkAPI_ && networkAPI_->delegate() == this) {
        networkAPI_->setDelegate(nullptr);
    }
    if (networkAPI_) {
        networkAPI_->cancel();
    }
}

// A null descriptor or function type 0 returns before anything changes, so a running request goes
// on and the owner hears nothing.
void QVHttpRequest::startRequestWithSetupModel(const std::shared_ptr<QVRequestSetupModel>& model) {
    if (!model || model->functionType() == 0) {
        return;
    }
    // Counts this send off the budget: from 3, the first send leaves 2, a resend 1 and the last
    // resend 0. A once-only descriptor gets 0 at once, which shuts out both filters and resends.
    requestCount_ = model->isOnlyRequestOnce() ? 0 : requestCount_ - 1;
    if (!networkAPI_) {
        networkAPI_ = std::make_unique<QVJsonNetwork>();
        networkAPI_->setDelegate(this);
    }
    // Comes before the new parameters so that a late answer to the old request is dropped. The
    // owner hears didCancelNetwork while requestModel() still gives the descriptor of the previous
    // send.
    networkAPI_->cancel();
    requestModel_ = model;
    bool mustNotLeave = false;
    networkAPI_->setRequestParams(requestDictionary(*model, &mustNotLeave));
    networkAPI_->setRequestCache(requestCache_);
    if (mustNotLeave) {
        // Nothing goes out in clear that should go enciphered: the call fails as the server
        // answers a body it cannot decipher, so that a SecurityFilter negotiates and resends.
        networkAPI_->answerLocally({{text(ServerReply::kCodeKey), text(kBrokenCipherCode)}});
        return;
    }
    networkAPI_->startRequest();
}

QVariantMap QVHttpRequest::requestDictionary(const QVRequestSetupModel& model,
                                             bool* mustNotLeave) const {
    QString body = networkAPI_->composeRequestBodyStringWithParam(model.params());
    QVSecurityManager& security = QVSecurityManager::sharedManager();
    const QString key = security.sessionKey();
    QVariantMap dictionary;
    const bool enciphered =
        model.functionType() == 4 ||
        (model.functionType() == 1 && security.isSecurityFunctionID(model.functionId()));
    // The hash covers the clear body followed by the session key; type 3 is not enciphered.
    if (model.functionType() == 3) {
        dictionary.insert(text(QVNetwork::kHash), ZODOdevUtils::MD5Encode(body + key));
    }
    if (enciphered) {
        // A missing key counts as a failed encipherment. The body is replaced even then, by the
        // cipher's text or a null string, so the clear text does not stay in the dictionary.
        const DESResult cipher =
            key.isEmpty() ? DESResult::notText() : DES::doCipher(body, key, DES::kEncrypt);
        *mustNotLeave = !cipher.ok();
        body = cipher.text().value_or(QString());
    }
    if (model.functionId() == text(kCategoryImageListFunction)) {
        body = text(kEmptyObject);
    }
    dictionary.insert(text(QVNetwork::kBody), body);
    dictionary.insert(text(QVNetwork::kSynchronous), model.isSynchronous());
    dictionary.insert(text(QVNetwork::kUrl), model.url());
    // A null method becomes GET. An empty one that is not null is passed on, and the transport
    // sends whatever is not exactly POST as a GET.
    dictionary.insert(text(QVNetwork::kMethod), model.requestMethod().isNull()
                                                    ? text(QVRequestSetupModel::kGET)
                                                    : model.requestMethod());
    if (!model.functionId().isNull()) {
        dictionary.insert(text(QVNetwork::kFunctionId), model.functionId());
    }
    if (!model.identifier().isNull()) {
        dictionary.insert(text(QVNetwork::kIdentifier), model.identifier());
    }
    // A negative timeout leaves the key out, and the transport then takes its default; 0 is passed
    // on as 0.
    if (model.timeoutSecond() >= 0) {
        dictionary.insert(text(QVNetwork::kTimeoutSecond), model.timeoutSecond());
    }
    if (!model.requestHeader().isEmpty()) {
        QVariantMap header;
        for (auto it = model.requestHeader().cbegin(); it != model.requestHeader().cend(); ++it) {
            header.insert(it.key(), it.value());
        }
        dictionary.insert(text(QVNetwork::kRequestHeader), header);
    }
    dictionary.insert(text(QVNetwork::kSpecialParams), networkAPI_->specialParams());
    return dictionary;
}

// With canCancel_ false this does nothing, yet a new start still drops the running request, since
// it cancels the transport directly.
void QVHttpRequest::cancel() {
    if (canCancel_ && networkAPI_) {
        networkAPI_->cancel();
    }
}

void QVHttpRequest::start(const Start& start) {
    const std::shared_ptr<QVRequestSetupModel> model = QVRequestSetupModel::model();
    model->setFunctionId(start.functionId);
    model->setParams(start.params);
    if (start.url) {
        model->setUrl(*start.url);
    }
    // Matches in any letter case, so "get" works; an empty or other text leaves the fresh
    // descriptor's method as it is.
    if (start.method.compare(text(QVRequestSetupModel::kGET), Qt::CaseInsensitive) == 0) {
        model->setRequestMethod(text(QVRequestSetupModel::kGET));
    }
    model->setSynchronous(start.synchronous);
    model->setShowDailog(start.showDialog);
    model->setCanCancel(start.canCancel);
    model->setErrorFilters(start.filters);
    // Cleared on each convenience start, so closures stored by an earlier one stay unused. Resends
    // go through startRequestWithSetupModel, which leaves the flags alone, and so report to the
    // same closures.
    isSuccessBlock_ = false;
    isFailBlock_ = false;
    // Each outcome is switched on its own: with only a fail closure, a success still goes to the
    // delegate, and the complete closure does not run for it.
    if (start.withClosures) {
        if (start.success) {
            successBlock_ = start.success;
            isSuccessBlock_ = true;
        }
        if (start.fail) {
            failBlock_ = start.fail;
            isFailBlock_ = true;
        }
        completeBlock_ = start.complete;
    }
    startRequestWithSetupModel(model);
}

void QVHttpRequest::startRequestWithFunctionId(const QString& functionId, const QVariant& params) {
    start({.functionId = functionId, .params = params});
}

// Passing url fills the optional, so even an empty text replaces the descriptor's own URL.
void QVHttpRequest::startRequestWithFunctionId(const QString& functionId, const QVariant& params,
                                               const QString& url) {
    start({.functionId = functionId, .params = params, .url = url});
}

void QVHttpRequest::startRequestWithFunctionId(const QString& functionId, const QVariant& params,
                                               const Filters& filters) {
    start({.functionId = functionId, .params = params, .filters = filters});
}

void QVHttpRequest::startRequestWithFunctionId(const QString& functionId, const QVariant& params,
                                               const QString& url, const QString& requestMothod,
                                               const Filters& filters, bool synchronous,
                                               bool showDialog, bool canCancel) {
    start({.functionId = functionId,
           .params = params,
           .url = url,
           .method = requestMothod,
           .filters = filters,
           .synchronous = synchronous,
           .showDialog = showDialog,
           .canCancel = canCancel});
}

void QVHttpRequest::startRequestWithFunctionId(const QString& functionId, const QVariant& params,
                                               SuccessBlock success, FailBlock fail,
                                               CompleteBlock complete) {
    start({.functionId = functionId,
           .params = params,
           .withClosures = true,
           .success = std::move(success),
           .fail = std::move(fail),
           .complete = std::move(complete)});
}

void QVHttpRequest::startRequestWithFunctionId(const QString& functionId, const QVariant& params,
                                               const QString& url, SuccessBlock success,
                                               FailBlock fail, CompleteBlock complete) {
    start({.functionId = functionId,
           .params = params,
           .url = url,
           .withClosures = true,
           .success = std::move(success),
           .fail = std::move(fail),
           .complete = std::move(complete)});
}

void QVHttpRequest::startRequestWithFunctionId(const QString& functionId, const QVariant& params,
                                               const Filters& filters, SuccessBlock success,
                                               FailBlock fail, CompleteBlock complete) {
    start({.functionId = functionId,
           .params = params,
           .filters = filters,
           .withClosures = true,
           .success = std::move(success),
           .fail = std::move(fail),
           .complete = std::move(complete)});
}

void QVHttpRequest::startRequestWithFunctionId(const QString& functionId, const QVariant& params,
                                               const QString& url, const QString& requestMothod,
                                               const Filters& filters, bool synchronous,
                                               bool showDialog, bool canCancel,
                                               SuccessBlock success, FailBlock fail,
                                               CompleteBlock complete) {
    start({.functionId = functionId,
           .params = params,
           .url = url,
           .method = requestMothod,
           .filters = filters,
           .synchronous = synchronous,
           .showDialog = showDialog,
           .canCancel = canCancel,
           .withClosures = true,
           .success = std::move(success),
           .fail = std::move(fail),
           .complete = std::move(complete)});
}

bool QVHttpRequest::isSecurityFunctionID(const QString& functionId) {
    return QVSecurityManager::sharedManager().isSecurityFunctionID(functionId);
}

std::optional<bool> QVHttpRequest::isSuccessCode(qint64 code) {
    return requestModel_ && requestModel_->successCodes().contains(code);
}

bool QVHttpRequest::containErrorCode(qint64 code) {
    return requestModel_ && requestModel_->errorCodes().contains(code);
}

// Returning nothing, as opposed to an empty text, sends the transport on to its own table of
// descriptions.
std::optional<QString> QVHttpRequest::errorDescriptionWithCode(qint64 code) {
    if (!containErrorCode(code)) {
        return std::nullopt;
    }
    return requestModel_->errorCodes().value(code);
}

void QVHttpRequest::didCancelNetwork(QVNetwork& network) {
    if (delegate_) {
        delegate_->didCancelNetwork(*this, network);
    }
}

void QVHttpRequest::network(QVNetwork& network, const QVariantMap& responseData) {
    // The owner may drop the channel from its callback.
    const std::shared_ptr<QVHttpRequest> self = weak_from_this().lock();
    // The budget is full again before the owner hears, so a request it starts from its
    // callback has all three attempts.
    requestCount_ = kRequestBudget;
    // The selector stands in only for the delegate's method, and it too needs a delegate to be
    // set.
    if (isSuccessBlock_) {
        successBlock_(responseData);
        if (completeBlock_) {
            completeBlock_();
        }
    } else if (delegate_) {
        if (successSelector_) {
            successSelector_(responseData);
        } else {
            delegate_->httpRequest(*this, responseData);
        }
    }
}

void QVHttpRequest::network(QVNetwork& network, const QVariant& responseData,
                            const NetError& errorMsg) {
    const std::shared_ptr<QVHttpRequest> self = weak_from_this().lock();
    if (requestModel_) {
        for (const std::shared_ptr<QVFilter>& filter : requestModel_->errorFilters()) {
            // A matching filter takes the failure over and the owner is not told yet. It costs one
            // count besides that of its resend: the first send leaves 2, the filter makes it 1 and
            // a resend through this channel 0, so the next failure is final.
            if (filter && filter->code() == errorMsg.code && requestCount_ >= 1) {
                filter->handleWithObject(self);
                requestCount_ -= 1;
                return;
            }
        }
    }
    const QVariantMap reply = responseData.toMap();
    // A reply with a code is an answer and is not resent. A transport failure carries only an
    // error entry, so it goes on to the resend test with its count untouched.
    if (responseData.typeId() == QMetaType::QVariantMap &&
        reply.contains(text(ServerReply::kCodeKey))) {
        requestCount_ = 0;
    }
    if (requestCount_ >= 1 && requestModel_) {
        startRequestWithSetupModel(requestModel_);
        return;
    }
    failRequest(responseData, errorMsg);
}

void QVHttpRequest::failRequest(const QVariant& responseData, const NetError& errorMsg) {
    const QVariant code = responseData.toMap().value(text(ServerReply::kCodeKey));
    // A numeric code is compared by its value, a text by its whole.
    const bool needLogin =
        code.typeId() == QMetaType::QString
            ? code.toString() == QString::number(ServerReply::kNeedLoginCode)
            : code.isValid() && ServerReply::intValue(code) == ServerReply::kNeedLoginCode;
    // The notice goes out before the owner's callback. The number 3 and the text "3" both match,
    // while the text "03" does not.
    if (needLogin) {
        ServerReply::postNeedLogin(responseData);
    }
    requestCount_ = kRequestBudget;
    if (isFailBlock_) {
        failBlock_(responseData, errorMsg);
        if (completeBlock_) {
            completeBlock_();
        }
    } else if (delegate_) {
        if (failSelector_) {
            failSelector_(responseData, errorMsg);
        } else {
            delegate_->httpRequest(*this, responseData, errorMsg);
        }
    }
}
