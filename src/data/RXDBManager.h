#pragma once
// The one database manager of the library: owns the SQLite file "zozuru.sqlite" in
// PrivateDocuments, brings its schema in line with the package database of the same name at
// every start, and runs every table operation as one block on its serial database queue.
//
// Every operation waits for its block and returns when it has run; none may be called from
// inside another's block (the queue stops the process instead of hanging). When the package
// database could not be copied at the first start there is no queue: reads give empty
// results and writes do nothing. Operations that take a book entity id take the store book id
// (above 0) or minus a document's local id; 0 names nothing.

#include <QtCore/QDateTime>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

class BookModel;
class Document;
class EBookReadProgress;
struct IAPModel;
class KQDatabase;
class KQDatabaseQueue;
class KQResultSet;
struct ReadCardModel;
class ReaderFont;
struct ReadStatistics;
struct SearchHistoryModel;

class RXDBManager {
public:
    using BookModels = std::vector<std::shared_ptr<BookModel>>;
    using ReaderFonts = std::vector<std::shared_ptr<ReaderFont>>;
    using ReadCardModels = std::vector<std::shared_ptr<ReadCardModel>>;
    using IAPModels = std::vector<std::shared_ptr<IAPModel>>;
    using ReadStatisticsList = std::vector<std::shared_ptr<ReadStatistics>>;
    using SearchHistoryModels = std::vector<std::shared_ptr<SearchHistoryModel>>;
    using ResultBlock = std::function<void(KQResultSet& rows)>;

    static constexpr char kDatabaseFileName[] = "zozuru.sqlite";
    // Posted on the default centre with a dictionary object ("bookSource", "bookID",
    // "userPin") after a store book's source was written.
    static constexpr char kUpdateBookSourceSuccessNotification[] =
        "REVevavUpdateBookSourceSuccess_";

    // The instance over the app's own files, created on first use (later first callers wait).
    static RXDBManager& sharedInstance();
    // An instance over other files (tests, benchmarks): the local database at `localPath`,
    // copied from the package database at `bundlePath` when it is missing.
    RXDBManager(const QString& localPath, const QString& bundlePath);
    ~RXDBManager();
    RXDBManager(const RXDBManager&) = delete;
    RXDBManager& operator=(const RXDBManager&) = delete;

    // ---- Database file, queue and schema synchronisation ----

    // The queue every block runs on; null when the first copy failed.
    std::shared_ptr<KQDatabaseQueue> dbQueue() const { return dbQueue_; }
    // Brings one table of the local database in line with the package: creates a missing
    // table, rebuilds one whose CREATE text differs (keeping the rows of the columns both
    // have, and keeping the old table whole when any step fails), and brings the package's
    // indexes of the table along. A table the package lacks is left as it is. True when the
    // table is as the package defines it.
    static bool syncTable(const QString& table, KQDatabase& bundleDB, KQDatabase& localDB);
    // The tables in the order of synchronisation.
    static QStringList syncedTables();

    bool allowAutoOpenBook() const { return allowAutoOpenBook_; }
    void setAllowAutoOpenBook(bool allow) { allowAutoOpenBook_ = allow; }
    bool isIteratingDocuments() const { return isIteratingDocuments_; }
    void setIsIteratingDocuments(bool iterating) { isIteratingDocuments_ = iterating; }
    bool shouldNotifyDraft() const { return shouldNotifyDraft_; }
    void setShouldNotifyDraft(bool notify) { shouldNotifyDraft_ = notify; }

    // ---- Local storage paths and backup exclusion ----

    // PrivateDocuments/name (name may hold several parts); creates PrivateDocuments when
    // missing. "" for a name that would leave the folder.
    static QString getPrivateDocumentFilePath(const QString& name);
    // Caches/name; creates nothing. "" for a name that would leave the folder.
    static QString getCacheFilePath(const QString& name);
    // Backups of the device do not exist here: answers true and changes nothing.
    static bool addSkipBackupAttributeToItemAtURL(const QUrl& url);
    // The path of the local database file.
    QString dbFilePath() const { return localPath_; }
    // Deletes the entity's chapter list and paginations.
    void deleteAllChaptersInfoWithEbookEntityID(qint64 entityID);

    // ---- Document row readers ----

    // One document per row of document rows; walks the cursor to its end and closes it.
    static std::vector<std::shared_ptr<Document>> parseDocument(KQResultSet& rows);
    // One document book model per row of the joined shelf query, with the user's binding,
    // position and unpacked state; closes the cursor.
    static BookModels parseDocEbooks(KQResultSet& rows, const QString& userPin);
    // The live document with the user's binding; null when none.
    std::shared_ptr<Document> documentWithDocID(qint64 documentID, const QString& userPin);

    // ---- Reading position (category Read) ----

    // Stores the position of the user (for a document every copy with the same digest) and
    // stamps the shelf entry's access time, in one transaction.
    bool saveReadProgressToDatabase(const EBookReadProgress& progress);
    // The stored position, or null.
    std::shared_ptr<EBookReadProgress> progressInfoWithEbookID(qint64 entityID,
                                                               const QString& userPin);
    static std::vector<std::shared_ptr<EBookReadProgress>>
    parseReadProgressEntity(KQResultSet& rows);
    // The current user's stored fraction read; 0 when none.
    double totalPercentInBook(qint64 entityID);
    // The stored note-sharing choice: 0 never chosen, 1 private, 2 shared.
    qint64 readPrivateSettingWithEbookID(qint64 entityID, const QString& userPin);
    // Stores 1 (private) or 2 (shared) on an existing row.
    bool saveReadPrivateOption(bool isPrivate, qint64 entityID, const QString& userPin);

    // ---- Book rows (category Book) ----

    // Inserts the user's row of the book, or with `updateIfExisted` rewrites it and posts
    // the source notification. An empty pin becomes the current user's (on the entity too).
    void saveBook(const std::shared_ptr<BookModel>& book, bool updateIfExisted);
    void updateBookURL(const QString& url, qint64 bookID, const QString& userPin);
    // Sets the source of an existing row; posts the source notification in any case.
    void updateBookSource(qint32 source, qint64 bookID, const QString& userPin);
    std::shared_ptr<BookModel> bookModelWithBookID(qint64 bookID, const QString& userPin);
    QString contentURLWithBookID(qint64 bookID, const QString& userPin);
    // The book's rows of every account.
    BookModels bookModelsWithBookID(qint64 bookID);
    // The user's book with its unpacked state and reading position; null when none.
    std::shared_ptr<BookModel> bookModelAtShelfWithBookID(qint64 bookID, const QString& userPin);
    // The page-th group (from 1) of 20 books most recently read by the user.
    BookModels recentEBooksWithUserPin(const QString& userPin, qint64 page);
    // Adds the store book's unpacked-state row (unpacked from the start unless an EPUB);
    // true when a row was added.
    bool addToEELocalWithBookModel(const BookModel& book);
    bool isUnzipedWithBookModel(const BookModel& book);
    bool isUnzippedWithBookID(qint64 bookID);
    // Records where the unpacked book lies; an absent cover or style-sheet path leaves its
    // column as it was.
    bool updateEElocalWithBookId(qint64 bookID, const QString& basePath,
                                 const QString& coverImgPath, const QString& cssPath);
    // Marks every other account's row of the book as replaced (open error 4).
    void markOtherVersionBooksAsOpenError(const BookModel& book);
    // Drops the book's unpacked state, chapter list and paginations.
    void deleteEElocalWithBookId(qint64 bookID);
    void clearPreviousBookDownloadInfos(qint64 bookID);
    // Removes the book's rows of every account, all in one transaction; the given user's own
    // notes stay. True when the transaction committed.
    bool archiveEbook(qint64 bookID, const QString& userPin);
    // Removes the book's folder with everything in it.
    bool deleteLocalBook(const BookModel& book, const QString& userPin);
    // The current user's complete, not outdated books, as decimal ids.
    QStringList localFullVersionBookIDs();
    void setBookFilesNeedUpdate(const std::vector<qint64>& bookIDs);
    void setBookFileUpdated(qint64 bookID);
    // Writes the entity's open-error code into the current user's row.
    void syncOpenBookErrorCode(const BookModel& book);
    static BookModels parseBookModel(KQResultSet& rows);

    // ---- Document rows used by the imported document ----

    bool saveDocumentMD5WithDocID(qint64 documentID, const QString& md5);
    // Stores title, author and cover path, and renames the document's shelf entries.
    bool saveUpdatedDocumentInfo(const Document& document);
    // PrivateDocuments/local, created when missing.
    QString documentUnzipDestPath();
    static QString docUnzippedDirName(qint64 documentID);
    // The document's local cover as a file URL inside its unpack folder; empty when none.
    QUrl coverURLForDocument(const Document& document);

    // ---- Note rows used by the book entity ----

    // The author's notes of the entity that are not deleted; a null author means the current
    // user.
    qint64 allLocalNotesCountWithEbookID(qint64 entityID, const QString& authorUID);

    // ---- Reading periods (category Read) ----

    // Stores the period as a new pending row; true when the insert committed.
    bool saveReadStatis(const ReadStatistics& period);
    // The user's total reading time of the entity in whole seconds; 0 when none.
    qint64 timeIntervalWithEbookID(qint64 entityID, const QString& userPin);
    // The user's pending periods: store books' first, then documents' that the user bound to
    // a server id, each group oldest end first.
    ReadStatisticsList allNotSyncedStatistic(const QString& userPin);
    // Marks the user's pending periods that ended at or before `date` as uploaded.
    bool markAllStatisticAsSync(const QDateTime& date, const QString& userPin);

    // ---- Unpacked-state lookups of the chapter cache (category Read) ----

    // The unpacked entity's cover image path; a null text when none is stored.
    QString ebookEntityCoverImgPath(qint64 entityID);
    // The unpacked entity's style sheet list as stored (JSON text); null when none.
    QString ebookEntityCSSLocalPath(qint64 entityID);
    // The stored PDF crop rectangle; the zero rectangle when none or unreadable.
    QRectF pdfCropRect(qint64 entityID);
    // Stores the rectangle in its text form on the entity's existing unpacked-state row.
    bool savePDFCropRect(const QRectF& rect, qint64 entityID);

    // ---- Current-reading record (category Read): memory and user defaults only ----

    // The book open when the app last left the foreground: one entry, "docID" or "ebookID";
    // empty when none.
    QVariantMap currentReadingDict() const;
    // Records the book (its document when it has one) and flushes the user defaults.
    void saveCurrentReading(const BookModel& book);
    void deleteCurrentReading();

    // ---- Search history (category SearchHistory) ----

    // Adds the user's keyword, or gives an existing one the model's date; false for null.
    bool addSearchHistoryModel(const std::shared_ptr<SearchHistoryModel>& model);
    bool deleteSearchHistoryModelWithUserPin(const QString& userPin, const QString& key);
    bool deleteAllSearchHistoryModelWithUserPin(const QString& userPin);
    // The user's keywords, newest first.
    SearchHistoryModels selectAllSearchHistoryModelsWithUserPin(const QString& userPin);
    static SearchHistoryModels parseSearchHistory(KQResultSet& rows);

    // ---- Gift messages (category GiftMessage) ----

    // Reads a gift's message ("message", "from_user_name") with the book id and the
    // receiving pin bound, through `query`.
    static constexpr char kGiftMessageQuery[] =
        "SELECT * FROM book_gift_message WHERE book_id=? AND to_user_pin=?";

    // Stores the message without looking for an earlier one; failures go unreported.
    void saveGiftMessage(const QString& message, qint64 bookID, const QString& from,
                         const QString& to);
    bool hasGiftMessage(qint64 bookID, const QString& toUser);
    // Runs the query with its bound arguments on the shared manager's queue and hands the
    // rows (an empty cursor when it failed) to the block, on the queue, before closing them.
    // The block must finish reading there and start no database operation.
    static void query(const QString& sql, const ResultBlock& resultBlock,
                      const QVariantList& arguments = {});

    // ---- Reader fonts (category Fonts), shared by all accounts ----

    // Writes the seeded fonts 1 to 3 anew (one transaction) while at most two rows have a
    // positive id, and adds font -1 when it has no row.
    void initialDownloadableFonts();
    // The fonts not deleted, in table order.
    ReaderFonts allLocalFonts();
    // The user's fonts (id above 3) not deleted.
    ReaderFonts allUserUploadedFonts();
    // Never null: the live font, font -1 (its row added when missing), else an empty font.
    std::shared_ptr<ReaderFont> fontWithFontID(qint64 fontID);
    bool saveFontFamilyName(const ReaderFont& font);
    // Adds a user's font under the next id the table assigns.
    bool saveFont(const ReaderFont& font);
    // Marks the font deleted; rows are never removed.
    bool deleteFont(qint64 fontID);
    static ReaderFonts parseReaderFonts(KQResultSet& rows);

    // ---- Subscription cards (category ReadCard) ----

    // Stores the card under its pin (the current user's when it has none), or gives an
    // already stored number its new validity (rows of both kinds); an empty validity changes
    // nothing. Null does nothing.
    void addReadCard(const std::shared_ptr<ReadCardModel>& card);
    // The user's card of the kind that any account's row of the book names; null when none.
    std::shared_ptr<ReadCardModel> readCardModelWithBookID(qint64 bookID, const QString& userPin,
                                                           qint32 readCardType);
    static ReadCardModels parseReadCard(KQResultSet& rows);

    // ---- Verified store purchases (category BuyedIAP), for every account ----

    // Adds the book's record or replaces its transaction. Null does nothing.
    void addBuyedIAPWithIAPModel(const std::shared_ptr<IAPModel>& purchase);
    std::shared_ptr<IAPModel> iapModelWithBookID(const QString& bookID);
    IAPModels allBuyedIAPs();
    static IAPModels parseIAPModel(KQResultSet& rows);

private:
    void initKQRS();
    // Start step: drops the record when the clear-reading-data flag is set, else loads it.
    void loadCurrentReading();
    // The stored position, read inside a block that is already on the queue.
    static std::shared_ptr<EBookReadProgress> storedProgress(KQDatabase& db, qint64 entityID,
                                                             const QString& userPin);
    // Runs the block on the queue; skipped when there is no queue.
    void inDatabase(const std::function<void(KQDatabase& db)>& block) const;
    // Runs a query on the queue and answers what `parse` makes of its rows; empty without a
    // queue.
    template <typename Parse>
    std::invoke_result_t<Parse, KQResultSet&>
    parsedRows(const QString& sql, const QVariantList& arguments, Parse parse) const {
        std::invoke_result_t<Parse, KQResultSet&> parsed;
        inDatabase([&](auto& db) {
            auto rows = db.executeQuery(sql, arguments);
            parsed = parse(rows);
        });
        return parsed;
    }

    const QString localPath_;
    const QString bundlePath_;
    std::shared_ptr<KQDatabaseQueue> dbQueue_;
    std::atomic<bool> allowAutoOpenBook_ = false;
    std::atomic<bool> isIteratingDocuments_ = false;
    std::atomic<bool> shouldNotifyDraft_ = false;
    mutable std::mutex currentReadingMutex_;
    QVariantMap currentReadingDict_;
};
