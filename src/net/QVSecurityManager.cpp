#include "src/net/QVSecurityManager.h"

#include "src/net/ZODOdevAPIClient.h"

#include "src/util/DES.h"
#include "src/util/ObjectForKeyReturnNil.h"
#include "src/util/RSA.h"
#include "src/util/SHA1.h"

#include "platform/crypto/SecureRandom.h"

#include <QtCore/QtEndian>

namespace {

// The text under `key` when it is a non-empty text, else "".
QString nonEmptyText(const QVariant& reply, const char* key) {
    const QVariant value =
        ObjectForKeyReturnNil::objectForKeyNotNull(reply.toMap(), QString::fromLatin1(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

QVSecurityManager& QVSecurityManager::sharedManager() {
    static QVSecurityManager manager;
    return manager;
}

QVSecurityManager::QVSecurityManager()
    : securityFunctions_{QString::fromLatin1(kGiftPacksFunction)} {}

void QVSecurityManager::requestSessionKey(Completion completion) {
    negotiate(std::move(completion), false);
}

void QVSecurityManager::requestSessionKey() {
    requestSessionKey([this](bool success) {
        if (const auto delegate = this->delegate()) {
            delegate->securityManager(*this, success);
        }
    });
}

void QVSecurityManager::waitForSessionKey(Completion completion) {
    negotiate(std::move(completion), true);
}

void QVSecurityManager::negotiate(Completion completion, bool wait) {
    {
        const std::lock_guard lock(mutex_);
        if (isGettingSessionKey_) {
            if (wait) {
                waiters_.push_back(std::move(completion));
            }
            return;
        }
        isGettingSessionKey_ = true;
        sessionKey_.clear();
    }
    requestPublicKey(std::move(completion));
}

void QVSecurityManager::requestPublicKey(Completion completion) {
    ZODOdevAPIClient::defaultClient().GET(
        QString::fromLatin1(kPublicKeyFunction), QVariant(),
        [this, completion](const QVariant& reply) {
            const QString publicKey = nonEmptyText(reply, kPublicKeyKey);
            if (publicKey.isEmpty()) {
                finish(false, completion);
                return;
            }
            const std::optional<QString> envelope = getEncryptedEnvelopKey(publicKey);
            if (!envelope || envelope->isEmpty()) {
                finish(false, completion);
                return;
            }
            requestKey(*envelope, completion);
        },
        [this, completion](const NetError&, const QVariant&) { finish(false, completion); });
}

void QVSecurityManager::requestKey(const QString& encryptedEnvelope, Completion completion) {
    const QVariantMap parameters{{QString::fromLatin1(kEnvelopeKeyKey), encryptedEnvelope}};
    ZODOdevAPIClient::defaultClient().GET(
        QString::fromLatin1(kSessionKeyFunction), parameters,
        [this, completion](const QVariant& reply) {
            const QString enciphered = nonEmptyText(reply, kSessionKeyKey);
            QString key;
            if (!enciphered.isEmpty()) {
                const DESResult deciphered = DES::doCipher(enciphered, envelopKey(), DES::kDecrypt);
                key = deciphered.text().value_or(QString());
            }
            {
                const std::lock_guard lock(mutex_);
                sessionKey_ = key;
            }
            finish(!key.isEmpty(), completion);
        },
        [this, completion](const NetError&, const QVariant&) { finish(false, completion); });
}

void QVSecurityManager::finish(bool result, const Completion& completion) {
    std::vector<Completion> waiters;
    {
        const std::lock_guard lock(mutex_);
        isGettingSessionKey_ = false;
        waiters.swap(waiters_);
    }
    if (completion) {
        completion(result);
    }
    for (const Completion& waiter : waiters) {
        if (waiter) {
            waiter(result);
        }
    }
}

std::optional<QString> QVSecurityManager::getEncryptedEnvelopKey(const QString& publicKey) {
    // The seed text is a decimal number, as the server expects; its value comes from the
    // platform's secure random source, so the envelope key cannot be guessed from the time.
    const std::optional<QByteArray> random = platform::SecureRandom::bytes(sizeof(quint32));
    if (!random) {
        return std::nullopt;
    }
    const quint32 number = qFromLittleEndian<quint32>(random->constData());
    const QString envelope = SHA1::SHA1Digest(QString::number(number));
    {
        const std::lock_guard lock(mutex_);
        envelopKey_ = envelope;
    }
    RSA& rsa = RSA::sharedRSA();
    const QString tag = QString::fromLatin1(kPublicKeyTag);
    rsa.removePeerPublicKey(tag);
    const std::optional<RSA::KeyRef> key = rsa.addPeerPublicKey(tag, publicKey);
    const std::optional<QString> enciphered = key ? rsa.encrypt1(envelope, key) : std::nullopt;
    rsa.removePeerPublicKey(tag);
    return enciphered;
}

QString QVSecurityManager::sessionKey() const {
    const std::lock_guard lock(mutex_);
    return sessionKey_;
}

void QVSecurityManager::forgetSessionKey() {
    const std::lock_guard lock(mutex_);
    if (!isGettingSessionKey_) {
        sessionKey_.clear();
        envelopKey_.clear();
    }
}

QString QVSecurityManager::envelopKey() const {
    const std::lock_guard lock(mutex_);
    return envelopKey_;
}

bool QVSecurityManager::isGettingSessionKey() const {
    const std::lock_guard lock(mutex_);
    return isGettingSessionKey_;
}

std::shared_ptr<QVSecurityManagerDelegate> QVSecurityManager::delegate() const {
    const std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void QVSecurityManager::setDelegate(std::weak_ptr<QVSecurityManagerDelegate> delegate) {
    const std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

bool QVSecurityManager::isSecurityFunctionID(const QString& functionId) const {
    return securityFunctions_.contains(functionId);
}
