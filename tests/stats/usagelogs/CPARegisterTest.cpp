// The launch's install registration against the store server: a token, then the device's
// description enciphered under the registration key, which the server deciphers back to what
// the app built. Every call completes exactly once, true only when the gateway accepted it,
// and no key is left in the keychain.

#include "tests/stats/usagelogs/UsageLogsTestSupport.h"

#include "src/net/ZODOdevAPIClient.h"
#include "src/stats/CPARegisterDAO.h"
#include "src/util/RSA.h"
#include "src/util/UIDeviceAddition.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"

namespace cparegistertest {

namespace {

using usagelogstest::latin;
using usagelogstest::UsageLogsTest;

// Registers an install against a local store server and compares what the server kept with what
// the app built. Each test gives a CPARegisterDAO a list made with interfaceEntry or a fault to
// meet, registerOnce drives it to its answer, and the server's registrations, its request log and
// the token in the user defaults are checked afterwards. The server, the defaults and the key's
// environment variable outlive a single DAO, so a case has to clear or restore what the next one
// reads.
QVariantMap interfaceEntry(const char* name, const char* address, const char* hardware) {
    return {{latin("if_name"), latin(name)},
            {latin("ip_address"), latin(address)},
            {latin("hw_address"), latin(hardware)}};
}

class CPARegisterTest : public UsageLogsTest {
protected:
    // Runs one registration to its end; the outcomes it reported (exactly one is expected).
    QList<bool> registerOnce(CPARegisterDAO& dao) {
        // A list instead of a flag, so a repeated answer shows: two calls would give {true, true},
        // which differs from the one element the callers compare with.
        QList<bool> outcomes;
        dao.registerCPA([&](bool success) { outcomes.append(success); });
        // EXPECT, because a fatal gtest assertion cannot stand in a function that returns a value.
        // After a timeout the list comes back empty and the caller's comparison fails as well.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !outcomes.isEmpty(); }, 15000));
        // A second answer would come through the event loop too.
        testsupport::processEvents();
        // Runs after failures too, so a registration that ends early must also leave no key
        // behind.
        EXPECT_FALSE(RSA::sharedRSA()
                         .getKeyRefWithPersistentKeyRef(QByteArray(CPARegisterDAO::kPublicKeyTag))
                         .has_value())
            << "nothing is left under the tag";
        return outcomes;
    }
    // The failure cases rely on a token that was never stored reading back as empty.
    static QString storedToken() {
        return platform::UserDefaults::standard().stringForKey(
            latin(CPARegisterDAO::kTokenDefaultsKey));
    }
};

// One interface gives only memSize and uuid. A second one adds brand, phoneModel and subunionId,
// and its addresses add networkInfo and wifiMac when they are not empty. The expected keys stand
// in ascending order because QVariantMap::keys() returns them so.
TEST_F(CPARegisterTest, TheServerDeciphersExactlyTheDescriptionTheAppBuilt) {
    const struct {
        const char* name;
        QVariantList interfaces;
        QStringList keys;
    } cases[] = {
        {"one interface",
         {interfaceEntry("eth0", "10.0.0.2", "02:00:00:00:00:01")},
         {latin("memSize"), latin("uuid")}},
        {"two interfaces",
         {interfaceEntry("eth0", "10.0.0.2", "02:00:00:00:00:01"),
          interfaceEntry("wlan0", "192.168.1.9", "02:00:00:00:00:02")},
         {latin("brand"), latin("memSize"), latin("networkInfo"), latin("phoneModel"),
          latin("subunionId"), latin("uuid"), latin("wifiMac")}},
        {"a second one without addresses",
         {interfaceEntry("eth0", "10.0.0.2", ""), interfaceEntry("tun0", "", "")},
         {latin("brand"), latin("memSize"), latin("phoneModel"), latin("subunionId"),
          latin("uuid")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPARegisterDAO dao;
        dao.setInterfaceList([&] { return c.interfaces; });
        EXPECT_EQ(registerOnce(dao), QList<bool>{true});
        // take also empties the server's list, so the next case again finds exactly one
        // registration.
        const QVariantList registrations = take("/cpa-registrations", "registrations");
        ASSERT_EQ(registrations.size(), 1);
        const QVariantMap kept = registrations.first().toMap();
        const QVariantMap info = kept.value(latin("info")).toMap();
        // The description is built a second time here, so this holds only while values such as
        // memSize are the same on both calls.
        EXPECT_EQ(info, dao.deviceInformation());
        EXPECT_EQ(info.keys(), c.keys);
        EXPECT_EQ(info.value(latin("uuid")).toString(), ZODOdevUtils::uuid());
        EXPECT_EQ(kept.value(latin("unionId")).toString(), CPARegisterDAO::unionId());
        EXPECT_EQ(kept.value(latin("partner")).toString(), latin("0"));
        EXPECT_EQ(storedToken(), kept.value(latin("token")).toString());
    }
    // The second interface's values, as the description carries them.
    CPARegisterDAO dao;
    // The list goes straight in, so the short markers "a" and "b" tell which of the two entries
    // was read.
    const QVariantMap two = CPARegisterDAO::deviceInformation(
        {interfaceEntry("eth0", "10.0.0.2", "a"), interfaceEntry("wlan0", "192.168.1.9", "b")});
    EXPECT_EQ(two.value(latin("wifiMac")).toString(), latin("b"));
    EXPECT_EQ(two.value(latin("networkInfo")).toString(), latin("192.168.1.9"));
    EXPECT_EQ(two.value(latin("brand")).toString(), latin("apple"));
    EXPECT_EQ(two.value(latin("phoneModel")).toString(), UIDeviceAddition::machineName());
    EXPECT_EQ(two.value(latin("subunionId")).toString().size(), 4);
    EXPECT_EQ(CPARegisterDAO::unionId().size(), 6);
}

// Four rows spoil the token call, one the key and the last the push. No row may leave a
// registration on the server.
TEST_F(CPARegisterTest, EveryFailureCompletesOnceWithFalse) {
    using Fields = testsupport::StoreServer::Fields;
    const struct {
        const char* name;
        Fields fault;
        const char* key; // the key setting for the case; null: the server's
        // True when the run gets as far as calling the push, even though the push is then refused.
        bool pushed;
    } cases[] = {
        {"an empty token",
         {{latin("function"), latin("cpaToken")},
          {latin("kind"), latin("body")},
          {latin("body"), latin(R"({"code":"0","token":""})")}},
         nullptr,
         false},
        {"no token",
         {{latin("function"), latin("cpaToken")},
          {latin("kind"), latin("body")},
          {latin("body"), latin(R"({"code":"0"})")}},
         nullptr,
         false},
        {"the token call fails",
         {{latin("function"), latin("cpaToken")},
          {latin("kind"), latin("code")},
          {latin("code"), latin("5")}},
         nullptr,
         false},
        {"the token call's connection drops",
         {{latin("function"), latin("cpaToken")},
          {latin("kind"), latin("status")},
          {latin("status"), latin("502")}},
         nullptr,
         false},
        {"an unusable key", {}, "bm90IGEga2V5", false},
        {"the push is refused",
         {{latin("function"), latin("cpaPushData")},
          {latin("kind"), latin("code")},
          {latin("code"), latin("1")}},
         nullptr,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A token stored by an earlier row or test would otherwise be taken for one stored by this
        // row.
        platform::UserDefaults::standard().removeObjectForKey(
            latin(CPARegisterDAO::kTokenDefaultsKey));
        server().clearRequestLog();
        if (!c.fault.isEmpty()) {
            ASSERT_TRUE(server().queueFault(c.fault));
        }
        if (c.key) {
            qputenv(CPARegisterDAO::kPublicKeyVariable, c.key);
        }
        CPARegisterDAO dao;
        EXPECT_EQ(registerOnce(dao), QList<bool>{false});
        // The variable belongs to the whole process, so the server's key is put back for the next
        // row. The ASSERT above can leave the test only before its row has changed the variable.
        qputenv(CPARegisterDAO::kPublicKeyVariable, server().cpaPublicKey().toLatin1());
        EXPECT_EQ(calls("cpaPushData").size(), c.pushed ? 1 : 0);
        EXPECT_TRUE(take("/cpa-registrations", "registrations").isEmpty());
        // With the unusable key and the refused push the token call itself is not disturbed, so
        // nothing is claimed about the stored token there.
        if (!c.key && !c.pushed) {
            EXPECT_TRUE(storedToken().isEmpty()) << "no token, nothing stored";
        }
    }
}

TEST_F(CPARegisterTest, ATokenCountsOnceAndTheDescriptionGoesInChunksOfAHundred) {
    CPARegisterDAO dao;
    dao.setInterfaceList([] {
        return QVariantList{interfaceEntry("eth0", "10.0.0.2", "02:00:00:00:00:01"),
                            interfaceEntry("wlan0", "192.168.1.9", "02:00:00:00:00:02")};
    });
    EXPECT_EQ(registerOnce(dao), QList<bool>{true});
    ASSERT_EQ(take("/cpa-registrations", "registrations").size(), 1);
    const std::optional<QVariantMap> again = dao._getCPARegisterParamsWithToken(storedToken());
    ASSERT_TRUE(again.has_value());
    const qsizetype json =
        QString::fromUtf8(platform::Json::serialize(dao.deviceInformation()).value).size();
    // With a hundred characters or fewer there would be no separator, and the next check would
    // prove nothing.
    ASSERT_GT(json, 100);
    // The number of separators is one less than the number of chunks: 250 characters make three
    // chunks and 249 / 100 = 2 separators, 200 make two chunks and 199 / 100 = 1.
    EXPECT_EQ(again->value(latin("info")).toString().count(u'|'), (json - 1) / 100);
    // The used token is refused.
    std::optional<qint64> code;
    // The optional keeps "no answer yet" apart from code 0, which the success callback sets.
    ZODOdevAPIClient::defaultClient().POST(
        latin(CPARegisterDAO::kPushDataFunctionId), *again, [&](const QVariant&) { code = 0; },
        [&](const NetError& error, const QVariant&) { code = error.code; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return code.has_value(); }, 15000));
    EXPECT_EQ(*code, 1);
    // The list was emptied after the first registration, so an entry here could only come from the
    // second push.
    EXPECT_TRUE(take("/cpa-registrations", "registrations").isEmpty());
}

} // namespace

} // namespace cparegistertest
