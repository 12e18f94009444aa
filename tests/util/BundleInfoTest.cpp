/*
 * Points ZOZURU_BUNDLE at a temporary directory and asks for both versions twice, before and after
 * an Info.plist exists there, so a reader that kept its first answer would fail the second pair of
 * checks.
 */
#include "src/util/BundleInfo.h"

#include "platform/core/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace bundleinfotest {

TEST(BundleInfo, ReadsTheInformationDictionaryAtEachCall) {
    QTemporaryDir bundle;
    qputenv("ZOZURU_BUNDLE", bundle.path().toUtf8());
    // Without an Info.plist the short version falls back to 0.1.0, while the build version is a
    // null string.
    EXPECT_EQ(BundleInfo::shortVersion(), QStringLiteral("0.1.0"));
    EXPECT_EQ(BundleInfo::buildVersion(), QString());

    const QString info = bundle.filePath(QStringLiteral("Info.plist"));
    ASSERT_TRUE(platform::PropertyList::writeFile(
        QVariantMap{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("3.2")},
                    {QStringLiteral("CFBundleVersion"), QStringLiteral("321")}},
        info));
    EXPECT_EQ(BundleInfo::shortVersion(), QStringLiteral("3.2"));
    EXPECT_EQ(BundleInfo::buildVersion(), QStringLiteral("321"));
}

} // namespace bundleinfotest
