/*
 * Trades a store address for one that opens logged in. A request first replaces any running one
 * for the same address, then either is answered at once for a foreign host or goes to the gateway
 * with this object as delegate. Two maps keyed by the requested address, one of requests and one
 * of callbacks, are filled and erased together. A reply arrives with only the request object, so
 * the address is found again by searching the first map, and the callback by looking that address
 * up in the second. Failures end in the callback with the address as requested and false.
 */
#include "account/QVEMLoginManager.h"

#include "account/StoreHosts.h"
#include "net/QVHttpRequest.h"
#include "net/QVRequestSetupModel.h"
#include "net/ServerAddresses.h"
#include "util/ObjectForKeyReturnNil.h"
#include "util/ZODOdevUtils.h"

#include <QtCore/QUrl>

namespace {

QString text(const char* latin) {
    return QString::fromLatin1(latin);
}

// The reply's "code" reads as zero; a missing or non-numeric code does not.
bool isZeroCode(const QVariantMap& reply) {
    // The code may come as a number or as text, so it is compared through its text: 0, "0" and " 0
    // " all read as zero, while "abc" and an empty text fail the conversion and count as failure.
    const QVariant code =
        ObjectForKeyReturnNil::objectForKeyNotNull(reply, text(QVEMLoginManager::kCodeKey));
    if (!code.isValid()) {
        return false;
    }
    bool ok = false;
    const qlonglong value = code.toString().trimmed().toLongLong(&ok);
    return ok && value == 0;
}

} // namespace

QVEMLoginManager& QVEMLoginManager::sharedManager() {
    static QVEMLoginManager manager;
    return manager;
}

void QVEMLoginManager::resetSharedManager() {
    // The instance itself stays; only its requests and entries go, so references to it remain
    // valid.
    sharedManager().cancelAll();
}

QVEMLoginManager::~QVEMLoginManager() {
    cancelAll();
}

void QVEMLoginManager::cancelAll() {
    for (auto& [url, request] : requestInfo_) {
        // The delegate goes before the cancel, so nothing the request reports while stopping can
        // reach this object during the loop over its map.
        request->setDelegate(nullptr);
        request->cancel();
    }
    requestInfo_.clear();
    callbackInfo_.clear();
}

void QVEMLoginManager::requestTokenForUrl(const QString& url, CallBack callBack) {
    // The empty type makes the longer overload fall back to kDefaultType.
    requestTokenForUrl(url, QString(), std::move(callBack));
}

void QVEMLoginManager::requestTokenForUrl(const QString& url, const QString& type,
                                          CallBack callBack) {
    if (!callBack || url.isEmpty()) {
        return;
    }
    const QString urlKey = type.isEmpty() ? text(kDefaultType) : type;
    // The older callback is dropped without being called. Both entries are erased here, because
    // the early return below would otherwise leave a cancelled request on record.
    if (const auto running = requestInfo_.find(url); running != requestInfo_.end()) {
        running->second->setDelegate(nullptr);
        running->second->cancel();
        requestInfo_.erase(running);
        callbackInfo_.erase(url);
    }
    // A bridge token logs the page in: it goes to none but the store's own pages.
    if (!StoreHosts::isStoreAddress(QUrl(url))) {
        callBack(url, false);
        return;
    }
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(text(kFunctionId));
    model->setParams(QVariantMap{{text(kUrlKeyParam), urlKey}});
    model->setUrl(ServerAddresses::gateway());
    auto request = QVHttpRequest::create();
    request->setDelegate(this);
    // Both entries are stored before the start, since every answer is matched through them; the
    // map also holds a shared reference to the request.
    requestInfo_[url] = request;
    callbackInfo_[url] = std::move(callBack);
    request->startRequestWithSetupModel(model);
}

QString QVEMLoginManager::urlOfRequest(const QVHttpRequest& request) const {
    // Requests are matched by object identity, not by content. Empty addresses are refused at the
    // entry, so an empty result can only mean that the request is not stored.
    for (const auto& [url, stored] : requestInfo_) {
        if (stored.get() == &request) {
            return url;
        }
    }
    return {};
}

void QVEMLoginManager::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    if (!isZeroCode(responseData)) {
        answerFailure(request);
        return;
    }
    const QString url = urlOfRequest(request);
    const auto found = callbackInfo_.find(url);
    if (url.isEmpty() || found == callbackInfo_.end()) {
        return;
    }
    // A copy: the caller may start the next request for the same address from the callback.
    const CallBack callBack = found->second;
    const QVariant replyUrl =
        ObjectForKeyReturnNil::objectForKeyNotNull(responseData, text(kUrlKey));
    if (ZODOdevUtils::validateString(replyUrl)) {
        const QUrl parsed(replyUrl.toString());
        // Only an address with both scheme and host decides the outcome here. A relative one such
        // as "/cart" has neither and falls through to the token. A complete address on a foreign
        // host ends in failure, even if the reply also carries a token.
        if (!parsed.scheme().isEmpty() && !parsed.host().isEmpty()) {
            if (StoreHosts::isStoreAddress(parsed)) {
                callBack(replyUrl.toString(), true);
            } else {
                callBack(url, false);
            }
            return;
        }
    }
    const QVariant token =
        ObjectForKeyReturnNil::objectForKeyNotNull(responseData, text(kTokenKey));
    if (ZODOdevUtils::validateString(token)) {
        // The token is added to the address the caller asked for, not to the one in the reply, and
        // the result is percent-encoded text.
        const QString withToken =
            StoreHosts::appendingQuery(QUrl(url), {{text(kTokenKey), token.toString()}})
                .toString(QUrl::FullyEncoded);
        if (!withToken.isEmpty()) {
            callBack(withToken, true);
            return;
        }
    }
    // Reached when the reply reports success but holds neither a complete address nor a usable
    // token.
    callBack(url, false);
}

void QVEMLoginManager::httpRequest(QVHttpRequest& request, const QVariant& /*responseData*/,
                                   const NetError& /*errorMsg*/) {
    // The error details are dropped: the caller learns only that the address is not the logged-in
    // form.
    answerFailure(request);
}

void QVEMLoginManager::answerFailure(const QVHttpRequest& request) {
    const QString url = urlOfRequest(request);
    const auto found = callbackInfo_.find(url);
    if (url.isEmpty() || found == callbackInfo_.end()) {
        return;
    }
    // Copied for the same reason as in the success path: a new request for this address from
    // inside the callback erases the map entry, which would destroy the function while it runs.
    const CallBack callBack = found->second;
    callBack(url, false);
}
