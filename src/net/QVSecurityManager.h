#pragma once
// The session key of the enciphered gateway calls: negotiated with the server (its RSA public
// key, a fresh envelope key, the session key enciphered under that), kept in memory for the
// process, one negotiation at a time. Also says which function ids are enciphered.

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
    // Drops the keys held (a negotiation running goes on), so the next secure call negotiates
    // afresh: for a change of server, which does not know keys another one gave.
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
    QVSecurityManager();
    // Starts a negotiation unless one runs; then `completion` waits for it when `wait`.
    void negotiate(Completion completion, bool wait);
    void requestPublicKey(Completion completion);
    void requestKey(const QString& encryptedEnvelope, Completion completion);
    void finish(bool result, const Completion& completion);

    const QStringList securityFunctions_;
    mutable std::mutex mutex_;
    bool isGettingSessionKey_ = false;
    QString sessionKey_;
    QString envelopKey_;
    std::vector<Completion> waiters_;
    std::weak_ptr<QVSecurityManagerDelegate> delegate_;
};
