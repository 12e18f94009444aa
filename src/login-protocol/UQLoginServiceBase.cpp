/*
 * Carries one login command from typed fields to a decoded reply: it encodes the message, sends it
 * as a POST with a blocking call on a global queue thread, then unwraps the answer, checks its
 * sequence number and runs a closure. Endpoints must be set, through serviceWithService() or
 * setLoginReportURL(), before a request uses them. Commands share the request state and change it
 * through its locked with(), while the key of an enciphered exchange lives in the command object.
 * Login reports work on a private copy of that state.
 */
#include "src/login-protocol/UQLoginServiceBase.h"

#include "src/login-protocol/UQLoginBase64.h"
#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginError.h"
#include "src/login-protocol/UQLoginKeychainStore.h"
#include "src/login-protocol/UQLoginRequestCryptor.h"
#include "src/login-protocol/UQLoginServiceFactory.h"
#include "src/login-protocol/UQLoginTLVDecoder.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

#include "src/net/ServerAddresses.h"

#include "platform/core/Clock.h"
#include "platform/net/HttpClient.h"

#include <QtCore/QUrl>

#include <atomic>

namespace {

constexpr char kLoginPath[] = "/applogin_v2";
constexpr char kLoginReportPath[] = "/login_report";
constexpr char kOnlineReportPath[] = "/online_report";

constexpr char kContentType[] = "application/x-www-form-urlencoded; charset=utf-8";
constexpr char kUserAgent[] = "iOS DIDoduzIDA 1.3.3";

// Base64 on one line with "=" padding, the body form of the protocol.
constexpr qint32 kBodyBase64Flags = UQLoginBase64::kStandardFlags;

// Raised on the thread that starts an exchange and lowered on the queue thread that ends it, hence
// atomic.
std::atomic<int> inFlight{0};

// Decides the body form in both directions: the request is wrapped and the reply unwrapped by this
// same test, so a new kind of report must be added here to travel without the cipher.
bool isReport(qint32 serviceType) {
    return serviceType == UQLoginServiceBase::kLoginReportType ||
           serviceType == UQLoginServiceBase::kOnlineReportType;
}

QString endpoint(const QString& base, const char* path) {
    return base.isEmpty() ? QString() : base + QLatin1String(path);
}

} // namespace

UQLoginServiceBase::UQLoginServiceBase(std::shared_ptr<UQLoginClientState> tlvInfo, qint16 cmd,
                                       qint16 subCmd, qint32 serviceType)
    : tlvInfo_(std::move(tlvInfo))
    , mainCmd_(cmd)
    , subCmd_(subCmd)
    , serviceType_(serviceType) {}

UQLoginServiceBase::~UQLoginServiceBase() = default;

// A null service leaves the three URLs as they are, which report() relies on to keep the address
// it has just set.
void UQLoginServiceBase::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    if (!service) {
        return;
    }
    if (service->isDevelop()) {
        const QString host = ServerAddresses::developmentHost();
        loginURL_ = endpoint(host, kLoginPath);
        loginReportURL_ = endpoint(host, kLoginReportPath);
        onlineReportURL_ = endpoint(host, kOnlineReportPath);
    } else {
        loginURL_ = endpoint(ServerAddresses::login(), kLoginPath);
        const QString reports = ServerAddresses::reports();
        loginReportURL_ = endpoint(reports, kLoginReportPath);
        onlineReportURL_ = endpoint(reports, kOnlineReportPath);
    }
}

void UQLoginServiceBase::encodeTLVS(UQLoginTLVEncoder& /*encoder*/) const {}

QByteArray UQLoginServiceBase::requestData() const {
    UQLoginTLVEncoder encoder(tlvInfo_->tlvInfo());
    encoder.pushHeader();
    encodeTLVS(encoder);
    // The length and the command numbers go into the header once the fields are in; a
    // message too long for its length word is no message.
    if (!encoder.finishWithCommand(mainCmd_, subCmd_) || encoder.hasFailed()) {
        return QByteArray();
    }
    return encoder.getData();
}

std::optional<platform::HttpRequest>
UQLoginServiceBase::getRequestFromRequestData(const QByteArray& data, const QString& url,
                                              qint32 serviceType) {
    const QUrl address(url);
    // An empty endpoint ends here because it has no host, so a command whose server address is
    // unknown fails without touching the network.
    if (data.isEmpty() || !address.isValid() || address.host().isEmpty() ||
        (address.scheme() != u"https" && address.scheme() != u"http")) {
        return std::nullopt;
    }
    QString body;
    if (isReport(serviceType)) {
        body = UQLoginBase64::base64StringFromData(data, kBodyBase64Flags);
    } else {
        const std::optional<QString> key = UQLoginRequestCryptor::getRandomKey();
        if (!key) {
            return std::nullopt;
        }
        // Kept in the object because exchange() needs the same key to decipher the reply. A second
        // exchange overlapping on this object would replace it, so one object carries one
        // enciphered exchange at a time.
        cryptKey_ = *key;
        const std::optional<QString> enciphered =
            UQLoginRequestCryptor::encryptMsg(data, cryptKey_);
        if (!enciphered) {
            return std::nullopt;
        }
        body = *enciphered;
    }
    const QByteArray bytes = body.toUtf8();
    platform::HttpRequest request(address, platform::HttpMethod::Post);
    request.setRawBody(bytes, kContentType);
    request.headers.set("Content-Type", kContentType);
    // Counted from the encoded bytes that are sent, not from the characters of the string.
    request.headers.set("Content-Length", QByteArray::number(quint64(bytes.size())));
    request.headers.set("User-Agent", kUserAgent);
    request.timeoutSeconds = kTimeoutSeconds;
    return request;
}

std::optional<UQLoginResponseInfo>
UQLoginServiceBase::responseInfoFromResponse(const QByteArray& data) {
    if (data.isEmpty()) {
        return std::nullopt;
    }
    return UQLoginTLVDecoder(data).getResponseInfo();
}

// The command must already be owned by a shared_ptr, or shared_from_this() throws. The captured
// self keeps it alive until the exchange has ended, even if the caller drops it at once.
void UQLoginServiceBase::handleRequestWithUrl(const QString& url, ResponseBlock onResponse,
                                              ErrorBlock onError) {
    // Counted before queueing, so an exchange still waiting for a thread is included.
    ++inFlight;
    platform::DispatchQueue::global()->async([self = shared_from_this(), url,
                                              onResponse = std::move(onResponse),
                                              onError = std::move(onError)] {
        self->exchange(url, onResponse, onError);
        --inFlight;
    });
}

int UQLoginServiceBase::exchangesInFlight() {
    return inFlight.load();
}

// The message is built here on the queue thread, so it carries the request state as it is when the
// exchange starts, not as it was when handleRequestWithUrl() was called.
void UQLoginServiceBase::exchange(const QString& url, const ResponseBlock& onResponse,
                                  const ErrorBlock& onError) {
    const QByteArray message = requestData();
    std::optional<platform::HttpRequest> request =
        getRequestFromRequestData(message, url, serviceType_);
    // Covers a message that could not be built, an unusable address and a failed key or
    // encipherment. Nothing was sent, so no login report follows.
    if (!request) {
        if (onError) {
            onError(UQLoginError::noRequest());
        }
        return;
    }

    // An https endpoint never falls back to http: a reply that did not come over the channel
    // asked for is no reply.
    // The app is quitting: its HTTP client is gone and no answer can come.
    if (platform::HttpClient::sharedIsGone()) {
        if (onError) {
            onError(UQLoginError::transport());
        }
        return;
    }
    const platform::Clock& clock = platform::Clock::current();
    const qint64 startMs = clock.currentMSecsSinceEpoch();
    const platform::HttpResponse response =
        platform::HttpClient::shared().sendAndWait(std::move(*request));
    const auto elapsed = qint32(clock.currentMSecsSinceEpoch() - startMs);
    // Stored before any report is started, so that the report's copy of the state includes the
    // duration: a start at 1000 and an end at 1250 give 250 ms. Failed exchanges are timed too.
    tlvInfo_->with(
        [elapsed](UQLoginClientState::Values& values) { values.tlvInfo.setElapsedTime(elapsed); });

    // The HTTP status is not looked at: a body that deciphers and matches is the answer.
    const bool transportFailed = response.error.isError();
    // A transport error discards even a body that did arrive. An empty body without such an error
    // counts as a bad reply.
    if (response.body.isEmpty() || transportFailed) {
        if (onResponse) {
            report(kFailedReplyCode);
        }
        if (onError) {
            onError(transportFailed ? UQLoginError::transport() : UQLoginError::badReply());
        }
        return;
    }

    const QString text = QString::fromUtf8(response.body);
    const std::optional<QByteArray> plain =
        isReport(serviceType_)
            ? std::optional<QByteArray>(UQLoginBase64::dataFromBase64String(text, kBodyBase64Flags))
            : UQLoginRequestCryptor::decryptMsg(text, cryptKey_);
    std::optional<UQLoginResponseInfo> reply;
    // Both ways of failing to unwrap end as a missing reply: deciphering can give no value, while
    // the Base64 branch always gives one, which may be empty.
    if (plain && !plain->isEmpty()) {
        reply = responseInfoFromResponse(*plain);
    }
    const qint32 seq =
        tlvInfo_->with([](UQLoginClientState::Values& values) { return values.tlvInfo.seq(); });
    // A decoded record is accepted only if its sequence number equals the one the request state
    // holds now; otherwise it is treated like a body that did not decode.
    if (reply && reply->seq() == seq) {
        if (onResponse) {
            // The report goes first, so its copy of the state is taken before the reply closure
            // can change it, for instance through storeLogin(). A caller without a reply closure
            // gets no report.
            report(reply->status());
            onResponse(*reply);
        }
        return;
    }
    // On this path the closure runs before the report, which therefore copies the state as the
    // closure left it.
    if (onError) {
        onError(UQLoginError::badReply());
    }
    if (onResponse) {
        report(kFailedReplyCode);
    }
}

void UQLoginServiceBase::report(quint8 replyCode) const {
    // The report carries the values of this exchange even when another command writes the
    // shared state meanwhile: it gets a state of its own, copied under the lock.
    UQLoginClientState::Values values =
        tlvInfo_->with([replyCode](UQLoginClientState::Values& shared) {
            // The code is written to the shared state as well as to the copy, and stays there
            // after the report.
            shared.tlvInfo.setReplyCode(replyCode);
            return shared;
        });
    const std::shared_ptr<UQLoginServiceBase> report =
        UQLoginServiceFactory::loginReportServiceWithTLVInfo(
            std::make_shared<UQLoginClientState>(std::move(values)), mainCmd_, subCmd_);
    // The address has to be set by hand: the null service on the next line selects no endpoints.
    report->setLoginReportURL(loginReportURL_);
    report->serviceWithService(nullptr);
}

// Everything happens inside one with() call, so another command using the lock cannot see the new
// ticket beside the previous account.
void UQLoginServiceBase::storeLogin(const UQLoginResponseInfo& reply, LoginOwner owner) const {
    tlvInfo_->with([&reply, owner](UQLoginClientState::Values& values) {
        UQLoginTLVInfo& state = values.tlvInfo;
        state.setEncryptKey(QString());
        // One clock reading serves both the client's ticket and the keychain, so their creation
        // times agree.
        const QDateTime created = platform::Clock::current().now();
        state.setPin(reply.pin());
        state.setTgtA2(reply.tgtA2());

        values.a2Info.setPin(reply.pin());
        values.a2Info.setA2(reply.tgtA2());
        values.a2Info.setA2CreateTime(created);
        values.a2Info.setA2ExpiredInterval(reply.expiredInterval());
        values.a2Info.setA2RefreshInterval(reply.refreshInterval());

        const bool phone = owner == LoginOwner::Phone;
        // For a phone login the number and the SMS value stand in for account and password. They
        // are read into locals first, because the state's own account and password are overwritten
        // with them below.
        const QString account = phone ? state.phoneNumber() : state.account();
        const QString password = phone ? state.messagePwd() : state.password();
        if (phone) {
            // The request state logs in with what the keychain now holds, so a login renewed
            // in this session (checkLogin) sends the new account, not an earlier one.
            state.setAccount(account);
            state.setPassword(password);
        }
        UQLoginKeychainStore::saveAccount(account, password, reply.pin(), reply.tgtA2(), created,
                                          reply.expiredInterval(), reply.refreshInterval());
        // Built after the save, so that the new view can include what was just stored.
        values.keychainHelper = std::make_shared<const UQLoginKeychainHelper>();
        values.account = owner == LoginOwner::OutsideAccount ? QString() : account;
    });
}

void UQLoginServiceBase::storeTokens(const UQLoginResponseInfo& reply, bool inMemory) const {
    tlvInfo_->with([&reply, inMemory](UQLoginClientState::Values& values) {
        // Without a token record, or when the caller does not ask for it, only the keychain gets
        // the tokens.
        if (inMemory && values.wxqqTokenInfo) {
            values.wxqqTokenInfo->setAccessToken(reply.accessToken());
            values.wxqqTokenInfo->setExpireTime(reply.expireTime());
            values.wxqqTokenInfo->setRefreshToken(reply.refreshToken());
            values.wxqqTokenInfo->setOpenID(reply.openID());
            values.wxqqTokenInfo->setScope(reply.scope());
        }
        UQLoginKeychainStore::saveAccessToken(reply.accessToken(), reply.expireTime(),
                                              reply.refreshToken(), reply.openID(), reply.scope());
    });
}

void UQLoginServiceBase::sendForClient(const std::shared_ptr<UQLoginClientService>& client,
                                       const QString& url) {
    if (!client) {
        return;
    }
    // The closures own this command and the client, but belong to the queued task and not to the
    // command, so no ownership cycle remains once the exchange ends.
    const std::shared_ptr<UQLoginServiceBase> self = shared_from_this();
    handleRequestWithUrl(
        url,
        [self, client](const UQLoginResponseInfo& reply) {
            // The busy flag is cleared before the hand-over, so it is already down when onReply()
            // or onFailure() notifies a delegate.
            unblock(client);
            self->onReply(client, reply);
        },
        [self, client](const NetError& error) {
            unblock(client);
            self->onFailure(client, error);
        });
}

void UQLoginServiceBase::onReply(const std::shared_ptr<UQLoginClientService>& /*client*/,
                                 const UQLoginResponseInfo& /*reply*/) {}

void UQLoginServiceBase::onFailure(const std::shared_ptr<UQLoginClientService>& /*client*/,
                                   const NetError& /*error*/) {}

QString UQLoginServiceBase::tokenText(const UQLoginResponseInfo& reply) {
    // Bytes that are not valid UTF-8 become replacement characters, so the text cannot always be
    // turned back into the original bytes.
    return QString::fromUtf8(reply.token());
}

void UQLoginServiceBase::unblock(const std::shared_ptr<UQLoginClientService>& client) {
    client->setRequestBlocked(false);
}
