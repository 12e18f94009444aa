#pragma once
// The session key of the enciphered gateway calls: negotiated with the server (its RSA public
// key, a fresh envelope key, the session key enciphered under that), kept in memory for the
// process, one negotiation at a time. Also says which function ids are enciphered.
//
// A key belongs to the server that gave it: forgetting the key (a change of server) abandons a
// negotiation still running, whose steps would otherwise finish against the new server with
// what the old one sent, and hand whoever waits then a key neither server knows.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QVSecurityManager;

class QVSecurityManagerDelegate {
public:
    virtual ~QVSecurityManagerDelegate() = default;
    virtual void securityManager(QVSecurityManager& manager, bool success) = 0;
};

class QVSecurityManager {
public:
    using Completion = std::function<void(bool success)>;

    // The keychain tag the server's public key is kept under while the envelope is made.
    static constexpr char kPublicKeyTag[] = "icWEhqvYkcmkjxe959";
    static constexpr char kPublicKeyFunction[] = "rsaPublicKey";
    static constexpr char kSessionKeyFunction[] = "sessionKey";
    static constexpr char kPublicKeyKey[] = "pubKey";
    static constexpr char kEnvelopeKeyKey[] = "envelopeKey";
    static constexpr char kSessionKeyKey[] = "sessionKey";
    static constexpr char kGiftPacksFunction[] = "receiveGiftPacks";

    // Made once, safely against concurrent first use.
    static QVSecurityManager& sharedManager();

    // Starts a negotiation; `completion` (main thread) gets whether a key was obtained. While
    // one runs this returns at once and `completion` is never called.
    void requestSessionKey(Completion completion);
    // The same, telling the delegate held at the end.
    void requestSessionKey();
    // Like requestSessionKey(completion), but while a negotiation runs `completion` is told
    // the end of that one instead of being dropped.
    void waitForSessionKey(Completion completion);

    // The current key; "" while none is held (also during a negotiation).
    QString sessionKey() const;
    QString envelopKey() const;
    // Drops the keys held and abandons a negotiation running (it ends for those who waited on
    // it without a key, and stores nothing), so the next secure call negotiates afresh: for a
    // change of server, which does not know keys another one gave.
    void forgetSessionKey();
    bool isGettingSessionKey() const;

    std::shared_ptr<QVSecurityManagerDelegate> delegate() const;
    void setDelegate(std::weak_ptr<QVSecurityManagerDelegate> delegate);

    const QStringList& securityFunctions() const { return securityFunctions_; }
    bool isSecurityFunctionID(const QString& functionId) const;
    qint32 functionModelTypeWithFunctionName(const QString& functionId) const { return 1; }
    bool isNeedBase64EncodedFunctionID(const QString& functionId) const { return false; }

    // Makes a new envelope key, keeps it, and answers it enciphered under the server's public
    // key (Base64 of a complemented SubjectPublicKeyInfo); nothing when that fails.
    std::optional<QString> getEncryptedEnvelopKey(const QString& publicKey);

private:
    // One negotiation: those waiting for its end besides the caller that started it.
    struct Negotiation {
        std::vector<Completion> waiters;
    };
    using NegotiationRef = std::shared_ptr<Negotiation>;

    QVSecurityManager();
    // Starts a negotiation unless one runs; then `completion` waits for it when `wait`.
    void negotiate(Completion completion, bool wait);
    void requestPublicKey(const NegotiationRef& negotiation, Completion completion);
    void requestKey(const NegotiationRef& negotiation, const QString& encryptedEnvelope,
                    Completion completion);
    // Whether `negotiation` is the one running (not ended, not abandoned).
    bool isRunning(const NegotiationRef& negotiation) const;
    void finish(const NegotiationRef& negotiation, bool result, const Completion& completion);

    const QStringList securityFunctions_;
    mutable std::mutex mutex_;
    NegotiationRef running_;
    QString sessionKey_;
    QString envelopKey_;
    std::weak_ptr<QVSecurityManagerDelegate> delegate_;
};
