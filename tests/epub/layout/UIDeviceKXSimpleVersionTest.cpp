/*
 * Checks how a version text is split into three comparable numbers and that repeated reads of the
 * system version agree.
 */
#include "epub/layout/UIDeviceKXSimpleVersion.h"

#include <gtest/gtest.h>

namespace uidevicekxsimpleversiontest {

namespace {

using Version = UIDeviceKXSimpleVersion::SystemVersion;

TEST(UIDeviceKXSimpleVersion, SplitsTheVersionText) {
    // Absent parts become 0, and a part keeps its leading digits alone, so "9.3b.x" reads as 9, 3,
    // 0.
    const struct {
        QString text;
        Version version;
    } cases[] = {
        {QStringLiteral("8.0"), {8, 0, 0}},    {QStringLiteral("7.1.2"), {7, 1, 2}},
        {QStringLiteral("12"), {12, 0, 0}},    {QString(), {0, 0, 0}},
        {QStringLiteral("9.3b.x"), {9, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(UIDeviceKXSimpleVersion::versionFromString(c.text), c.version);
    }
    // The major number decides first, although 1 and 2 exceed the zeros.
    EXPECT_LT((Version{7, 1, 2}), (Version{8, 0, 0}));
}

TEST(UIDeviceKXSimpleVersion, ReadsTheDeviceOnce) {
    const Version first = UIDeviceKXSimpleVersion::osVersion();
    EXPECT_GT(first.major, 0);
    EXPECT_EQ(UIDeviceKXSimpleVersion::osVersion(), first);
}

} // namespace

} // namespace uidevicekxsimpleversiontest
