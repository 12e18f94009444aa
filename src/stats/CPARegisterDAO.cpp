/*
 * Registers the device in two chained gateway posts. The first reply's token is saved in the user
 * defaults and joined to the device description, which is turned into JSON and enciphered under a
 * public key registered just for that step; the second post carries the result. Keys and ids are
 * looked up again each time they are needed. The closures of both posts share one completion, so
 * an early failure and a final answer end in the same call.
 */
#include "src/stats/CPARegisterDAO.h"

#include "src/net/ZODOdevAPIClient.h"
#include "src/util/RSA.h"
#include "src/util/UIDeviceAddition.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/Json.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"

namespace {

QString registerKey(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// The file is read on each call and nothing is kept; a name it lacks gives an empty string.
QString packageSetting(const char* name) {
    const QVariant settings = platform::PropertyList::readFile(
        platform::Paths::bundle() + u'/' + registerKey(CPARegisterDAO::kSettingsFileName));
    return settings.toMap().value(registerKey(name)).toString();
}

} // namespace

CPARegisterDAO::CPARegisterDAO()
    : interfaceList_(&UIDeviceAddition::IP) {}

// A variable that is set but empty counts as unset, so the user default is still consulted.
QString CPARegisterDAO::publicKey() {
    const QString fromEnvironment = qEnvironmentVariable(kPublicKeyVariable);
    return !fromEnvironment.isEmpty() ? fromEnvironment
                                      : platform::UserDefaults::standard().stringForKey(
                                            registerKey(kPublicKeyDefaultsKey));
}

QString CPARegisterDAO::unionId() {
    return packageSetting("unionId");
}

QString CPARegisterDAO::subunionId() {
    return packageSetting("subunionId");
}

QVariantMap CPARegisterDAO::deviceInformation(const QVariantList& interfaces) {
    QVariantMap info{{registerKey("uuid"), ZODOdevUtils::uuid()}};
    if (const std::optional<QString> memory = UIDeviceAddition::physicalMemory()) {
        info.insert(registerKey("memSize"), *memory);
    }
    // With fewer than two interfaces the description stops here, with uuid and perhaps memSize:
    // subunionId, brand and phoneModel are left out along with the network entries.
    if (interfaces.size() < 2) {
        return info;
    }
    // The second interface stands for the Wi-Fi one.
    const QVariantMap second = interfaces.at(1).toMap();
    if (const QString hardware = second.value(registerKey("hw_address")).toString();
        !hardware.isEmpty()) {
        info.insert(registerKey("wifiMac"), hardware);
    }
    if (const QString address = second.value(registerKey("ip_address")).toString();
        !address.isEmpty()) {
        info.insert(registerKey("networkInfo"), address);
    }
    info.insert(registerKey("subunionId"), subunionId());
    info.insert(registerKey("brand"), registerKey(kBrand));
    info.insert(registerKey("phoneModel"), UIDeviceAddition::machineName());
    return info;
}

std::optional<QVariantMap>
CPARegisterDAO::_getCPARegisterParamsWithToken(const QString& token) const {
    const QString json = QString::fromUtf8(platform::Json::serialize(deviceInformation()).value);
    RSA& rsa = RSA::sharedRSA();
    const QString tag = registerKey(kPublicKeyTag);
    // The tag is the same for every call, so a key left under it is cleared before this one is
    // added, and both paths below remove it again.
    rsa.removePeerPublicKey(tag);
    const std::optional<RSA::KeyRef> peer = rsa.addPeerPublicKey(tag, publicKey());
    if (!peer) {
        rsa.removePeerPublicKey(tag);
        return std::nullopt;
    }
    // peer refers to the key held under the tag, so the encipherment has to come before the
    // removal.
    const std::optional<QString> info = rsa.encrypt1(json, peer);
    rsa.removePeerPublicKey(tag);
    if (!info || info->isEmpty()) {
        return std::nullopt;
    }
    return QVariantMap{{registerKey("token"), token},
                       {registerKey("unionId"), unionId()},
                       {registerKey("info"), *info},
                       {registerKey("partner"), registerKey(kPartner)}};
}

void CPARegisterDAO::registerCPA(Completion completion) {
    // The closures are copied separately into the client, so they reach the completion through one
    // shared pointer: emptying it in one empties it for all. An empty completion is simply not
    // called.
    auto done = std::make_shared<Completion>(std::move(completion));
    const auto finish = [done](bool success) {
        // Called once: whichever closure answers takes the completion.
        if (const Completion callback = std::exchange(*done, nullptr)) {
            callback(success);
        }
    };
    const ZODOdevAPIClient& client = ZODOdevAPIClient::defaultClient();
    client.POST(
        registerKey(kTokenFunctionId), QVariant(),
        // A copy: the registration outlives nothing it started from.
        [self = *this, finish](const QVariant& reply) {
            const QString token = reply.toMap().value(registerKey("token")).toString();
            if (token.isEmpty()) {
                finish(false);
                return;
            }
            platform::UserDefaults& defaults = platform::UserDefaults::standard();
            // Saved before the second post, so the token stays in the defaults even when the
            // registration then fails.
            defaults.setString(token, registerKey(kTokenDefaultsKey));
            defaults.synchronize();
            const std::optional<QVariantMap> parameters =
                self._getCPARegisterParamsWithToken(token);
            if (!parameters) {
                finish(false);
                return;
            }
            // Reaching the success closure is what counts here; the content of the reply is not
            // looked at.
            ZODOdevAPIClient::defaultClient().POST(
                registerKey(kPushDataFunctionId), *parameters,
                [finish](const QVariant&) { finish(true); },
                [finish](const NetError&, const QVariant&) { finish(false); });
        },
        [finish](const NetError&, const QVariant&) { finish(false); });
}
