#pragma once
// One request of the login protocol. A command builds its message from a copy of the shared
// request state, sends it as one blocking exchange on the global concurrent queue, checks and
// decodes the reply, and hands it (or an error) to its closures there; a login report follows
// every command that has a reply closure. Subclasses choose the fields they send and what a
// reply means.

#include "src/login-protocol/UQLoginClientState.h"
#include "src/login-protocol/UQLoginResponseInfo.h"

#include "src/net/NetError.h"

#include "platform/core/DispatchQueue.h"
#include "platform/net/HttpRequest.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class UQLoginClientService;
class UQLoginTLVEncoder;

class UQLoginServiceBase : public std::enable_shared_from_this<UQLoginServiceBase> {
public:
    using ResponseBlock = std::function<void(const UQLoginResponseInfo&)>;
    using ErrorBlock = std::function<void(const NetError&)>;

    // The two report kinds travel as plain Base64, without the request cipher.
    static constexpr qint32 kLoginReportType = 1;
    static constexpr qint32 kOnlineReportType = 2;
    // Reply code of the login report for an exchange that failed.
    static constexpr quint8 kFailedReplyCode = 255;
    static constexpr double kTimeoutSeconds = 15;

    UQLoginServiceBase(std::shared_ptr<UQLoginClientState> tlvInfo, qint16 cmd, qint16 subCmd,
                       qint32 serviceType);
    virtual ~UQLoginServiceBase();
    UQLoginServiceBase(const UQLoginServiceBase&) = delete;
    UQLoginServiceBase& operator=(const UQLoginServiceBase&) = delete;

    qint16 mainCmd() const { return mainCmd_; }
    qint16 subCmd() const { return subCmd_; }
    qint32 serviceType() const { return serviceType_; }
    const std::shared_ptr<UQLoginClientState>& tlvInfo() const { return tlvInfo_; }
    QString loginURL() const { return loginURL_; }
    QString loginReportURL() const { return loginReportURL_; }
    QString onlineReportURL() const { return onlineReportURL_; }
    QString cryptKey() const { return cryptKey_; }

    // Takes the endpoints the client's development flag chooses (none given: keeps them),
    // then, in a subclass, starts the request.
    virtual void serviceWithService(const std::shared_ptr<UQLoginClientService>& service);
    // Appends the command's typed fields. Base: none.
    virtual void encodeTLVS(UQLoginTLVEncoder& encoder) const;

    // The whole message, built from a copy of the request state; empty when it cannot be built.
    QByteArray requestData() const;
    // The POST that carries `data` to `url`; nothing when the address is not http(s).
    std::optional<platform::HttpRequest>
    getRequestFromRequestData(const QByteArray& data, const QString& url, qint32 serviceType);
    // The reply record of deciphered bytes; nothing for no bytes or bytes that do not decode.
    static std::optional<UQLoginResponseInfo> responseInfoFromResponse(const QByteArray& data);

    // Returns at once; the exchange runs on the global concurrent queue and exactly one of the
    // closures present runs at its end, on that thread.
    void handleRequestWithUrl(const QString& url, ResponseBlock onResponse, ErrorBlock onError);

    // Exchanges started and not yet ended, reports included. An exchange waits for the main
    // thread, so whoever ends the event loop (app shutdown, a test) lets these run out first.
    static int exchangesInFlight();

    // Points a report at the reported command's report endpoint.
    void setLoginReportURL(const QString& url) { loginReportURL_ = url; }

protected:
    // Posts `call` to the main queue; it reads the client's delegate there and calls it when
    // one is set.
    template <class Protocol, class Call>
    static void notify(const std::shared_ptr<UQLoginClientService>& client,
                       std::shared_ptr<Protocol> (UQLoginClientService::*delegate)() const,
                       Call call);
    // As notify(), but the calling thread waits until the main queue has run it.
    template <class Protocol, class Call>
    static void notifyAndWait(const std::shared_ptr<UQLoginClientService>& client,
                              std::shared_ptr<Protocol> (UQLoginClientService::*delegate)() const,
                              Call call);

    // Who a successful login belongs to in the client and the keychain.
    enum class LoginOwner {
        Account,        // the request state's account and password
        Phone,          // the phone number, with the SMS value as password
        OutsideAccount, // the request state's values go to the keychain; the client's account
                        // is cleared
    };
    // Keeps the ticket of a successful login in the request state, the client's ticket, the
    // keychain and a fresh keychain view, and sets the client's account.
    void storeLogin(const UQLoginResponseInfo& reply, LoginOwner owner) const;
    // Keeps the outside-platform tokens of a reply in the keychain and, when `inMemory`, in
    // the client's token record (when it holds one).
    void storeTokens(const UQLoginResponseInfo& reply, bool inMemory) const;
    // Clears the client's busy flag.
    static void unblock(const std::shared_ptr<UQLoginClientService>& client);
    // Sends to `url` with closures that hold the client and this command: each clears the
    // client's busy flag, then hands over to onReply() or onFailure(). Nothing without a client.
    void sendForClient(const std::shared_ptr<UQLoginClientService>& client, const QString& url);
    // What an accepted reply means for the client and its delegates. Base: nothing.
    virtual void onReply(const std::shared_ptr<UQLoginClientService>& client,
                         const UQLoginResponseInfo& reply);
    // Where a failed exchange goes. Base: nowhere.
    virtual void onFailure(const std::shared_ptr<UQLoginClientService>& client,
                           const NetError& error);
    // The reply's token bytes read as text.
    static QString tokenText(const UQLoginResponseInfo& reply);
    // Changes the shared request state under its lock.
    template <class Fn>
    void update(Fn&& fn) const {
        tlvInfo_->with([&fn](UQLoginClientState::Values& values) { fn(values.tlvInfo); });
    }

private:
    void exchange(const QString& url, const ResponseBlock& onResponse, const ErrorBlock& onError);
    // Sets the reply code and sends the login report of this command.
    void report(quint8 replyCode) const;

    const std::shared_ptr<UQLoginClientState> tlvInfo_;
    const qint16 mainCmd_;
    const qint16 subCmd_;
    const qint32 serviceType_;
    QString loginURL_;
    QString loginReportURL_;
    QString onlineReportURL_;
    QString cryptKey_;
};

// The commands that use these include UQLoginClientService.h.
template <class Protocol, class Call>
void UQLoginServiceBase::notify(const std::shared_ptr<UQLoginClientService>& client,
                                std::shared_ptr<Protocol> (UQLoginClientService::*delegate)() const,
                                Call call) {
    platform::DispatchQueue::main()->async([client, delegate, call] {
        if (const std::shared_ptr<Protocol> target = ((*client).*delegate)()) {
            call(*target);
        }
    });
}

template <class Protocol, class Call>
void UQLoginServiceBase::notifyAndWait(const std::shared_ptr<UQLoginClientService>& client,
                                       std::shared_ptr<Protocol> (UQLoginClientService::*delegate)()
                                           const,
                                       Call call) {
    platform::DispatchQueue::main()->sync([client, delegate, call] {
        if (const std::shared_ptr<Protocol> target = ((*client).*delegate)()) {
            call(*target);
        }
    });
}
