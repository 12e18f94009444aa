#include "src/util/DeviceIdentifierHelper.h"
#include "src/util/UIDeviceAddition.h"

#include "platform/core/UserDefaults.h"
#include "platform/crypto/Keychain.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QVariantMap>

#include <gtest/gtest.h>

namespace deviceidentifierhelpertest {

namespace {

const QString kItem = QStringLiteral("UUIDDIC");
const QString kKey = QStringLiteral("ZORovoerUUID");

QString storedIdentifier() {
    return DeviceIdentifierHelper::getKeychainQuery(kItem).toMap().value(kKey).toString();
}

// What the helper keeps as its own value between launches.
void forgetHelperValue() {
    platform::UserDefaults::standard().removeObjectForKey(
        QStringLiteral("DeviceIdentifierHelper.sharedValue"));
}

} // namespace

TEST(DeviceIdentifierHelper, FirstCallWritesTheKeychainItem) {
    EXPECT_FALSE(DeviceIdentifierHelper::getKeychainQuery(kItem).isValid());
    const QString identifier = UIDeviceAddition::deviceUDID();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(identifier).hasMatch());
    EXPECT_EQ(storedIdentifier(), identifier);
    EXPECT_EQ(DeviceIdentifierHelper::value(), identifier);
}

TEST(DeviceIdentifierHelper, StableAcrossRestartsAndReinstalls) {
    const QString first = DeviceIdentifierHelper::value();
    // A reinstall keeps the keychain but loses the app's own settings and the process.
    DeviceIdentifierHelper::forgetCachedValue();
    forgetHelperValue();
    EXPECT_NE(DeviceIdentifierHelper::sharedValue(), first);
    EXPECT_EQ(DeviceIdentifierHelper::value(), first);
    EXPECT_EQ(storedIdentifier(), first);
}

TEST(DeviceIdentifierHelper, KeychainValueWinsAndNothingIsWritten) {
    DeviceIdentifierHelper::save(kItem, QVariantMap{{kKey, QStringLiteral("from-keychain")}});
    EXPECT_EQ(DeviceIdentifierHelper::value(), QStringLiteral("from-keychain"));
    // The helper's own value was never asked for, so never made.
    EXPECT_FALSE(platform::UserDefaults::standard()
                     .objectForKey(QStringLiteral("DeviceIdentifierHelper.sharedValue"))
                     .isValid());
    // Later changes of the item do not reach this process.
    DeviceIdentifierHelper::save(kItem, QVariantMap{{kKey, QStringLiteral("other")}});
    EXPECT_EQ(DeviceIdentifierHelper::value(), QStringLiteral("from-keychain"));
}

TEST(DeviceIdentifierHelper, EmptyStoredValueCountsAsNone) {
    DeviceIdentifierHelper::save(kItem, QVariantMap{{kKey, QString()}});
    const QString identifier = DeviceIdentifierHelper::value();
    EXPECT_EQ(identifier.size(), 40);
    EXPECT_EQ(storedIdentifier(), identifier);
}

TEST(DeviceIdentifierHelper, KeychainHelpersKeepArchivedObjects) {
    const QVariantMap gift{{QStringLiteral("flag"), true}, {QStringLiteral("count"), 3}};
    DeviceIdentifierHelper::save(QStringLiteral("GiftFlags"), gift);
    EXPECT_EQ(DeviceIdentifierHelper::getKeychainQuery(QStringLiteral("GiftFlags")),
              QVariant(gift));
    DeviceIdentifierHelper::save(QStringLiteral("GiftFlags"), QStringLiteral("replaced"));
    EXPECT_EQ(DeviceIdentifierHelper::getKeychainQuery(QStringLiteral("GiftFlags")),
              QVariant(QStringLiteral("replaced")));
    // An item that is not an archive reads as nothing.
    platform::Keychain::shared().add(QStringLiteral("Raw"), QStringLiteral("Raw"), "junk");
    EXPECT_FALSE(DeviceIdentifierHelper::getKeychainQuery(QStringLiteral("Raw")).isValid());
}

} // namespace deviceidentifierhelpertest
