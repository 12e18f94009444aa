// Store books held by the accounts on the device (table ebook), their unpacked state (table
// eelocal, store-book rows) and the removal of a book with its data and files.

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/EBookReadProgress.h"
#include "src/data/KQDatabase.h"
#include "src/data/QVFileManager.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"

#include <QtCore/QDir>

namespace {

// A book row is identified by book id and pin together, so one store book can have a row for each
// account.
const QString kCountBook =
    QStringLiteral("SELECT COUNT(*) FROM ebook WHERE book_id=? AND user_pin=?");
// Fourteen columns: five given by saveBook, then the nine of bookColumns. The order here, in
// bookColumns and in the update below must change together, since the values are bound by
// position.
const QString kInsertBook = QStringLiteral(
    "INSERT INTO ebook (book_id,order_id,user_pin,title,author,cover_url,large_cover_url,"
    "book_format,book_source,gift_message,sentor,size,book_url,readcard_no) "
    "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
const QString kUpdateBook =
    QStringLiteral("UPDATE ebook SET title=?,author=?,cover_url=?,large_cover_url=?,book_format=?,"
                   "book_source=?,gift_message=?,sentor=?,size=?,book_url=?,readcard_no=? "
                   "WHERE book_id=? AND user_pin=?");
const QString kUpdateBookURL =
    QStringLiteral("UPDATE ebook SET book_url=? WHERE book_id=? AND user_pin=?");
const QString kUpdateBookSource =
    QStringLiteral("UPDATE ebook SET book_source=? WHERE book_id=? AND user_pin=?");
const QString kSelectBook = QStringLiteral("SELECT * FROM ebook WHERE book_id=? AND user_pin=?");
const QString kSelectBookURL =
    QStringLiteral("SELECT book_url FROM ebook WHERE book_id=? AND user_pin=?");
const QString kSelectBooksOfEveryone = QStringLiteral("SELECT * FROM ebook WHERE book_id=?");
// The page of books most recently read, the most recent first.
const QString kSelectRecentBooks = QStringLiteral(
    "SELECT * FROM ebook WHERE user_pin=? AND book_id IN (SELECT book_id FROM ebookprogress "
    "WHERE user_pin=? AND book_id>0 AND update_time>0 ORDER BY update_time DESC LIMIT ? "
    "OFFSET ?) ORDER BY (SELECT MAX(update_time) FROM ebookprogress AS read WHERE "
    "read.book_id=ebook.book_id AND read.user_pin=?) DESC");
const QString kCountUnpackedState = QStringLiteral("SELECT COUNT(*) FROM eelocal WHERE book_id=?");
// Leaves is_unzipped out, so the row of an EPUB does not claim to be unpacked until
// updateEElocalWithBookId sets it.
const QString kInsertEpubState = QStringLiteral("INSERT INTO eelocal (book_id) values(?)");
const QString kInsertUnpackedState =
    QStringLiteral("INSERT INTO eelocal (book_id,is_unzipped) values(?,?)");
const QString kBookUnpacked = QStringLiteral("SELECT is_unzipped FROM eelocal WHERE book_id=?");
const QString kDocumentUnpacked =
    QStringLiteral("SELECT is_unzipped FROM eelocal WHERE document_id=?");
const QString kSyncOpenError =
    QStringLiteral("update ebook set open_error_code=? where book_id=? AND user_pin=?");
const QString kMarkOthersReplaced =
    QStringLiteral("update ebook set open_error_code=? where book_id=? AND user_pin!=?");
const QString kFullVersionBooks = QStringLiteral(
    "SELECT book_id FROM ebook WHERE user_pin=? AND need_update!=1 AND book_source!=?");
// The %1 takes a row of question marks, not the ids themselves, which are bound as arguments.
const QString kNeedUpdate = QStringLiteral("UPDATE ebook set need_update=1 where book_id in (%1)");
const QString kUpdated = QStringLiteral("UPDATE ebook set need_update=0 where book_id=?");

// What removing a book deletes, in this order: the first three with the id and the pin, the
// others with the id alone.
const QString kArchiveWithPin[] = {
    QStringLiteral("DELETE FROM notesync WHERE book_id=? AND target_user<>?"),
    QStringLiteral("DELETE FROM ebooknote WHERE book_id=? AND author_pin<>?"),
    QStringLiteral("DELETE FROM bookmarksync WHERE book_id=? AND user_pin=?"),
};
// None of these looks at the pin: the progress, the shelf entry, the unpacked state and the book
// rows go for every account on the device.
const QString kArchiveById[] = {
    QStringLiteral("DELETE FROM ebookprogress WHERE book_id=?"),
    QStringLiteral("DELETE FROM bookshelf WHERE item_id=? AND item_type=0"),
    QStringLiteral("DELETE FROM eelocal WHERE book_id = ?"),
    QStringLiteral("DELETE FROM chapterinfo WHERE book_id = ?"),
    QStringLiteral("DELETE FROM pagesinfo WHERE book_id = ?"),
    QStringLiteral("DELETE FROM bookmark WHERE book_id = ?"),
    QStringLiteral("DELETE FROM ebook WHERE book_id = ?"),
};
// Only the state derived from the unpacked files; the book row, the shelf entry, the progress and
// the bookmarks stay.
const QString kDeleteUnpackedState[] = {
    QStringLiteral("DELETE FROM eelocal WHERE book_id = ?"),
    QStringLiteral("DELETE FROM chapterinfo WHERE book_id = ?"),
    QStringLiteral("DELETE FROM pagesinfo WHERE book_id = ?"),
};

constexpr char kKeyBookSource[] = "bookSource";
constexpr char kKeyBookID[] = "bookID";
constexpr char kKeyUserPin[] = "userPin";

constexpr qint64 kRecentPageSize = 20;
// The most ids one statement binds; longer lists go in several statements.
constexpr qsizetype kIdsPerStatement = 500;

void postBookSourceUpdate(qint32 source, qint64 bookID, const QString& userPin) {
    QVariantMap info{{QString::fromLatin1(kKeyBookSource), QVariant(uint(source))},
                     {QString::fromLatin1(kKeyBookID), QVariant(bookID)}};
    // Tests for null, not for empty: the pin is missing from the message only if the caller gave
    // none at all.
    if (!userPin.isNull()) {
        info.insert(QString::fromLatin1(kKeyUserPin), userPin);
    }
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(RXDBManager::kUpdateBookSourceSuccessNotification),
        platform::NotificationObject::fromValue(info));
}

// The columns both the insert and the update write, after title and author.
QVariantList bookColumns(const BookModel& book) {
    // Nine values in the order of the columns from cover_url to readcard_no. A value moved here
    // without the statements would land silently in another column.
    return {book.coverURL(),   book.largeCoverURL(), book.bookFormat(),
            book.bookSource(), book.giftMessage(),   book.sentor(),
            book.size(),       book.bookURL(),       book.readCardNo()};
}

} // namespace

void RXDBManager::saveBook(const std::shared_ptr<BookModel>& book, bool updateIfExisted) {
    if (!book) {
        return;
    }
    // The pin is written into the caller's book, so afterwards the model names the account whose
    // row it matches.
    if (book->userPin().isEmpty()) {
        book->setUserPin(UserPinProvider::current());
    }
    const qint64 bookID = book->bookID();
    const QString pin = book->userPin();
    bool updated = false;
    // Counting and writing happen in one turn on the database, so no other work can add the same
    // book between the two.
    inDatabase([&](KQDatabase& db) {
        if (db.longForQuery(kCountBook, {bookID, pin}) == 0) {
            db.executeUpdate(kInsertBook, QVariantList{bookID, book->orderID(), pin, book->title(),
                                                       book->author()} +
                                              bookColumns(*book));
        } else if (updateIfExisted) {
            db.executeUpdate(kUpdateBook, QVariantList{book->title(), book->author()} +
                                              bookColumns(*book) + QVariantList{bookID, pin});
            updated = true;
        }
    });
    // Posted after the database turn has ended, so an observer that queries the database does not
    // do so from inside it. A newly inserted book posts nothing.
    if (updated) {
        postBookSourceUpdate(book->bookSource(), bookID, pin);
    }
}

void RXDBManager::updateBookURL(const QString& url, qint64 bookID, const QString& userPin) {
    inDatabase([&](KQDatabase& db) { db.executeUpdate(kUpdateBookURL, {url, bookID, userPin}); });
}

void RXDBManager::updateBookSource(qint32 source, qint64 bookID, const QString& userPin) {
    inDatabase([&](KQDatabase& db) {
        if (db.longForQuery(kCountBook, {bookID, userPin}) > 0) {
            db.executeUpdate(kUpdateBookSource, {source, bookID, userPin});
        }
    });
    // Unlike in saveBook, the message goes out even when the account has no row for the book.
    postBookSourceUpdate(source, bookID, userPin);
}

std::shared_ptr<BookModel> RXDBManager::bookModelWithBookID(qint64 bookID, const QString& userPin) {
    std::shared_ptr<BookModel> book;
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(kSelectBook, {bookID, userPin});
        // Parsed inside the turn, because the rows are read from the open result set and not from
        // a copy.
        const BookModels books = parseBookModel(rows);
        if (!books.empty()) {
            book = books.back();
        }
    });
    return book;
}

QString RXDBManager::contentURLWithBookID(qint64 bookID, const QString& userPin) {
    QString url;
    inDatabase([&](KQDatabase& db) { url = db.stringForQuery(kSelectBookURL, {bookID, userPin}); });
    return url;
}

RXDBManager::BookModels RXDBManager::bookModelsWithBookID(qint64 bookID) {
    return parsedRows(kSelectBooksOfEveryone, {bookID}, parseBookModel);
}

// Adds to the plain book what the shelf shows: whether it is unpacked and how far it was read.
// Gives null when the account has no row for the book.
std::shared_ptr<BookModel> RXDBManager::bookModelAtShelfWithBookID(qint64 bookID,
                                                                   const QString& userPin) {
    std::shared_ptr<BookModel> book;
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(kSelectBook, {bookID, userPin});
        const BookModels books = parseBookModel(rows);
        if (books.empty()) {
            return;
        }
        book = books.back();
        book->setHasUnZipped(db.boolForQuery(kBookUnpacked, {book->bookID()}));
        // The position comes in the same turn on the queue: one wait instead of two.
        book->setProgress(storedProgress(db, bookID, userPin));
    });
    return book;
}

RXDBManager::BookModels RXDBManager::recentEBooksWithUserPin(const QString& userPin, qint64 page) {
    BookModels books;
    // Pages count from 1: page 1 starts at offset 0 and page 3 at 40. Zero and negative pages are
    // read as the first.
    const qint64 offset = kRecentPageSize * std::max<qint64>(page - 1, 0);
    inDatabase([&](KQDatabase& db) {
        // The pin is bound three times: for the books, for the page of progress rows and for the
        // final sorting.
        KQResultSet rows = db.executeQuery(kSelectRecentBooks,
                                           {userPin, userPin, kRecentPageSize, offset, userPin});
        books = parseBookModel(rows);
    });
    return books;
}

bool RXDBManager::addToEELocalWithBookModel(const BookModel& book) {
    const qint64 bookID = book.bookID();
    if (bookID <= 0) {
        return false;
    }
    const bool isEpub = book.bookFormat() == BookModel::FormatEPUB;
    bool added = false;
    inDatabase([&](KQDatabase& db) {
        // An existing row keeps its state, and the method returns false. So false can mean an
        // invalid id, a row already there or a failed insert.
        if (db.longForQuery(kCountUnpackedState, {bookID}) > 0) {
            return;
        }
        // Only an EPUB needs unpacking; other files are ready as they are.
        added = isEpub ? db.executeUpdate(kInsertEpubState, {bookID})
                       : db.executeUpdate(kInsertUnpackedState, {bookID, 1});
    });
    return added;
}

bool RXDBManager::isUnzipedWithBookModel(const BookModel& book) {
    bool unpacked = false;
    // A document with an id of its own takes precedence over the book id, as its state is stored
    // under document_id.
    if (book.doc() && book.doc()->documentID() > 0) {
        const qint64 documentID = book.doc()->documentID();
        inDatabase(
            [&](KQDatabase& db) { unpacked = db.boolForQuery(kDocumentUnpacked, {documentID}); });
    } else if (book.bookID() > 0) {
        unpacked = isUnzippedWithBookID(book.bookID());
    }
    return unpacked;
}

bool RXDBManager::isUnzippedWithBookID(qint64 bookID) {
    bool unpacked = false;
    // Ids of zero and below are not looked up and count as not unpacked.
    if (bookID <= 0) {
        return unpacked;
    }
    inDatabase([&](KQDatabase& db) { unpacked = db.boolForQuery(kBookUnpacked, {bookID}); });
    return unpacked;
}

bool RXDBManager::updateEElocalWithBookId(qint64 bookID, const QString& basePath,
                                          const QString& coverImgPath, const QString& cssPath,
                                          bool unzipped) {
    if (bookID <= 0 || basePath.isEmpty()) {
        return false;
    }
    const int state = unzipped ? 1 : 0;
    // The statement and its arguments grow side by side and must keep the same order. With a cover
    // but no style sheet the columns are is_unzipped, epub_base_path and cover_img_path, and the
    // arguments are state, base path, cover path and book id.
    QString update = QStringLiteral("UPDATE eelocal SET is_unzipped=?, epub_base_path=?");
    QVariantList arguments{state, basePath};
    // A null path leaves the stored one in place, while an empty but non-null one overwrites it.
    // The style sheet below follows the same rule.
    if (!coverImgPath.isNull()) {
        update += QStringLiteral(", cover_img_path=?");
        arguments.append(coverImgPath);
    }
    if (!cssPath.isNull()) {
        update += QStringLiteral(", css_path=?");
        arguments.append(cssPath);
    }
    update += QStringLiteral(" WHERE book_id=?");
    arguments.append(bookID);
    bool updated = false;
    inDatabase([&](KQDatabase& db) {
        // An UPDATE does not create rows, so a missing one is inserted first and then filled in by
        // the update.
        if (db.longForQuery(kCountUnpackedState, {bookID}) == 0) {
            db.executeUpdate(kInsertUnpackedState, {bookID, state});
        }
        updated = db.executeUpdate(update, arguments);
    });
    return updated;
}

void RXDBManager::markOtherVersionBooksAsOpenError(const BookModel& book) {
    const QString pin = UserPinProvider::current();
    inDatabase([&](KQDatabase& db) {
        // Marks the rows of the other accounts and leaves the current one's row as it is.
        db.executeUpdate(kMarkOthersReplaced,
                         {qint32(BookModel::OpenErrorReplaced), book.bookID(), pin});
    });
}

void RXDBManager::deleteEElocalWithBookId(qint64 bookID) {
    if (bookID <= 0) {
        return;
    }
    inDatabase([&](KQDatabase& db) {
        for (const QString& statement : kDeleteUnpackedState) {
            db.executeUpdate(statement, {bookID});
        }
    });
}

void RXDBManager::clearPreviousBookDownloadInfos(qint64 bookID) {
    const QString pin = UserPinProvider::current();
    inDatabase([&](KQDatabase& db) {
        // Only the content address of the current account's row is emptied; the unpacked state is
        // cleared by deleteEElocalWithBookId.
        db.executeUpdate(kUpdateBookURL, {QStringLiteral(""), bookID, pin});
    });
}

bool RXDBManager::archiveEbook(qint64 bookID, const QString& userPin) {
    bool archived = false;
    inDatabase([&](KQDatabase& db) {
        // Without a transaction nothing is deleted, and the caller gets false.
        if (!db.beginTransaction()) {
            return;
        }
        bool ok = true;
        for (const QString& statement : kArchiveWithPin) {
            // Once a statement has failed, the short circuit skips the ones after it, and the
            // rollback below undoes those already done.
            ok = ok && db.executeUpdate(statement, {bookID, userPin});
        }
        for (const QString& statement : kArchiveById) {
            ok = ok && db.executeUpdate(statement, {bookID});
        }
        // All or nothing: a half-removed book would keep rows that point at nothing.
        if (ok) {
            // Success is the commit's own result, so a failed commit is also reported as false.
            archived = db.commit();
        } else {
            db.rollback();
        }
    });
    return archived;
}

bool RXDBManager::deleteLocalBook(const BookModel& book, const QString&) {
    // Only a positive id names a folder of its own under the books folder, so other books have
    // nothing removed. The database rows are not touched here; archiveEbook deletes those.
    if (book.bookID() > 0) {
        const QString folder = platform::Paths::applicationSupportRoot() + u'/' +
                               QString::fromLatin1(QVFileManager::kBooksFolder) + u'/' +
                               book.stringBookID();
        QDir(folder).removeRecursively();
    }
    return true;
}

// Lists the current account's books that are neither trial versions nor already marked as needing
// an update.
QStringList RXDBManager::localFullVersionBookIDs() {
    QStringList ids;
    const QString pin = UserPinProvider::current();
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows =
            db.executeQuery(kFullVersionBooks, {pin, qint32(BookModel::SourceTrial)});
        while (rows.next()) {
            if (!rows.columnIndexIsNull(0)) {
                ids.append(QString::number(rows.longLongIntForColumnIndex(0)));
            }
        }
    });
    return ids;
}

void RXDBManager::setBookFilesNeedUpdate(const std::vector<qint64>& bookIDs) {
    if (bookIDs.empty()) {
        return;
    }
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        // For 1200 ids the ranges are 0 to 499, 500 to 999 and 1000 to 1199; the minimum keeps the
        // last one within the list. One transaction around them spares a separate commit for each
        // statement.
        for (std::size_t start = 0; start < bookIDs.size(); start += kIdsPerStatement) {
            const std::size_t end = std::min(bookIDs.size(), start + std::size_t(kIdsPerStatement));
            QVariantList ids;
            for (std::size_t i = start; i < end; ++i) {
                ids.append(bookIDs[i]);
            }
            // One question mark for each id, so three ids give ?,?,? and the marks match the bound
            // arguments in number.
            QStringList marks(ids.size(), QStringLiteral("?"));
            db.executeUpdate(kNeedUpdate.arg(marks.join(u',')), ids);
        }
        db.commit();
    });
}

void RXDBManager::setBookFileUpdated(qint64 bookID) {
    // Goes by the book id alone, so the mark is taken off the rows of all accounts, just as
    // setBookFilesNeedUpdate sets it on all of them.
    inDatabase([&](KQDatabase& db) { db.executeUpdate(kUpdated, {bookID}); });
}

void RXDBManager::syncOpenBookErrorCode(const BookModel& book) {
    const QString pin = UserPinProvider::current();
    inDatabase([&](KQDatabase& db) {
        // Stores the error code held by the model in the current account's row only.
        db.executeUpdate(kSyncOpenError, {qint32(book.openErrorCode()), book.bookID(), pin});
    });
}

// Needs complete ebook rows, as the SELECT * statements give them, and has to run inside the
// database turn that made the result set. It uses the rows up, so a set can be parsed once.
RXDBManager::BookModels RXDBManager::parseBookModel(KQResultSet& rows) {
    BookModels books;
    while (rows.next()) {
        auto book = std::make_shared<BookModel>();
        book->setBookID(rows.longLongIntForColumn("book_id"));
        book->setTitle(rows.stringForColumn("title"));
        book->setAuthor(rows.stringForColumn("author"));
        book->setCoverURL(rows.stringForColumn("cover_url"));
        book->setLargeCoverURL(rows.stringForColumn("large_cover_url"));
        book->setBookFormat(rows.intForColumn("book_format"));
        book->setBookSource(rows.intForColumn("book_source"));
        // After the source, which forgets the content address.
        book->setBookURL(rows.stringForColumn("book_url"));
        book->setOrderID(rows.stringForColumn("order_id"));
        book->setReadCardNo(rows.stringForColumn("readcard_no"));
        book->setUserPin(rows.stringForColumn("user_pin"));
        book->setSize(rows.doubleForColumn("size"));
        book->setNeedUpdate(rows.boolForColumn("need_update"));
        // Narrowed to eight bits, so a code has to lie between -128 and 127 to come back
        // unchanged.
        book->setOpenErrorCode(qint8(rows.intForColumn("open_error_code")));
        book->setIsEBook(true);
        books.push_back(std::move(book));
    }
    // Closed here so that the caller can go on with further queries in the same turn, as
    // bookModelAtShelfWithBookID does.
    rows.close();
    return books;
}
