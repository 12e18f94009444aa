/*
 * Checks the common request parameters and the helpers that validate loosely typed values.
 * makeSpecialParams() builds the parameters afresh from the current device profile, while
 * specialParams() keeps the result of its first call, so the order in which a test sets its state
 * and asks for them matters. The validation and default-value tests need no such state and run
 * from tables of QVariant inputs.
 */
#include "src/util/ZODOdevUtils.h"

#include "src/app/AppManager.h"
#include "src/util/UIDeviceAddition.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"

#include <gtest/gtest.h>

namespace zododevutilstest {

TEST(ZODOdevUtils, CommonParametersPerDeviceProfile) {
    const QString uuid = ZODOdevUtils::uuid();
    // Asserted first because this text goes into the expected maps below, where an empty uuid
    // would match itself and prove nothing.
    ASSERT_EQ(uuid.size(), 40);
    const struct {
        const char* profile;
        const char* screen;
        const char* client;
        const char* appId;
        const char* osVersion;
    } cases[] = {
        {"phone", "1334*750", "iphone", "2", "12.0"},
        {"phone-small", "960*640", "iphone", "2", "9.3.5"},
        {"phone-large", "2208*1242", "iphone", "2", "12.0"},
        {"tablet", "2048*1536", "ipad", "4", "12.0"},
        {"tablet-large", "2732*2048", "ipad", "4", "12.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        const platform::DeviceProfile::Override device(QString::fromLatin1(c.profile));
        // The maps are compared whole, so a missing or an extra key fails. The os entry repeats
        // client, appId is 2 for a phone and 4 for a tablet, and model holds the device name
        // rather than the model.
        const QVariantMap expected{
            {QStringLiteral("screen"), QString::fromLatin1(c.screen)},
            {QStringLiteral("client"), QString::fromLatin1(c.client)},
            {QStringLiteral("os"), QString::fromLatin1(c.client)},
            {QStringLiteral("uuid"), uuid},
            {QStringLiteral("osVersion"), QString::fromLatin1(c.osVersion)},
            {QStringLiteral("clientVersion"), UIDeviceAddition::clientVersion()},
            {QStringLiteral("appId"), QString::fromLatin1(c.appId)},
            {QStringLiteral("brand"), QStringLiteral("apple")},
            {QStringLiteral("model"), platform::DeviceProfile::current().deviceName()},
            {QStringLiteral("jsd"), AppManager::sharedManager().jsd()},
        };
        EXPECT_EQ(ZODOdevUtils::makeSpecialParams(), expected);
    }
}

TEST(ZODOdevUtils, ParametersAreKeptFromTheFirstCall) {
    // The app manager makes its per-launch id when it is created, so even the first request of
    // a run carries it; a later launch step keeps it, and the cached parameters stay as they are.
    const QVariantMap first = ZODOdevUtils::specialParams();
    // 36 characters is the length of a UUID with its four hyphens and no braces.
    EXPECT_EQ(first.value(QStringLiteral("jsd")).toString().size(), 36);
    AppManager::sharedManager().createLaunchIdentifier();
    // A tablet would change client to ipad and appId to 4 if the parameters were built again, so
    // equality with the first map shows that the cached one was returned.
    const platform::DeviceProfile::Override device(QStringLiteral("tablet"));
    EXPECT_EQ(ZODOdevUtils::specialParams(), first);
}

TEST(ZODOdevUtils, ParametersCarryThePerLaunchIdMadeBefore) {
    // The id is made before specialParams() is asked, since a later one would not reach parameters
    // already cached.
    AppManager::sharedManager().createLaunchIdentifier();
    const QString jsd = AppManager::sharedManager().jsd();
    // Without the length check two empty ids would compare equal.
    ASSERT_EQ(jsd.size(), 36);
    EXPECT_EQ(ZODOdevUtils::specialParams().value(QStringLiteral("jsd")), QVariant(jsd));
}

TEST(ZODOdevUtils, Validation) {
    const struct {
        const char* name;
        QVariant value;
        bool string;
        bool array;
        bool dictionary;
    } cases[] = {
        {"nothing", QVariant(), false, false, false},
        {"empty text", QVariant(QStringLiteral("")), false, false, false},
        {"text", QVariant(QStringLiteral("a")), true, false, false},
        {"number", QVariant(3), false, false, false},
        {"json null", platform::Json::null(), false, false, false},
        {"empty list", QVariant(QVariantList()), false, false, false},
        {"list", QVariant(QVariantList{1}), false, true, false},
        {"empty dictionary", QVariant(QVariantMap()), false, false, true},
        {"dictionary", QVariant(QVariantMap{{QStringLiteral("k"), 1}}), false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The three checks differ on emptiness: an empty text or list is rejected, but an empty
        // dictionary is accepted. Neither an absent value nor a JSON null passes any of them.
        EXPECT_EQ(ZODOdevUtils::validateString(c.value), c.string);
        EXPECT_EQ(ZODOdevUtils::validateArray(c.value), c.array);
        EXPECT_EQ(ZODOdevUtils::validateDictionary(c.value), c.dictionary);
    }
}

TEST(ZODOdevUtils, DefaultForEmptyValues) {
    const QVariant fallback(QStringLiteral("default"));
    const struct {
        const char* name;
        QVariant value;
        QVariant expected;
    } cases[] = {
        {"nothing", QVariant(), fallback},
        {"json null", platform::Json::null(), fallback},
        {"empty", QVariant(QStringLiteral("")), fallback},
        {"(null)", QVariant(QStringLiteral("(null)")), fallback},
        {"blank", QVariant(QStringLiteral(" ")), QVariant(QStringLiteral(" "))},
        {"number", QVariant(0), QVariant(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The literal text (null) is replaced just like an absent, null or empty value. Nothing is
        // trimmed, so a single space is kept, and the number 0 counts as a value.
        EXPECT_EQ(ZODOdevUtils::getDefaultValueIfEmpty(c.value, fallback), c.expected);
    }
}

TEST(ZODOdevUtils, ScreenScale) {
    const struct {
        const char* profile;
        int scale;
    } cases[] = {{"phone", 2}, {"phone-large", 3}, {"tablet", 2}};
    for (const auto& c : cases) {
        const platform::DeviceProfile::Override device(QString::fromLatin1(c.profile));
        // The scale follows the profile in force at the call and is not kept from the first one,
        // unlike the cached parameters.
        EXPECT_EQ(ZODOdevUtils::screenScale(), c.scale);
    }
}

} // namespace zododevutilstest
