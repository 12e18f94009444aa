/*
 * Checks the local storage that QVFileManager sets up and the files it hands out from it. Creating
 * the storage makes the root with its folders and sets a backup attribute on the root's parent,
 * but only when the root is new. After that, asking for a file's path also copies the file from
 * the package if the root lacks it, whereas the bundle lookup just reports where the packaged file
 * is. The tests therefore create the storage first, and the first one needs a root that does not
 * exist yet.
 */
#include "src/data/QVFileManager.h"

#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cerrno>

namespace qvfilemanagertest {

namespace {

QString root() {
    return platform::Paths::applicationSupportRoot();
}

QString applicationSupport() {
    // Drops the last component of the root's path: a root of /a/b gives /a. The attribute is kept
    // on this folder, not on the root.
    return QFileInfo(root()).path();
}

// The backup attribute of a folder: 1 when set, 0 when absent, -1 when the file system keeps
// no user attributes.
int backupAttribute(const QString& folder) {
    char value = 0;
    const QByteArray path = QFile::encodeName(folder);
    // The buffer holds one byte, so a longer value makes the call fail and the attribute then
    // counts as absent. The byte is returned as a number, not as a character.
    const ssize_t size =
        getxattr(path.constData(), QVFileManager::kBackupExclusionAttribute, &value, 1);
    if (size == 1) {
        return value;
    }
    // errno belongs to the failed getxattr call, so no other call may come between the two.
    return errno == ENOTSUP ? -1 : 0;
}

} // namespace

TEST(QVFileManager, CreatesTheRootAndItsFolders) {
    // The attribute is set only along with a new root, so a root left from before would make the
    // last check meaningless.
    ASSERT_FALSE(QFileInfo::exists(root()));
    QVFileManager::createLocalStorageDirectory();
    for (const char* folder : {"Books", "fonts", "fonttemp"}) {
        EXPECT_TRUE(QFileInfo(root() + u'/' + QString::fromLatin1(folder)).isDir()) << folder;
    }
    const int attribute = backupAttribute(applicationSupport());
    if (attribute < 0) {
        // Skipping leaves the test at once, which is why the folder checks come before it.
        GTEST_SKIP() << "the file system keeps no user attributes";
    }
    EXPECT_EQ(attribute, 1);
}

// Puts the storage into a mixed state, with one file added, one folder removed and the attribute
// cleared, so that the second call shows what it repairs and what it leaves alone.
TEST(QVFileManager, LaterCallsCreateOnlyWhatIsMissing) {
    QVFileManager::createLocalStorageDirectory();
    const QString marker = root() + QStringLiteral("/Books/kept.epub");
    // The temporary QFile creates an empty file and closes it when the statement ends.
    QFile(marker).open(QIODevice::WriteOnly);
    QDir(root() + QStringLiteral("/fonttemp")).removeRecursively();
    // Cleared by hand so that a second write would show as 1. The final check accepts 0 for absent
    // and -1 for a file system without such attributes.
    removexattr(QFile::encodeName(applicationSupport()).constData(),
                QVFileManager::kBackupExclusionAttribute);

    QVFileManager::createLocalStorageDirectory();
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/fonttemp")).isDir());
    EXPECT_TRUE(QFileInfo::exists(marker));
    // The root existed, so the backup attribute is not touched again.
    EXPECT_LE(backupAttribute(applicationSupport()), 0);
}

TEST(QVFileManager, FilesAreSeededFromThePackage) {
    QTemporaryDir bundle;
    // Redirects package lookups to a folder the test fills, so the contents to be copied are
    // known.
    qputenv("ZOZURU_BUNDLE", bundle.path().toUtf8());
    QFile seed(bundle.filePath(QStringLiteral("seed.txt")));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write("from the package");
    seed.close();
    QVFileManager::createLocalStorageDirectory();

    EXPECT_EQ(QVFileManager::bundleFilePathName(QStringLiteral("seed"), QStringLiteral("txt")),
              seed.fileName());
    // Asking for the path is what makes the copy; no separate call does it.
    const QString path =
        QVFileManager::filePathWithName(QStringLiteral("seed"), QStringLiteral("txt"));
    EXPECT_EQ(path, root() + QStringLiteral("/seed.txt"));
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("from the package"));
    copy.close();

    // A file already in the root is never overwritten.
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write("changed");
    copy.close();
    // The returned path is ignored: the call is made to see that it does not copy over the changed
    // file.
    QVFileManager::filePathWithName(QStringLiteral("seed"), QStringLiteral("txt"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("changed"));
}

// A file found nowhere and a name that leaves the folder are told apart. filePathWithName() still
// returns the path "nowhere.db" would have, so its callers must check that the file exists, but
// gives an empty string for "../escape". The bundle lookup is empty in both cases.
TEST(QVFileManager, MissingFilesAndUnsafeNames) {
    QVFileManager::createLocalStorageDirectory();
    const QString missing =
        QVFileManager::filePathWithName(QStringLiteral("nowhere"), QStringLiteral("db"));
    EXPECT_EQ(missing, root() + QStringLiteral("/nowhere.db"));
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(QVFileManager::bundleFilePathName(QStringLiteral("nowhere"), QStringLiteral("db"))
                    .isEmpty());
    EXPECT_TRUE(QVFileManager::filePathWithName(QStringLiteral("../escape"), QStringLiteral("txt"))
                    .isEmpty());
    EXPECT_TRUE(
        QVFileManager::bundleFilePathName(QStringLiteral("../escape"), QStringLiteral("txt"))
            .isEmpty());
}

} // namespace qvfilemanagertest
