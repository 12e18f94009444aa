/*
 * Checks how QVConfigManager reads a dictionary of settings from a property list, holds it in
 * memory and writes it back on save(). The dictionary is optional: it is absent while the file is
 * missing or unusable, and a later access tries again. The shared manager works on setup.plist in
 * the storage root, seeded from the package, so the storage directory is created before it is
 * asked. What is on disk is checked through a second manager opened on the same path. The two
 * tests of the shared manager expect different starting contents, so each needs one that has not
 * loaded yet.
 */
#include "src/app/QVConfigManager.h"

#include "src/data/QVFileManager.h"

#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace qvconfigmanagertest {

TEST(QVConfigManager, StartsFromThePackagedDictionary) {
    QVFileManager::createLocalStorageDirectory();
    QVConfigManager& manager = QVConfigManager::sharedManager();
    EXPECT_EQ(&manager, &QVConfigManager::sharedManager());
    EXPECT_EQ(manager.filePath(),
              platform::Paths::applicationSupportRoot() + QStringLiteral("/setup.plist"));
    ASSERT_TRUE(QFileInfo::exists(manager.filePath()));
    // The package's dictionary holds the operator's settings and no login yet.
    const QVariantMap packaged =
        platform::PropertyList::readFile(
            QVFileManager::bundleFilePathName(QStringLiteral("setup"), QStringLiteral("plist")))
            .toMap();
    EXPECT_FALSE(packaged.contains(QString::fromLatin1(QVConfigManager::kUserNameKey)));
    EXPECT_EQ(manager.configs(), packaged);

    // The account keeps the last login; it reaches the file through save().
    QVariantMap configs = *manager.configs();
    configs.insert(QString::fromLatin1(QVConfigManager::kAutoLoginKey), true);
    configs.insert(QString::fromLatin1(QVConfigManager::kUserNameKey), QStringLiteral("alice"));
    manager.setConfigs(configs);
    // A new manager reads the file itself. It still finds the packaged contents, which shows that
    // setConfigs() changes memory alone until save() is called.
    EXPECT_EQ(QVConfigManager(manager.filePath()).configs(), packaged);
    ASSERT_TRUE(manager.save());
    EXPECT_EQ(QVConfigManager(manager.filePath()).configs(), configs);
}

// Three files end in the same absent dictionary: one that does not exist, a property list whose
// top level is a list, and one that cannot be parsed.
TEST(QVConfigManager, MissingOrForeignFilesLeaveTheDictionaryAbsent) {
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("setup.plist"));
    QVConfigManager absent(missing);
    EXPECT_FALSE(absent.configs());
    // With no dictionary to write, save() reports failure and must not leave an empty file behind,
    // which would later read as real settings.
    EXPECT_FALSE(absent.save());
    EXPECT_FALSE(QFileInfo::exists(missing));

    const QString list = folder.filePath(QStringLiteral("list.plist"));
    // Well-formed, so it is the type of the top-level value that is refused here and not the
    // syntax.
    ASSERT_TRUE(platform::PropertyList::writeFile(QVariantList{1, 2}, list));
    EXPECT_FALSE(QVConfigManager(list).configs());

    const QString broken = folder.filePath(QStringLiteral("broken.plist"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Cut off in the middle of a key, so parsing fails.
    file.write("<plist><dict><key>a");
    file.close();
    EXPECT_FALSE(QVConfigManager(broken).configs());

    // A file that appears later is read on the next access.
    ASSERT_TRUE(platform::PropertyList::writeFile(
        QVariantMap{{QStringLiteral("userName"), QStringLiteral("bob")}}, missing));
    // The same manager that found nothing earlier, so a failed read is not remembered.
    EXPECT_EQ(absent.configs(), (QVariantMap{{QStringLiteral("userName"), QStringLiteral("bob")}}));
}

TEST(QVConfigManager, SharedManagerWithoutAPackagedFile) {
    QTemporaryDir bundle;
    // Points the package at an empty folder before the storage directory and the manager are used,
    // so there is nothing to seed from.
    qputenv("ZOZURU_BUNDLE", bundle.path().toUtf8());
    QVFileManager::createLocalStorageDirectory();
    QVConfigManager& manager = QVConfigManager::sharedManager();
    EXPECT_FALSE(manager.configs());
    EXPECT_FALSE(manager.save());
    // The package gains the file (an update): the next access seeds and reads it.
    ASSERT_TRUE(platform::PropertyList::writeFile(QVariantMap(),
                                                  bundle.filePath(QStringLiteral("setup.plist"))));
    // An empty dictionary is not the same as an absent one: this comparison would fail if the file
    // had not been read.
    EXPECT_EQ(manager.configs(), QVariantMap());
}

} // namespace qvconfigmanagertest
