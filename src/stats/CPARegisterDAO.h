#pragma once
// Registers the device with the store's gateway at each launch with a network: a token
// ("cpaToken"), then the token with the device's description enciphered under the
// registration server's RSA key ("cpaPushData"). The completion runs once per call, on the
// main thread, with true only when the gateway accepted the registration.
//
// The key (216 Base64 characters) and the two affiliate ids are settings: the environment's
// ZOZURU_CPA_PUBLIC_KEY or the user default "CPARegisterPublicKey", and the package file
// "CPARegister.plist" ("unionId", "subunionId").

#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class CPARegisterDAO {
public:
    using Completion = std::function<void(bool success)>;
    using InterfaceList = std::function<QVariantList()>;

    static constexpr char kTokenFunctionId[] = "cpaToken";
    static constexpr char kPushDataFunctionId[] = "cpaPushData";
    // The user default that keeps the last token.
    static constexpr char kTokenDefaultsKey[] = "cpaToken";
    // The keychain tag the key is registered under for one encipherment.
    static constexpr char kPublicKeyTag[] = "publicKey1";
    static constexpr char kPublicKeyVariable[] = "ZOZURU_CPA_PUBLIC_KEY";
    static constexpr char kPublicKeyDefaultsKey[] = "CPARegisterPublicKey";
    static constexpr char kSettingsFileName[] = "CPARegister.plist";
    static constexpr char kBrand[] = "apple";
    static constexpr char kPartner[] = "0";

    CPARegisterDAO();

    void registerCPA(Completion completion);
    // The second call's parameters; nothing when the description cannot be enciphered.
    std::optional<QVariantMap> _getCPARegisterParamsWithToken(const QString& token) const;

    // The device's description before encipherment, from that interface list.
    static QVariantMap deviceInformation(const QVariantList& interfaces);
    QVariantMap deviceInformation() const { return deviceInformation(interfaceList_()); }
    // The network interfaces the description reads (the system's list unless replaced).
    void setInterfaceList(InterfaceList interfaceList) {
        interfaceList_ = std::move(interfaceList);
    }

    static QString publicKey();
    static QString unionId();
    static QString subunionId();

private:
    InterfaceList interfaceList_;
};
