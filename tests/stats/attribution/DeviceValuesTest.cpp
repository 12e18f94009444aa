// The device values of the install report on Linux: the screen of the device profile, no
// cellular provider, the address of the default-route interface or "127.0.0.1", the client
// kind of a machine, frequencies past 32 bits, and the 72 keys of both forms.

#include "src/stats/attribution/ClientCpaInfo.h"
#include "src/stats/attribution/QVCPAInfoKeys.h"
#include "src/stats/attribution/QVCPAScheme.h"
#include "src/stats/attribution/QVCPAUtilManager.h"
#include "src/util/UIDeviceAddition.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/crypto/Keychain.h"
#include "platform/net/Reachability.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

namespace devicevaluestest {

TEST(AttributionDeviceValues, ScreenOfTheDeviceProfile) {
    const struct {
        const char* profile;
        QString screen;
        bool retina;
        QString platform;
    } cases[] = {
        {"phone", "750*1334", true, "iPhone7,2"},
        {"phone-large", "1242*2208", true, "iPhone7,1"},
        {"tablet", "1536*2048", true, "iPad4,1"},
    };
    QVCPAUtilManager& manager = QVCPAUtilManager::sharedManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        platform::DeviceProfile::Override use(*platform::DeviceProfile::named(c.profile));
        manager.takeSnapshot();
        EXPECT_EQ(manager.screen(), c.screen);
        EXPECT_EQ(manager.retina(), c.retina);
        EXPECT_EQ(manager.platform(), c.platform);
        EXPECT_EQ(manager.d_brand(), c.platform);
    }
    // A profile is read into the snapshot only when it is taken.
    QVCPADeviceSnapshot small;
    small.screenWidth = 375;
    small.screenHeight = 667;
    small.scale = 2;
    manager.setSnapshot(small);
    EXPECT_EQ(manager.screen(), "750*1334");
    small.scale = 1;
    manager.setSnapshot(small);
    EXPECT_FALSE(manager.retina());
    manager.takeSnapshot();
}

TEST(AttributionDeviceValues, NoCarrierOnADesktop) {
    QVCPAUtilManager::sharedManager().takeSnapshot();
    const ClientCpaInfo info("50231", "iPhone", "apple", "T", "D", "");
    for (const char* key :
         {"carrierName", "mobileCountryCode", "mobileNetworkCode", "isoCountryCode"}) {
        EXPECT_EQ(info.dictionary().value(key), QVariant(QString(""))) << key;
    }
    EXPECT_EQ(info.dictionary().value("allowsVOIP"), QVariant(false));
}

TEST(AttributionDeviceValues, LocalAddressOfTheRoutedInterface) {
    using Entry = QVCPAUtilManager::Ipv4Entry;
    const QList<Entry> entries{{"lo", "127.0.0.1"},
                               {"eth0", "192.168.1.20"},
                               {"wlan0", "10.0.0.7"},
                               {"eth0", "192.168.1.21"}};
    const struct {
        const char* name;
        QList<Entry> entries;
        std::optional<QString> routed;
        QString expected;
    } cases[] = {
        {"no routed interface", entries, std::nullopt, "127.0.0.1"},
        {"a routed interface without address", entries, QString("ppp0"), "127.0.0.1"},
        {"the routed one, the last listed wins", entries, QString("eth0"), "192.168.1.21"},
        {"Wi-Fi routed", entries, QString("wlan0"), "10.0.0.7"},
        {"no interfaces", {}, QString("eth0"), "127.0.0.1"},
        {"a cellular interface", {{"pdp_ip0", "100.64.0.2"}}, std::nullopt, "100.64.0.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QVCPAUtilManager::localIPOf(c.entries, c.routed), c.expected);
    }

    const QString header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    EXPECT_EQ(QVCPAUtilManager::defaultRouteInterface(
                  header + "wlp2s0\t0010A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n" +
                  "wlp2s0\t00000000\t0110A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"),
              QString("wlp2s0"));
    EXPECT_EQ(QVCPAUtilManager::defaultRouteInterface(
                  header + "eth0\t0010A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"),
              std::nullopt);
    EXPECT_EQ(QVCPAUtilManager::defaultRouteInterface(QString()), std::nullopt);
    // Whatever this machine has, the address is one dotted quad.
    EXPECT_TRUE(QRegularExpression(R"(^\d+\.\d+\.\d+\.\d+$)")
                    .match(QVCPAUtilManager::sharedManager().localIP())
                    .hasMatch());
}

TEST(AttributionDeviceValues, ClientKindOfAMachine) {
    const struct {
        const char* machine;
        QVariant family;
        const char* expected;
    } cases[] = {
        {"iPhone7,2", QVariantList{1, 2}, "apple"},
        {"iPod7,1", QVariant(), "apple"},
        {"iPad4,1", QVariantList{1, 2}, "iPad"},
        {"iPad4,1", QVariantList{1}, "apple"},
        {"iPad4,1", QVariant(), "apple"},
        {"x86_64", QVariant(), "Simulator"},
        {"ipad", QVariantList{2}, "Unknown Device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        EXPECT_EQ(QVCPAUtilManager::clientOf(c.machine, c.family), c.expected);
    }
    // The package declares both families, so a tablet reports as "iPad".
    platform::DeviceProfile::Override tablet(*platform::DeviceProfile::named("tablet"));
    QVCPAUtilManager::sharedManager().takeSnapshot();
    EXPECT_EQ(QVCPAUtilManager::sharedManager().client(), "iPad");
    QVCPAUtilManager::sharedManager().takeSnapshot();
}

TEST(AttributionDeviceValues, NumbersInTheirForms) {
    const struct {
        qint64 hertz;
        const char* expected;
    } frequencies[] = {{0, "0.00GHz"},
                       {2'500'000'000, "2.50GHz"},
                       {4'800'000'000, "4.80GHz"},
                       {800'000'000, "0.80GHz"}};
    for (const auto& f : frequencies) {
        EXPECT_EQ(QVCPAUtilManager::gigahertz(f.hertz), f.expected);
    }
    EXPECT_EQ(QVCPAUtilManager::gigabytes(0), "0.00GB");
    EXPECT_EQ(QVCPAUtilManager::gigabytes(1024.0 * 1024 * 1024 * 3 / 2), "1.50GB");
    EXPECT_EQ(QVCPAUtilManager::cpuTypeOf("x86_64"), 16777223);
    EXPECT_EQ(QVCPAUtilManager::cpuTypeOf("arm64"), 16777228);
    EXPECT_EQ(QVCPAUtilManager::cpuTypeOf("riscv64"), 0);

    const QVCPAUtilManager& manager = QVCPAUtilManager::sharedManager();
    const QRegularExpression gigahertz(R"(^\d+\.\d\dGHz$)");
    for (const QString& value : {manager.cpuFrequency(), manager.maxCpuFrequency(),
                                 manager.minCpuFrequency(), manager.busFrequency()}) {
        EXPECT_TRUE(gigahertz.match(value).hasMatch()) << value.toStdString();
    }
    EXPECT_EQ(manager.busFrequency(), "0.00GHz");
    EXPECT_TRUE(QRegularExpression(R"(^\d+\.\d\dMB$)").match(manager.memSize()).hasMatch());
    EXPECT_TRUE(QRegularExpression(R"(^\d+\.\d\dGB$)").match(manager.totalDiskSpace()).hasMatch());
    EXPECT_GT(manager.pageSize(), 0);
    EXPECT_GE(manager.physicalCpu(), 0);
}

TEST(AttributionDeviceValues, NetworkKind) {
    using Status = platform::Reachability::Status;
    const struct {
        Status status;
        const char* expected;
    } cases[] = {{Status::NotReachable, "Not Reachable"},
                 {Status::ReachableViaWiFi, "WIFI"},
                 {Status::ReachableViaWWAN, "WIFI"}};
    for (const auto& c : cases) {
        platform::Reachability::shared().setOverride(c.status);
        QVCPAUtilManager::sharedManager().takeSnapshot();
        EXPECT_EQ(QVCPAUtilManager::sharedManager().networkType(), c.expected);
    }
    platform::Reachability::shared().setOverride(std::nullopt);
    QVCPAUtilManager::sharedManager().takeSnapshot();
}

TEST(AttributionDeviceValues, BothFormsWriteThe72Keys) {
    QVCPAUtilManager::sharedManager().takeSnapshot();
    const ClientCpaInfo formA("50231", "iPad", "apple", "T", "MAC", "OPEN", "UUID", "AD");
    const ClientCpaInfo formB("50231", "iPad", "apple", "T", "DEVICE", "City");
    ASSERT_EQ(QVCPAInfoKeys::keys().size(), 72);
    for (const ClientCpaInfo* info : {&formA, &formB}) {
        const QVariantMap body = info->dictionary();
        EXPECT_EQ(body.size(), 72);
        const auto json = info->toJSON();
        ASSERT_TRUE(json.has_value());
        EXPECT_EQ(*json, QString::fromUtf8(platform::Json::serialize(body).value)); // compact
        EXPECT_EQ(body.value("retina").typeId(), QMetaType::Bool);
        EXPECT_EQ(body.value("physicalCpu").typeId(), QMetaType::QString);
        EXPECT_EQ(body.value("imei").toString(), QVCPAUtilManager::sharedManager().imei());
    }
    const QVariantMap a = formA.dictionary();
    EXPECT_EQ(a.value("deviceId").toString(), "");
    EXPECT_EQ(a.value("activeCity").toString(), "");
    EXPECT_EQ(a.value("macId").toString(), "MAC");
    EXPECT_EQ(a.value("adInfo").toString(), "AD");
    const QVariantMap b = formB.dictionary();
    EXPECT_EQ(b.value("macId").toString(), "");
    EXPECT_EQ(b.value("adInfo").toString(), "");
    EXPECT_EQ(b.value("uuid").toString(), QVCPAScheme::shared().clientToken());
    EXPECT_EQ(b.value("deviceId").toString(), "DEVICE");
    EXPECT_EQ(b.value("activeCity").toString(), "City");
    // Null arguments are written as "".
    const ClientCpaInfo empty{QString(), QString(), QString(), QString(), QString(), QString()};
    EXPECT_EQ(empty.dictionary().value("unionId"), QVariant(QString("")));
    // The vendor id is made once per installation.
    EXPECT_EQ(QVCPAUtilManager::sharedManager().imei(), QVCPAUtilManager::sharedManager().imei());
    EXPECT_EQ(QVCPAUtilManager::sharedManager().imei().size(), 36);
}

// The kit's own device id is kept in the keychain the first time and read from there after.
TEST(AttributionDeviceValues, OpenDeviceIdIsKeptInTheKeychain) {
    platform::Keychain& keychain = platform::Keychain::shared();
    ASSERT_FALSE(
        keychain.read(QVCPAUtilManager::kKeychainService, QVCPAUtilManager::kKeychainAccount)
            .ok() &&
        !keychain.read(QVCPAUtilManager::kKeychainService, QVCPAUtilManager::kKeychainAccount)
             .data()
             .isEmpty());
    const QString first = QVCPAUtilManager::sharedManager().openUDID();
    EXPECT_EQ(first, UIDeviceAddition::deviceUDID());
    const auto stored =
        keychain.read(QVCPAUtilManager::kKeychainService, QVCPAUtilManager::kKeychainAccount);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(QString::fromUtf8(stored.data()), first);
    // A value already there wins over the helper's.
    keychain.update(QVCPAUtilManager::kKeychainService, QVCPAUtilManager::kKeychainAccount,
                    "KEPT-ID");
    EXPECT_EQ(QVCPAUtilManager::sharedManager().openUDID(), "KEPT-ID");
}

} // namespace devicevaluestest
