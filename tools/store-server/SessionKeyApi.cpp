// The session-key exchange: the gateway's public key, and a new session key for a device,
// sent back enciphered under the envelope key the device chose.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/EnvelopeCipher.h"
#include "tools/store-server/ServerCredentials.h"
#include "tools/store-server/SessionKeys.h"

namespace storeserver {

namespace {

constexpr char kRsaPublicKey[] = "rsaPublicKey";
constexpr char kSessionKey[] = "sessionKey";
constexpr char kPubKeyField[] = "pubKey";
constexpr char kEnvelopeKeyField[] = "envelopeKey";
constexpr char kSessionKeyField[] = "sessionKey";
constexpr char kUuidField[] = "uuid";
// Twenty 2048-bit blocks: far more than any envelope key needs.
constexpr int kMaxEnvelopeText = 20 * 400;
// Counted in characters after deciphering, whereas kMaxEnvelopeText bounds the enciphered text
// before any RSA work is done.
constexpr int kMaxEnvelopeKey = 256;
constexpr int kMaxUuid = 128;

ApiReply rsaPublicKey(const ApiRequest&, ServerContext& context) {
    return ApiReply::ok({{QString::fromLatin1(kPubKeyField), context.credentials.publicKeyText()}});
}

// The envelope key comes from the request's body and the device's "uuid" from its device fields.
// The gateway's private key opens the first, and the new session key goes back enciphered under it
// and is kept under the second.
ApiReply sessionKey(const ApiRequest& request, ServerContext& context) {
    BodyFields body(request.body);
    const auto envelope = body.text(QString::fromLatin1(kEnvelopeKeyField), kMaxEnvelopeText);
    BodyFields device(request.device);
    const auto uuid = device.text(QString::fromLatin1(kUuidField), kMaxUuid);
    // Both values are dereferenced below, so this check has to come first.
    if (!body.ok() || !device.ok()) {
        return ApiReply::parameterError();
    }
    const auto envelopeKey = context.credentials.decipherEnvelope(*envelope);
    if (!envelopeKey || envelopeKey->size() > kMaxEnvelopeKey) {
        return ApiReply::failure(QString::fromLatin1(replycode::kEnvelopeKeyError));
    }
    const auto key = SessionKeys::makeKey();
    // A failed generator and a failed encipherment both leave the cipher empty, so one check
    // covers them.
    const auto cipher = key ? EnvelopeCipher::encipher(*key, *envelopeKey) : std::nullopt;
    if (!cipher) {
        return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
    }
    // Stored only once the cipher exists: a failed exchange leaves the device's earlier key in
    // place, a successful one replaces it.
    context.sessionKeys.set(*uuid, *key);
    return ApiReply::ok({{QString::fromLatin1(kSessionKeyField), *cipher}});
}

} // namespace

void registerSessionKeyApi(ApiRegistry& registry) {
    registry.addFunction({}, QString::fromLatin1(kRsaPublicKey), rsaPublicKey);
    registry.addFunction({}, QString::fromLatin1(kSessionKey), sessionKey);
}

} // namespace storeserver
