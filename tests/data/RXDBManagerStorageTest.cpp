// Where the library keeps its private files and caches, and the chapter-cache deletion.

#include "tests/data/DataTestSupport.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace rxdbmanagerstoragetest {

using namespace datatest;

TEST(RXDBManagerStorage, PrivateDocumentPathsCreateTheirFolderOnly) {
    const QString folder = platform::Paths::privateDocuments();
    // This is asserted before the first call, because the folder check further down would prove
    // nothing if the folder had been there already.
    ASSERT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(RXDBManager::getPrivateDocumentFilePath(QStringLiteral("screenshots/")),
              folder + QStringLiteral("/screenshots"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/screenshots")));
    EXPECT_EQ(RXDBManager::getPrivateDocumentFilePath(QStringLiteral("a/b.png")),
              folder + QStringLiteral("/a/b.png"));
}

TEST(RXDBManagerStorage, CachePathsCreateNothing) {
    EXPECT_EQ(RXDBManager::getCacheFilePath(QStringLiteral("tweetdraft.cache")),
              platform::Paths::caches() + QStringLiteral("/tweetdraft.cache"));
    EXPECT_FALSE(QFileInfo::exists(platform::Paths::caches()));
}

TEST(RXDBManagerStorage, NamesThatLeaveTheirFolderGiveNoPath) {
    // A name is judged by where it ends up, not by how it starts: "a/../../escape" goes one level
    // down and two up, which leaves the folder. An empty name is refused as well. A refusal is an
    // empty string, so callers have to test the result before using it as a path.
    for (const char* name : {"../escape", "a/../../escape", "/etc/passwd", ""}) {
        EXPECT_TRUE(RXDBManager::getPrivateDocumentFilePath(QString::fromLatin1(name)).isEmpty())
            << name;
        EXPECT_TRUE(RXDBManager::getCacheFilePath(QString::fromLatin1(name)).isEmpty()) << name;
    }
}

TEST(RXDBManagerStorage, BackupExclusionAnswersYesAndChangesNothing) {
    EXPECT_TRUE(RXDBManager::addSkipBackupAttributeToItemAtURL(
        QUrl::fromLocalFile(platform::Paths::home())));
    EXPECT_TRUE(RXDBManager::addSkipBackupAttributeToItemAtURL(QUrl()));
}

TEST(RXDBManagerStorage, DeletingChapterCachesTouchesOnlyThatEntity) {
    // A document is stored under its negated id, with the id itself in document_id, so -5 gives
    // the row (-5, 5), while books 5 and 6 give (5, 0) and (6, 0). Book 5 and document 5 share a
    // number to show that the deletion keeps them apart.
    for (const qint64 entity : {qint64(5), qint64(-5), qint64(6)}) {
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO chapterinfo (book_id, document_id, itemref) "
                                        "VALUES (?, ?, 'c')"),
                         {entity, entity < 0 ? -entity : 0}));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO pagesinfo (book_id, document_id, "
                                        "chapter_itemref) VALUES (?, ?, 'c')"),
                         {entity, entity < 0 ? -entity : 0}));
    }
    manager().deleteAllChaptersInfoWithEbookEntityID(-5);
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(book_id) FROM chapterinfo")),
              QStringLiteral("5,6"));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(book_id) FROM pagesinfo")),
              QStringLiteral("5,6"));
    // Both rows left have document_id 0, so entity 0 would clear them if it were matched against
    // that column. The count of 2 shows that it removes nothing.
    manager().deleteAllChaptersInfoWithEbookEntityID(0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM pagesinfo")), 2);
}

} // namespace rxdbmanagerstoragetest
