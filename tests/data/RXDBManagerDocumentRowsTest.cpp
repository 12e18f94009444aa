// Document rows: the scan of the documents folder (renames, sub-folders, a concurrent second
// scan), uploads and cloud-disk files, per-account rows, bindings, what unpacking found, and
// the deletion cascade.

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/EBookReadProgress.h"

#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include "platform/core/NotificationCenter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace rxdbmanagerdocumentrowstest {

using namespace datatest;

namespace {

// Follows documents through their life in the database and on disk. A scan, an upload or a
// cloud-disk entry registers a file in the document table by its path relative to the documents
// folder. Rows per account are added in docbind and ebookprogress, and the unpacked state in
// eelocal. Later calls bind the document, pass on server confirmations, store what unpacking found
// and finally delete it all. Many checks count whole tables, so they need an empty database and
// documents folder at the start.
const QString kPin = QStringLiteral("reader");

QString documentsPath(const QString& relative) {
    return platform::Paths::documents() + u'/' + relative;
}

// The folder is created first, because QFile does not create missing directories. The file is
// closed when the function returns, so its bytes are on disk before a scan looks at it.
void writeFile(const QString& path, const QByteArray& bytes = "content") {
    platform::Paths::ensureDirectory(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList paths(const RXDBManager::BookModels& books) {
    QStringList found;
    for (const auto& book : books) {
        found.append(book->doc()->filePath());
    }
    // Sorted so that the comparison does not depend on the order in which the scan met the files.
    found.sort();
    return found;
}

// The table name and condition are joined in as text, since SQL parameters can stand for values
// but not for names. The default condition "1" is true for all rows.
qint64 count(const QString& table, const QString& where = QStringLiteral("1"),
             const QVariantList& arguments = {}) {
    return number(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") +
                      where,
                  arguments);
}

// Takes the path as stored, relative to the documents folder. An unregistered path gives 0, which
// the tests use as "no such row".
qint64 registered(const QString& path) {
    return number(QStringLiteral("SELECT id FROM document WHERE file_path=?"), {path});
}

} // namespace

TEST(RXDBManagerDocumentRows, ScanRegistersEpubAndPdfFilesWithTheirRows) {
    writeFile(documentsPath(QStringLiteral("a.pdf")));
    // The upper-case extension must be recognised and the stored path must keep its spelling.
    writeFile(documentsPath(QStringLiteral("b.EPUB")));
    writeFile(documentsPath(QStringLiteral("notes.txt")));
    writeFile(documentsPath(QStringLiteral("shelf/c.epub")));

    const auto found = manager().findAllReadDocuments(kPin);
    EXPECT_EQ(paths(found), QStringList({QStringLiteral("a.pdf"), QStringLiteral("b.EPUB"),
                                         QStringLiteral("shelf/c.epub")}));
    // The scanning flag has to be cleared at the end, or later scans would return nothing.
    EXPECT_FALSE(manager().isIteratingDocuments());
    EXPECT_EQ(count(QStringLiteral("document")), 3);
    EXPECT_EQ(registered(QStringLiteral("notes.txt")), 0);

    const qint64 pdf = registered(QStringLiteral("a.pdf"));
    const qint64 epub = registered(QStringLiteral("b.EPUB"));
    EXPECT_EQ(
        count(QStringLiteral("docbind"), QStringLiteral("doc_id=? AND user_pin=?"), {pdf, kPin}),
        1);
    // A PDF needs no unpacking and is marked as unpacked at once; an EPUB starts at 0.
    EXPECT_EQ(number(QStringLiteral("SELECT is_unzipped FROM eelocal WHERE document_id=?"), {pdf}),
              1);
    EXPECT_EQ(number(QStringLiteral("SELECT is_unzipped FROM eelocal WHERE document_id=?"), {epub}),
              0);
    // Each of the three files gets a position row for the account, with time 0 because nothing has
    // been read yet.
    EXPECT_EQ(count(QStringLiteral("ebookprogress"), QStringLiteral("user_pin=? AND update_time=0"),
                    {kPin}),
              3);
    for (const auto& book : found) {
        EXPECT_EQ(book->doc()->userPin(), kPin);
        // Exact equality works because the add date comes from the test clock, which the test does
        // not advance.
        EXPECT_EQ(book->doc()->addDate(), testsupport::testClock().now());
        EXPECT_EQ(book->ebookIDForDB(), -book->doc()->documentID());
    }

    // A second scan finds nothing new; a registered file without its unpacked-state row gets
    // one back.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM eelocal WHERE document_id=?"), {pdf}));
    // The result lists newly registered files only. Restoring the missing row of a.pdf is a repair
    // and does not put it in the list.
    EXPECT_TRUE(manager().findAllReadDocuments(kPin).empty());
    EXPECT_EQ(number(QStringLiteral("SELECT is_unzipped FROM eelocal WHERE document_id=?"), {pdf}),
              1);
    EXPECT_EQ(count(QStringLiteral("document")), 3);
}

TEST(RXDBManagerDocumentRows, RegisteredFilesWithoutExtensionBecomeEpubs) {
    writeFile(documentsPath(QStringLiteral("dir/book")));
    writeFile(documentsPath(QStringLiteral("stray")));
    // Just dir/book has a row; stray has none, and that difference decides which of the two is
    // renamed.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO document (file_path) VALUES ('dir/book')")));

    const auto found = manager().findAllReadDocuments(kPin);
    // Renaming changes a known document, so it is not reported as found.
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(QFileInfo::exists(documentsPath(QStringLiteral("dir/book.epub"))));
    EXPECT_FALSE(QFileInfo::exists(documentsPath(QStringLiteral("dir/book"))));
    // File and row have to change together, otherwise the stored path would point to nothing.
    EXPECT_GT(registered(QStringLiteral("dir/book.epub")), 0);
    // A file nobody registered keeps its name and is not registered.
    EXPECT_TRUE(QFileInfo::exists(documentsPath(QStringLiteral("stray"))));
    EXPECT_EQ(count(QStringLiteral("document")), 1);

    // The next scan lists it under its new name, already registered.
    EXPECT_TRUE(manager().findAllReadDocuments(kPin).empty());
    // The renamed file also has its unpacked-state row by now, and the repeated scan did not add
    // another.
    EXPECT_EQ(count(QStringLiteral("eelocal")), 1);
}

TEST(RXDBManagerDocumentRows, RenameThatCannotHappenOnDiskLeavesTheRow) {
    writeFile(documentsPath(QStringLiteral("book")));
    // The target name is already taken. The different content makes an overwrite visible in the
    // last check.
    writeFile(documentsPath(QStringLiteral("book.epub")), "another file");
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO document (file_path) VALUES ('book')")));
    manager().findAllReadDocuments(kPin);
    // The file was not moved, so the row has to keep the old path; changing it would attach this
    // document to the other file.
    EXPECT_GT(registered(QStringLiteral("book")), 0);
    QFile kept(documentsPath(QStringLiteral("book.epub")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("another file"));
}

TEST(RXDBManagerDocumentRows, ASecondConcurrentScanAnswersNothing) {
    writeFile(documentsPath(QStringLiteral("a.epub")));
    // The blocker thread occupies the database queue until release is set. That holds the first
    // scan midway, so the overlap does not depend on timing.
    std::promise<void> release;
    std::promise<void> holding;
    std::thread blocker([&] {
        manager().dbQueue()->inDatabase([&](KQDatabase&) {
            holding.set_value();
            release.get_future().wait();
        });
    });
    // Without this wait the scan could reach the queue before the blocker and finish, and the flag
    // would never be seen set.
    holding.get_future().wait();
    // launch::async forces a separate thread; a deferred call would not start until get() and the
    // wait below would time out.
    auto first =
        std::async(std::launch::async, [] { return manager().findAllReadDocuments(kPin); });
    ASSERT_TRUE(testsupport::waitUntil([] { return manager().isIteratingDocuments(); }));

    // The second scan must return straight away. If it waited for the queue it would hang, because
    // the queue is not released until the next line.
    EXPECT_TRUE(manager().findAllReadDocuments(kPin).empty());
    release.set_value();
    blocker.join();
    // The first scan is unharmed by the refused one and still reports its file.
    EXPECT_EQ(paths(first.get()), QStringList({QStringLiteral("a.epub")}));
    EXPECT_EQ(count(QStringLiteral("document")), 1);
    EXPECT_EQ(count(QStringLiteral("docbind")), 1);
    EXPECT_FALSE(manager().isIteratingDocuments());
}

TEST(RXDBManagerDocumentRows, UploadedFilesAreRegisteredOnce) {
    const QString path = documentsPath(QStringLiteral("up/x.pdf"));
    writeFile(path);
    const qint64 id = manager().addDocumentToShelf(QUrl::fromLocalFile(path));
    ASSERT_GT(id, 0);
    EXPECT_EQ(registered(QStringLiteral("up/x.pdf")), id);
    // Adding the same file again returns the existing id and creates no second row.
    EXPECT_EQ(manager().addDocumentToShelf(QUrl::fromLocalFile(path)), id);
    EXPECT_EQ(count(QStringLiteral("document")), 1);
    // Registering an upload involves no account; the binding comes with updateUserDocument.
    EXPECT_EQ(count(QStringLiteral("docbind")), 0);

    // These must all be refused: the documents folder itself, with and without a slash, a file
    // beside it, a path that has the folder's path in its middle, and one that begins inside but
    // leaves through "..". Searching for the folder name or comparing the beginning of the raw
    // path would let some of them through.
    const struct {
        QString path;
    } outside[] = {
        {platform::Paths::documents()},
        {platform::Paths::documents() + QStringLiteral("/")},
        {platform::Paths::home() + QStringLiteral("/elsewhere.pdf")},
        {QStringLiteral("/tmp") + platform::Paths::documents() + QStringLiteral("/y.pdf")},
        {platform::Paths::documents() + QStringLiteral("/../escape.pdf")},
    };
    for (const auto& c : outside) {
        EXPECT_EQ(manager().addDocumentToShelf(QUrl::fromLocalFile(c.path)), 0)
            << c.path.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("document")), 1);

    // This adds the rows the account lacks, one each in docbind, eelocal and ebookprogress.
    ASSERT_TRUE(manager().updateUserDocument(id, kPin));
    EXPECT_EQ(count(QStringLiteral("docbind"), QStringLiteral("user_pin=?"), {kPin}), 1);
    EXPECT_EQ(count(QStringLiteral("eelocal")), 1);
    EXPECT_EQ(count(QStringLiteral("ebookprogress")), 1);
    // Again: only missing progress rows would be written.
    ASSERT_TRUE(manager().updateUserDocument(id, kPin));
    EXPECT_EQ(count(QStringLiteral("docbind")), 1);
    EXPECT_EQ(count(QStringLiteral("eelocal")), 1);
    EXPECT_EQ(count(QStringLiteral("ebookprogress")), 1);
}

TEST(RXDBManagerDocumentRows, CloudDiskFilesGetOneBindingUnderTheStoredID) {
    // The object arrives with id 0, as the local id is not known until the row is stored.
    Document cloud(0);
    cloud.setFilePath(QStringLiteral("yun/z.pdf"));
    cloud.setOpfMD5(QStringLiteral("abc"));
    cloud.setBookName(QStringLiteral("Z"));
    cloud.setServerID(71);
    cloud.setUploadedToYun(true);
    manager().addYunDocument(cloud, kPin);
    // The repeated call must find the row from the first one, so both tables stay at one row.
    manager().addYunDocument(cloud, kPin);
    EXPECT_EQ(count(QStringLiteral("document")), 1);
    EXPECT_EQ(count(QStringLiteral("docbind")), 1);
    const qint64 id = registered(QStringLiteral("yun/z.pdf"));
    // doc_id must be the id given by the database, not the 0 in the object passed in.
    EXPECT_EQ(count(QStringLiteral("docbind"),
                    QStringLiteral("doc_id=? AND server_id=71 AND "
                                   "uploaded=1"),
                    {id}),
              1);

    Document escaping(0);
    // A path leading out of the documents folder is dropped, and the count stays at 1.
    escaping.setFilePath(QStringLiteral("../outside.pdf"));
    escaping.setOpfMD5(QStringLiteral("def"));
    manager().addYunDocument(escaping, kPin);
    EXPECT_EQ(count(QStringLiteral("document")), 1);

    // Looking up by checksum finds the document for another account too, and gives that account a
    // binding of its own. Server id and upload mark are not copied from the first account.
    const auto found = manager().documentWithMD5Sign(QStringLiteral("abc"), QStringLiteral("b"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->documentID(), id);
    EXPECT_EQ(found->userPin(), QStringLiteral("b"));
    EXPECT_EQ(found->serverID(), 0) << "the other account has no binding yet";
    EXPECT_EQ(count(QStringLiteral("docbind"), QStringLiteral("user_pin='b'")), 1);
    const auto own = manager().documentWithMD5Sign(QStringLiteral("abc"), kPin);
    EXPECT_EQ(own->serverID(), 71);
    EXPECT_TRUE(own->uploadedToYun());
    EXPECT_FALSE(manager().documentWithMD5Sign(QStringLiteral("none"), kPin));
}

TEST(RXDBManagerDocumentRows, BindingsAndServerIDs) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO document (id, file_path) VALUES (5, 'a.epub')")));
    // The observer counts the notifications and keeps the last payload, so info describes the
    // latest change.
    int posted = 0;
    QVariantMap info;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(RXDBManager::kDocumentDidBindToServerNotification), nullptr,
        [&](const platform::Notification& notification) {
            ++posted;
            info = notification.userInfo;
        });

    // No binding row for the account: nothing is written or posted.
    EXPECT_FALSE(manager().updateDocServerID(90, 0, 5, kPin));
    Document document(5);
    document.setBookID(30012);
    document.setBind(1);
    document.setServerID(90);
    document.setBindBookTitle(QStringLiteral("Store title"));
    // An update needs an existing binding. It creates none itself, and without one it sends no
    // notification either.
    manager().updateDocBindWithDocument(document, kPin);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(count(QStringLiteral("docbind")), 0);

    ASSERT_TRUE(manager().updateUserDocument(5, kPin));
    manager().updateDocBindWithDocument(document, kPin);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(info.value(QStringLiteral("bookID")).toLongLong(), 30012);
    // The key has to match the sender's spelling letter for letter, or the value reads as 0.
    EXPECT_EQ(info.value(QStringLiteral("Notificaiton useinfo document id key")).toLongLong(), 5);
    // The document was given bind 1, yet 3 is stored while it has a book id. After the book id is
    // cleared, the same call stores 1.
    EXPECT_EQ(number(QStringLiteral("SELECT bind FROM docbind WHERE doc_id=5")), 3);
    document.setBookID(0);
    manager().updateDocBindWithDocument(document, kPin);
    EXPECT_EQ(number(QStringLiteral("SELECT bind FROM docbind WHERE doc_id=5")), 1);

    ASSERT_TRUE(manager().updateDocServerID(91, 2, 5, kPin));
    EXPECT_EQ(info.value(QStringLiteral("bindStatus")).toInt(), 2);
    EXPECT_EQ(manager().docServerIDByDocID(5, kPin), 91);
    // Server ids are kept per account, so another account gets 0 for the same document.
    EXPECT_EQ(manager().docServerIDByDocID(5, QStringLiteral("other")), 0);
    EXPECT_EQ(manager().documentIDInDocBindWithServerID(91), 5);
    EXPECT_EQ(manager().documentIDInDocBindWithServerID(92), 0);

    // An empty list is a success with nothing to do.
    EXPECT_TRUE(manager().markDocumentAsUploaded({}, kPin));
    // Id 4 belongs to no binding; it must not make the call fail or stop 91 from being marked.
    ASSERT_TRUE(manager().markDocumentAsUploaded({91, 4}, kPin));
    EXPECT_EQ(number(QStringLiteral("SELECT uploaded FROM docbind WHERE doc_id=5")), 1);
}

TEST(RXDBManagerDocumentRows, ServerConfirmedRemovals) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO document (id, file_path) VALUES (5, 'a.epub')")));
    // Document 5 is removed by account a, with the server not yet told, and still held by b.
    // Document 6 is removed too, but with server id 0.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO docbind (doc_id, user_pin, server_id, deleted, sync_del) VALUES (5, 'a', "
        "40, 1, 0), (5, 'b', 40, 0, 0), (6, 'a', 0, 1, 0)")));
    const auto pending = manager().docServerIDsNeedToSyncWithUserID(QStringLiteral("a"));
    // Just 40 is reported: with server id 0 there is nothing the server could be asked to remove.
    EXPECT_EQ(pending, std::vector<qint64>{40});

    ASSERT_TRUE(manager().markDocDeletionSyncedWithServer(QStringLiteral("a"), 40));
    EXPECT_EQ(count(QStringLiteral("document")), 1) << "account b still holds it";
    // With the last account's confirmation no binding holds the document any more, and its row
    // goes as well.
    ASSERT_TRUE(manager().markDocDeletionSyncedWithServer(QStringLiteral("b"), 40));
    EXPECT_EQ(count(QStringLiteral("document")), 0);
    // There is no matching binding left, so repeating the confirmation reports failure.
    EXPECT_FALSE(manager().markDocDeletionSyncedWithServer(QStringLiteral("b"), 40));
}

TEST(RXDBManagerDocumentRows, WhatUnpackingFoundAndTheShelfNames) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO document (id, file_path) VALUES (5, 'a.epub')")));
    // All four items share id 5. Only those of type 1 refer to the document, so a new title must
    // reach them for both accounts and leave types 0 and 2 alone.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO bookshelf (item_type, item_id, user_pin, display_name) VALUES (1, 5, 'a', "
        "'old'), (1, 5, 'b', 'old'), (0, 5, 'a', 'store'), (2, 5, 'a', 'folder')")));
    // With an empty second argument nothing is saved, although a title and author are supplied,
    // and the document does not count as unpacked.
    EXPECT_FALSE(manager().saveDocumentInfoWithDocID(
        5, QString(), QStringLiteral("T"), QStringLiteral("A"), QString(), QString(), QString()));
    EXPECT_FALSE(manager().isDocumentUnzipped(5));
    EXPECT_EQ(count(QStringLiteral("eelocal")), 0);

    ASSERT_TRUE(manager().saveDocumentInfoWithDocID(
        5, QStringLiteral("OEBPS/"), QStringLiteral("新标题"), QStringLiteral("作者"),
        QStringLiteral("images/cover.jpg"), QStringLiteral("[\"style.css\"]"),
        QStringLiteral("md5")));
    EXPECT_TRUE(manager().isDocumentUnzipped(5));
    EXPECT_EQ(manager().ebookEntityCoverImgPath(-5), QStringLiteral("images/cover.jpg"));
    EXPECT_EQ(manager().ebookEntityCSSLocalPath(-5), QStringLiteral("[\"style.css\"]"));
    // Both accounts see the new title, since the rename is not limited to one pin.
    EXPECT_EQ(count(QStringLiteral("bookshelf"), QStringLiteral("display_name='新标题'")), 2);
    EXPECT_EQ(count(QStringLiteral("bookshelf"), QStringLiteral("item_type<>1 AND display_name "
                                                                "IN ('store','folder')")),
              2);
    const auto documents = manager().allDocumentsOrderByAddDt();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0]->bookName(), QStringLiteral("新标题"));
    EXPECT_EQ(documents[0]->opfMD5(), QStringLiteral("md5"));
}

TEST(RXDBManagerDocumentRows, MarkingEntitiesUnpacked) {
    // The negative id stands for document 8, and its row is created because there is none.
    manager().markBookModelUnzipped(-8);
    EXPECT_TRUE(manager().isDocumentUnzipped(8));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE eelocal SET is_unzipped=0")));
    // With a row present the mark is updated in place, so the count stays at one.
    manager().markBookModelUnzipped(-8);
    EXPECT_TRUE(manager().isDocumentUnzipped(8));
    EXPECT_EQ(count(QStringLiteral("eelocal")), 1);

    manager().markBookModelUnzipped(30);
    EXPECT_EQ(number(QStringLiteral("SELECT is_unzipped FROM eelocal WHERE book_id=30")), 1);
    ASSERT_TRUE(exec(QStringLiteral("UPDATE eelocal SET is_unzipped=0 WHERE book_id=30")));
    manager().markBookModelUnzipped(30);
    EXPECT_EQ(number(QStringLiteral("SELECT is_unzipped FROM eelocal WHERE book_id=30")), 0)
        << "an existing book row stays as it is";
    // Id 0 names neither a book nor a document and is ignored; the two rows are those of document
    // 8 and book 30.
    manager().markBookModelUnzipped(0);
    EXPECT_EQ(count(QStringLiteral("eelocal")), 2);
}

TEST(RXDBManagerDocumentRows, AccountDocumentsWithBindingAndProgress) {
    // The clock moves on before each scan, so the two files get different add dates and their
    // order is determined.
    testsupport::testClock().advance(1000);
    writeFile(documentsPath(QStringLiteral("old.pdf")));
    // Another account does the scanning, so kPin starts without bindings to either file.
    manager().findAllReadDocuments(QStringLiteral("scanner"));
    testsupport::testClock().advance(1000);
    writeFile(documentsPath(QStringLiteral("new.epub")));
    manager().findAllReadDocuments(QStringLiteral("scanner"));
    const qint64 newer = registered(QStringLiteral("new.epub"));

    // Listing also supplies the missing rows of the account, which is why two bindings for kPin
    // exist afterwards. The latest added document comes first.
    const auto books = manager().allLocalDocumentsWithUserPin(kPin);
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0]->doc()->filePath(), QStringLiteral("new.epub"));
    EXPECT_EQ(books[1]->bookFormat(), BookModel::FormatPDF);
    EXPECT_TRUE(books[1]->hasUnZipped());
    EXPECT_FALSE(books[0]->hasUnZipped());
    ASSERT_TRUE(books[0]->progress());
    EXPECT_EQ(count(QStringLiteral("docbind"), QStringLiteral("user_pin=?"), {kPin}), 2);

    const auto one = manager().docEbookAtShelfWithDocID(newer, kPin);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->doc()->documentID(), newer);
    // Unlike the listing above, this lookup answers nothing for an account without a binding.
    EXPECT_FALSE(manager().docEbookAtShelfWithDocID(newer, QStringLiteral("stranger")));
}

TEST(RXDBManagerDocumentRows, DeletionRemovesTheFileTheUnpackFolderAndEveryRow) {
    writeFile(documentsPath(QStringLiteral("sub/a.epub")));
    manager().findAllReadDocuments(kPin);
    const qint64 id = registered(QStringLiteral("sub/a.epub"));
    // The unpack folder is named after the document id, not after the file.
    const QString unpacked =
        QDir(manager().documentUnzipDestPath()).filePath(RXDBManager::docUnzippedDirName(id));
    // With a file two levels down, the folder can be removed only by deleting its contents as
    // well.
    writeFile(unpacked + QStringLiteral("/OEBPS/content.opf"));
    const QVariantList key{id};
    // ?1 appears twice, so a single argument fills both columns, as -id and as id.
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO chapterinfo (book_id, document_id) VALUES (-?1, ?1)"), key));
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO pagesinfo (book_id, document_id) VALUES (-?1, ?1)"), key));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebooknote (document_id) VALUES (?)"), key));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO notesync (doc_id) VALUES (?)"), key));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO bookmark (docid) VALUES (?)"), key));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO bookmarksync (docid) VALUES (?)"), key));
    // The second item is a store book that has the same number as the document; deletion has to
    // tell them apart by item_type.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO bookshelf (item_type, item_id) VALUES (1, ?), "
                                    "(0, ?)"),
                     {id, id}));
    // Neither row belongs to the deleted document. The one for 99 is removed and confirmed by the
    // server, so it can be cleared away; the one for 98 must stay until the server has been told.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO docbind (doc_id, deleted, sync_del) VALUES "
                                    "(99, 1, 1), (98, 1, 0)")));

    manager().deleteDocumentWithDocumentID(id);
    EXPECT_FALSE(QFileInfo::exists(documentsPath(QStringLiteral("sub/a.epub"))));
    EXPECT_FALSE(QFileInfo::exists(unpacked));
    for (const QString& table :
         {QStringLiteral("document"), QStringLiteral("eelocal"), QStringLiteral("chapterinfo"),
          QStringLiteral("pagesinfo"), QStringLiteral("ebooknote"), QStringLiteral("notesync"),
          QStringLiteral("ebookprogress"), QStringLiteral("bookmark"),
          QStringLiteral("bookmarksync")}) {
        // The tables hold nothing but rows of this document, so a count of 0 means that its rows
        // are gone.
        EXPECT_EQ(count(table), 0) << table.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("docbind")), 1) << "only the row not synced stays";
    EXPECT_EQ(count(QStringLiteral("bookshelf")), 1) << "the store book's item stays";
}

TEST(RXDBManagerDocumentRows, DeletionNeverRemovesFilesOutsideDocuments) {
    const QString outside = platform::Paths::home() + QStringLiteral("/precious.epub");
    writeFile(outside);
    writeFile(documentsPath(QStringLiteral("keep.epub")));
    // The first path climbs out of the documents folder. The empty path and "." mean the folder
    // itself, and deleting that would take keep.epub with it.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO document (id, file_path) VALUES (5, "
                                    "'../precious.epub'), (6, ''), (7, '.')")));
    manager().deleteDocumentWithDocumentID(5);
    manager().deleteDocumentWithDocumentID(6);
    manager().deleteDocumentWithDocumentID(7);
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(documentsPath(QStringLiteral("keep.epub"))));
    // The rows are removed all the same; a path that must not be touched on disk does not keep its
    // document in the table.
    EXPECT_EQ(count(QStringLiteral("document")), 0);
}

} // namespace rxdbmanagerdocumentrowstest
