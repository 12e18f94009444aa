/*
 * Negotiates the session key in two chained GET calls: the first fetches the server's public key,
 * the second sends a new envelope key enciphered under it and gets the session key back,
 * enciphered under the envelope key. Each path of the two calls ends in finish(), which tells the
 * starter and the waiters. The negotiation object doubles as a ticket: a step whose ticket no
 * longer equals running_ has been abandoned and may not store a session key. mutex_ guards the
 * keys, running_, the waiters and the delegate, and is released before requests and callbacks.
 */
#include "src/net/QVSecurityManager.h"

#include "src/net/ZODOdevAPIClient.h"

#include "src/util/DES.h"
#include "src/util/ObjectForKeyReturnNil.h"
#include "src/util/RSA.h"
#include "src/util/SHA1.h"

#include "platform/crypto/SecureRandom.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

namespace {

// The text under `key` when it is a non-empty text, else "".
QString nonEmptyText(const QVariant& reply, const char* key) {
    const QVariant value =
        ObjectForKeyReturnNil::objectForKeyNotNull(reply.toMap(), QString::fromLatin1(key));
    // The type test turns away values that toString() would convert, so a number 42 gives "" and
    // not "42".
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
    // The delegate is looked up when the negotiation ends, so one set meanwhile is the one told;
    // the local shared pointer keeps it alive during the call.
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
    NegotiationRef started;
    {
        const std::lock_guard lock(mutex_);
        if (running_) {
            if (wait) {
                running_->waiters.push_back(std::move(completion));
            }
            return;
        }
        running_ = std::make_shared<Negotiation>();
        // A reference of its own, because forgetSessionKey() may reset running_ as soon as the
        // lock is released.
        started = running_;
        sessionKey_.clear();
    }
    // Runs outside the lock: the reply handlers lock mutex_ again, and a std::mutex locked twice
    // by one thread may deadlock.
    requestPublicKey(started, std::move(completion));
}

void QVSecurityManager::requestPublicKey(const NegotiationRef& negotiation, Completion completion) {
    // Both handlers hold the negotiation, which keeps its address from being reused, so comparing
    // it with running_ cannot mistake a later negotiation for this one.
    ZODOdevAPIClient::defaultClient().GET(
        QString::fromLatin1(kPublicKeyFunction), QVariant(),
        [this, negotiation, completion](const QVariant& reply) {
            const QString publicKey = nonEmptyText(reply, kPublicKeyKey);
            // An abandoned negotiation goes no further: its envelope key would replace the one
            // of the negotiation running now.
            if (publicKey.isEmpty() || !isRunning(negotiation)) {
                finish(negotiation, false, completion);
                return;
            }
            const std::optional<QString> envelope = getEncryptedEnvelopKey(publicKey);
            if (!envelope || envelope->isEmpty()) {
                finish(negotiation, false, completion);
                return;
            }
            requestKey(negotiation, *envelope, completion);
        },
        [this, negotiation, completion](const NetError&, const QVariant&) {
            finish(negotiation, false, completion);
        });
}

void QVSecurityManager::requestKey(const NegotiationRef& negotiation,
                                   const QString& encryptedEnvelope, Completion completion) {
    const QVariantMap parameters{{QString::fromLatin1(kEnvelopeKeyKey), encryptedEnvelope}};
    ZODOdevAPIClient::defaultClient().GET(
        QString::fromLatin1(kSessionKeyFunction), parameters,
        [this, negotiation, completion](const QVariant& reply) {
            const QString enciphered = nonEmptyText(reply, kSessionKeyKey);
            QString key;
            if (!enciphered.isEmpty()) {
                const DESResult deciphered = DES::doCipher(enciphered, envelopKey(), DES::kDecrypt);
                key = deciphered.text().value_or(QString());
            }
            {
                const std::lock_guard lock(mutex_);
                // The comparison and the store share one lock, so forgetSessionKey() cannot slip
                // in between and have a dropped key written back. Clearing the local key makes
                // finish() report false.
                if (running_ != negotiation) {
                    key.clear();
                } else {
                    sessionKey_ = key;
                }
            }
            finish(negotiation, !key.isEmpty(), completion);
        },
        [this, negotiation, completion](const NetError&, const QVariant&) {
            finish(negotiation, false, completion);
        });
}

bool QVSecurityManager::isRunning(const NegotiationRef& negotiation) const {
    const std::lock_guard lock(mutex_);
    return running_ == negotiation;
}

void QVSecurityManager::finish(const NegotiationRef& negotiation, bool result,
                               const Completion& completion) {
    std::vector<Completion> waiters;
    {
        const std::lock_guard lock(mutex_);
        // An abandoned negotiation also ends here and must leave a newer one in running_ alone.
        if (running_ == negotiation) {
            running_.reset();
        }
        // Taken under the lock that ends the negotiation, so a late caller of waitForSessionKey()
        // either is in this list or starts a new negotiation.
        waiters.swap(negotiation->waiters);
    }
    // With the lock released and running_ already updated, a callback may read sessionKey() or ask
    // for another negotiation. The starter hears first, then the waiters in the order they joined.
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
    // The byte order is fixed, so the bytes 01 02 00 00 give 513 on each platform, and the
    // envelope key is the digest of the text "513".
    const quint32 number = qFromLittleEndian<quint32>(random->constData());
    const QString envelope = SHA1::SHA1Digest(QString::number(number));
    {
        const std::lock_guard lock(mutex_);
        // Stored before the envelope is sent, since requestKey() reads it back to decipher the
        // reply.
        envelopKey_ = envelope;
    }
    RSA& rsa = RSA::sharedRSA();
    const QString tag = QString::fromLatin1(kPublicKeyTag);
    // Clears a key left under the tag before adding the new one; the second removal runs whether
    // or not enciphering succeeded.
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
    // The pending handlers still own the negotiation and its waiters, so those are told false once
    // its current request ends.
    running_.reset();
    sessionKey_.clear();
    envelopKey_.clear();
}

QString QVSecurityManager::envelopKey() const {
    const std::lock_guard lock(mutex_);
    return envelopKey_;
}

bool QVSecurityManager::isGettingSessionKey() const {
    const std::lock_guard lock(mutex_);
    return running_ != nullptr;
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
    // Needs no lock, as the list is const after construction. The match is exact and
    // case-sensitive.
    return securityFunctions_.contains(functionId);
}
