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
#include <QtCore/QHash>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class BookModel;
class BookNoteItem;
class Chapter;
class ChapterPagesInfo;
struct ChapterRecord;
class ReadBookmark;
class BookshelfDirItem;
class BookshelfItem;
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
class QImage;
class QVTeamInfoModel;
class RXTweetInfo;
class RXUser;
class TweetDraftInfo;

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
    // Closes the shared instance, so the next use opens the app's files afresh (tests).
    static void resetSharedInstance();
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
    // column as it was. A book whose rest still unpacks is recorded as not unpacked yet.
    bool updateEElocalWithBookId(qint64 bookID, const QString& basePath,
                                 const QString& coverImgPath, const QString& cssPath,
                                 bool unzipped = true);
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
    // Stores a running session: its first save inserts a row and keeps the row id in the
    // session; later saves move that row's end, so one session is one row and its time is
    // summed once. A row already uploaded is left alone: the time after its end goes into a
    // new row, which the session keeps from then on. True when the write committed.
    bool saveReadStatisOfSession(ReadStatistics& session);
    // The user's total reading time of the entity in whole seconds; 0 when none.
    qint64 timeIntervalWithEbookID(qint64 entityID, const QString& userPin);
    // The user's pending periods: store books' first, then documents' that the user bound to
    // a server id, each group oldest end first.
    ReadStatisticsList allNotSyncedStatistic(const QString& userPin);
    // How many rows allNotSyncedStatistic would give now.
    qint64 notSyncedStatisticCount(const QString& userPin);
    // Marks the user's pending periods that ended at or before `date` as uploaded.
    bool markAllStatisticAsSync(const QDateTime& date, const QString& userPin);
    // One row as an upload sent it: its id and the end it had then.
    struct SentStatistic {
        qint64 dbID = 0;
        QDateTime endDt;
    };
    // Marks the user's pending rows of an accepted upload as uploaded, each only while its end
    // is still the one sent: a row a running session moved on since is sent again, longer.
    bool markStatisticsAsSync(const std::vector<SentStatistic>& sent, const QString& userPin);
    // Makes every store-book row of every account on the device pending again (the one-time
    // re-upload); true when the statement committed.
    bool markAllEbookStatisticNotSynced();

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

    // ---- Shelf entries and folders (category Shelf) ----
    using BookshelfItems = std::vector<std::shared_ptr<BookshelfItem>>;
    using BookshelfDirItems = std::vector<std::shared_ptr<BookshelfDirItem>>;

    // Posted on the default centre (no object; "dirID" the folder id, "dirName" the new name)
    // after a folder was renamed.
    static constexpr char kDidRenameShelfDirectoryNameNotification[] =
        "Did rename shelf directory name notification";

    // Adds the entry to the user's shelf (order key now, in no folder) unless it is there;
    // an entry already there keeps its order key and access time.
    void addBookshelfItem(const BookshelfItem& item, const QString& userPin);
    // The stored entry of the book (or its document) on the shelf of the model's own pin.
    std::shared_ptr<BookshelfItem> bookshelfItemWithBookModel(const BookModel& book);
    // Every entry of the user, largest order key first.
    BookshelfItems bookshelfItemsWithUserPin(const QString& userPin);
    // At most `count` opened entries of the user that are not folders, newest access first.
    BookshelfItems recentBookshelfItemsWithUserPin(const QString& userPin, qint64 count);
    // The stored access time; invalid when never opened.
    QDateTime accessTimeWithBookshelfItem(const BookshelfItem& item, const QString& userPin);
    void resetAccessTimeNullWithBookshelfItem(const BookshelfItem& item, const QString& userPin);
    // Stores the name of an existing row; an id without a row writes nothing.
    void updateDisplayName(const QString& name, qint64 dbID);
    // One entry per bookshelf row; closes the cursor.
    static BookshelfItems parseBookshelfItem(KQResultSet& rows);
    // Stores a new order key; the update's success.
    bool moveItem(const BookshelfItem& item, double seq, const QString& userPin);
    // Stores new order keys for several entries (`seqs[i]` for `items[i]`) in one
    // transaction; nothing changes unless every update worked.
    bool moveItems(const BookshelfItems& items, const std::vector<double>& seqs,
                   const QString& userPin);
    // Repairs the user's shelf in one transaction: binding and position rows for every
    // book and document, entries for books and documents that lack one, entries and folders
    // that lost their content removed, folder entries for folders that lack one.
    void initBookshelfTableData(const QString& userPin);
    // At the first login on the device the account takes over what was read as a guest (pin
    // ""): reading positions newer than its own, and the shelf's access times (the recently
    // read list), for the books and documents the account can hold. The guest's rows stay.
    void takeOverGuestReadingWithUserPin(const QString& userPin);
    // Loads into the entries (in place) their books, documents and folders, with each
    // folder's first five entries for its cover. Not from inside a database block.
    void fetchBookshelfDetialItems(const BookshelfItems& items, const QString& userPin);
    // The folder with its count of entries; null when there is none.
    std::shared_ptr<BookshelfDirItem> dirWithID(quint64 dirID);
    // The entries in the folder (not folders), largest order key first; at most `maxCount`
    // unless it is 0. Name and access time are not read; the pin is not used.
    BookshelfItems bookshelfItemsUnderDir(quint64 dirID, qint64 maxCount, const QString& userPin);
    // How many of the user's entries the folder holds.
    qint64 bookshelfItemsUnderDir(quint64 dirID, const QString& userPin);
    // The user's folders in table order, without their entries.
    BookshelfDirItems allDirectorysWithUserPin(const QString& userPin);
    // Creates the folder with its entry (order key now) and gives it its new id, unless it
    // exists already. The folder entry's order key; -1 when the folder row was not written.
    double saveDirectoryToDB(BookshelfDirItem& dir, const QString& userPin);
    // Moves the entries into the folder, or with 0 to the top level; the success of the last
    // entry's update (false for none). The entries' own fields are left alone.
    bool moveItemsToDir(quint64 dirID, const BookshelfItems& items, const QString& userPin);
    // Removes the folder and its entry; its entries go to the top level. Always true.
    bool deleteDirectoryFromDBWithDirID(quint64 dirID);
    // Renames the folder and its entry; posts the rename notification when that worked.
    bool renameBookShelfDirName(quint64 dirID, const QString& name);
    // Before a download: other accounts' copies of the book whose trial status differs from
    // this one's lose their download bookkeeping and leave their recent entries.
    void checkOthersDownloadWithBook(const BookModel& book);

    // ---- Page screenshots, sample books and cache size ----
    // The user's page screenshot for the current reading style and theme: stored as PNG,
    // or removed when `img` is null. False for entity 0 or a failed write or removal.
    bool saveScreenShotForEntityID(qint64 entityID, const QString& userPin, const QImage& img);
    // The stored screenshot for the current reading style and theme; null when none.
    QImage lastScreenShotForEbookEntity(qint64 entityID, const QString& userPin);
    // Removes every page screenshot the app keeps. The cache operations below answer what they
    // could not remove (empty when everything went).
    QStringList clearAllScreenshots();
    // Copies each sample book of the package into Documents once; one that already has a
    // namesake there is tried again at the next start.
    void moveEpubsFromMainBundleToDocument();
    // Whether the file's name is one of the package's sample books.
    bool isFromMainBundleWithFilePath(const QString& path);
    // The bytes the clear-cache setting frees: the current user's timeline and keyword
    // caches, the recent mentions, every page screenshot and the splash entries and pictures.
    quint64 getZOZuruCacheSize();
    // The same for the account `userPin` (any thread: it only reads the file system).
    static quint64 getZOZuruCacheSize(const QString& userPin);

    // ---- Archived cache files ----
    // Main thread only: the kept lists are not guarded.
    using RXTweetInfos = std::vector<std::shared_ptr<RXTweetInfo>>;
    using TeamInfoModels = std::vector<std::shared_ptr<QVTeamInfoModel>>;
    using TweetDrafts = std::vector<std::shared_ptr<TweetDraftInfo>>;

    // Posted on the default centre ("draftGuid" the draft's guid) after the draft file was
    // written.
    static constexpr char kDidSaveTweetDraftNotification[] = "Did save tweet draft notification";
    static constexpr char kDidDeleteTweetDraftNotification[] = "Did delete tweet draft notificaton";
    // The largest signed 64-bit value: no such draft.
    static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();

    // Start step: a log-out left for this start, the draft reminder flag, the login observer.
    void loadArchivedCachesAtStart();

    // Timeline cursors; a setter ignores an empty text.
    QString timelineSinceGuid() const;
    QString timelineBeforeGuid() const;
    QString timelineRecommendGuid() const;
    void setTimelineSinceGuid(const QString& guid);
    void setTimelineBeforeGuid(const QString& guid);
    void setTimelineRecommendGuid(const QString& guid);
    // Removes the since and before cursors, then stores each non-empty one.
    void saveTimelineSinceGuid(const QString& since, const QString& before,
                               const QString& recommend);
    // Removes the since and before cursors; the recommend cursor stays.
    void clearTimelineGuid();

    // The cached timeline, read anew each time, up to its first dictionary element.
    RXTweetInfos cachedFriendTweets();
    // Replaces the cached timeline; an empty list leaves no file.
    void saveFriendTweetsToCached(const RXTweetInfos& tweets);
    void clearFriendTweetsCache();
    // Removes every cache file with the extension "cahce" (timeline and enterprise).
    QStringList clearAllFriendTweetsCashe();
    TeamInfoModels cachedTeamInfoModel();
    void saveTeamInfoModelToCached(const TeamInfoModels& models);
    void clearTeamInfoModelCache();

    // The recently picked users and books, newest first, at most four, read once and kept.
    std::vector<std::shared_ptr<RXUser>> cachedRecentMentions();
    BookModels cachedRecentMentionBooks();
    // Puts a user or book not yet among them at the front and stores the list.
    void addRecentMentionUser(const std::shared_ptr<RXUser>& user);
    void addRecentMentionZOZuru(const std::shared_ptr<BookModel>& book);
    QStringList clearRecentMentions();

    // The current user's community search keywords: user and post searches (at most three
    // each) and the merged history (at most eight), newest first, read once per user.
    QStringList cachedTimelineSearchUserKeywords();
    QStringList cachedTimelineSearchTweetKeywords();
    // Built from the user and post lists (and stored) when its file is missing.
    QStringList cachedAllTimelineSearchKeywords();
    void addTimelineSearchUserKeywords(const QString& keyword);
    void addTimelineSearchTweetKeywords(const QString& keyword);
    // Moves the keyword to the front of the merged history, or adds it there.
    void addAllTimelineSearchKeywords(const QString& keyword);
    // Caps the merged history and stores it, then the user and post lists.
    void addAllTimelineSearchKeywords();
    void deleteTimelineSearchUserKeywords(const QString& keyword);
    void deleteTimelineSearchTweetKeywords(const QString& keyword);
    void deleteAllTimelineSearchKeywords(const QString& keyword);
    // Empties the three lists and stores the empty merged history.
    void deleteAllTimelineSearchKeywords();
    // Removes the current user's three keyword files and forgets the lists.
    QStringList clearTimelineSearchKeyWordCashe();
    // Forgets the lists; the next read loads the current user's files.
    void clearTimelineSearchKeyWordInMemory();
    // The login observer.
    void onDidAccountChanged();

    // The current user's push history, read anew each time, and its writer.
    QVariantList getRemoteNotificationCaches();
    void saveRemoteCachesNotificationWith(const QVariantList& notifications);

    // The drafts in the order of their first saving, read once and kept.
    TweetDrafts tweetDrafts();
    TweetDrafts cachedTweetDrafts() { return tweetDrafts(); }
    std::shared_ptr<TweetDraftInfo> draftWithGUID(const QString& guid);
    // The first element with the guid; kNotFound when none.
    static qint64 idxOfDraft(const QString& guid, const TweetDrafts& arr);
    // Saves the draft, or replaces the one with its guid in place, stamping its save time.
    void saveTweetDraftToDisk(const std::shared_ptr<TweetDraftInfo>& draft);
    void deleteTweetDraft(const QString& guid);
    void deleteAllTweetDrafts();
    // Stores the reminder flag (flushed at once) when it changes.
    void updateNextAppLanchedShoudNotifyUserDrafts(bool notify);

    // The splash entries, read once (a failed read is tried again); none when unreadable.
    std::optional<QVariantList> splashScreens();
    quint64 cachedSplashScreenCount();
    // A copy of one entry with "local" the path of its picture when that is on disk; none
    // for an index past the end.
    std::optional<QVariantMap> toShowSplashScreen(quint64 index);
    // Copies of the entries whose picture is on disk, with "local" set.
    QVariantList downloadedSplashScreens();
    QStringList clearCachedSplashScreens();
    // Empties the store's permanent page cache.
    QStringList clearCachedOfBookStore();

    // ---- Chapter and pagination caches (category ChapterCache) ----
    // Stores the entity's chapter list once: nothing is written while any row of the entity
    // exists (true then). The whole list goes in one transaction, so a failed insert leaves
    // no row of it behind (false). Entity 0 or no queue: false.
    bool saveChaptersToDatabase(qint64 entityID, const std::vector<ChapterRecord>& chapters);
    // The stored chapters in spine order; rows with an absolute spine path are left out. A
    // row without an idref stops the reading and removes the entity's whole list, so that
    // the caller builds and stores it anew.
    std::vector<ChapterRecord> chaptersWithEbookEntityID(qint64 entityID);
    // Stores the record's paragraph count on the entity's row of its idref.
    bool saveChapterParasCountToDatabase(const ChapterRecord& chapter, qint64 entityID);
    // The stored paragraph count: -1 until counted, 0 when the chapter has no row.
    qint64 savedChapterParasCount(const ChapterRecord& chapter, qint64 entityID);
    // Stores the chapter's pagination (page ranges and anchor table) once per chapter and
    // style: true when stored or already stored; false without a pagination or on failure.
    bool saveChapterInfoToDatabase(const Chapter& chapter,
                                   const std::shared_ptr<ChapterPagesInfo>& pagesinfo);
    // The stored pagination of the chapter in the style, with its page offset in the book
    // (the stored earlier chapters' pages); null when none is stored. It has no styled text
    // and no chapter set.
    std::shared_ptr<ChapterPagesInfo> pagesInfoOfChapterInStyle(const Chapter& chapter,
                                                                qint64 type);
    // The page counts of the entity's readable stored paginations in the style by chapter
    // idref, in one query: what a pass over the whole book reads up front instead of a query
    // per chapter.
    QHash<QString, qint64> storedPageCountsInStyle(qint64 entityID, qint64 type);
    // The book's stored pages in the style; -1 while a stored chapter has 0 pages.
    qint32 pageTotalCountWithEbookEntityID(qint64 entityID, qint64 type);
    // The sum of the stored page counts in the style; 0 when none.
    qint64 totalPageWithEntityID(qint64 entityID, qint64 type);
    // The number of chapters with a stored pagination in the style.
    qint64 cachedPagesInfoCount(qint64 entityID, qint64 type);

    // ---- Bookmark rows (category Bookmark) ----
    using ReadBookmarks = std::vector<std::shared_ptr<ReadBookmark>>;

    // The user's live bookmarks of the entity; 0 for entity 0.
    quint64 bookmarkCountWithEbook(qint64 entityID, const QString& userPin);
    // The titles of the chapters with live bookmarks, once each, in spine order ("" for
    // none).
    QStringList naviTitlesInBookmarksByEbookID(qint64 entityID, const QString& userPin);
    ReadBookmarks bookmarksWithEbookIDAndUserPinAndChatperItemRef(qint64 entityID,
                                                                  const QString& userPin,
                                                                  const QString& itemRef);
    // By paragraph and offset.
    ReadBookmarks bookmarksWithEbookIDAndUserPinAndChatperTitle(qint64 entityID,
                                                                const QString& userPin,
                                                                const QString& title);
    // By page.
    ReadBookmarks pdfBookmarksWithEbookID(qint64 entityID, const QString& userPin);
    std::shared_ptr<ReadBookmark> pdfBookmarkWithEbookID(qint64 entityID, const QString& userPin,
                                                         qint64 page);
    // One bookmark per row, filed under the entity and the pin; closes the cursor.
    static ReadBookmarks parseBookMarks(KQResultSet& rows, const QString& userPin, qint64 entityID);
    // One bookmark per row as stored; closes the cursor.
    static ReadBookmarks parseReadBookmarks(KQResultSet& rows);
    // Stores the bookmark at its place: revives or updates the user's row there (the
    // bookmark takes that row's server id when it has none), or inserts a new row. The row's
    // id, 0 when the write failed.
    quint64 saveBookmarkToDB(ReadBookmark& bookmark);
    // Rewrites every row with the bookmark's server id to its chapter form.
    bool updateQVMarkToRxMark(const ReadBookmark& bookmark);
    bool deleteBookmarkWithServerID(qint64 serverID);
    // Removes a never-uploaded bookmark; marks an uploaded one deleted, stamped now.
    bool deleteBookmarkWithID(quint64 bookmarkID);
    // Removes the rows whatever their state; true for no ids.
    bool forceDeleteBookmarksWithIDs(const std::vector<qint64>& bookmarkIDs);
    // deleteBookmarkWithID for each; true for no ids.
    bool batchDeleteBookmarksWithID(const std::vector<qint64>& bookmarkIDs);
    // The server's version of the entity's bookmark list at the last sync; 1970 when none.
    QDateTime lastEbookBookmarkUpdateDt(const QString& userPin, qint64 entityID);
    bool saveEbookBookmarkSyncUpdateDt(const QString& userPin, qint64 entityID,
                                       const QDateTime& date);
    bool saveBookmarkServerIDToDB(quint64 bookmarkID, quint64 serverID);
    // New bookmarks and uploaded ones deleted since, of the user and entity.
    ReadBookmarks allBookmarksNeedToPush(const QString& userPin, qint64 entityID);
    // The current user's documents, then store books, that have bookmarks to push.
    BookModels allBooksNeedToSyncBookmark();

    // ---- Document rows (category Document) ----
    using Documents = std::vector<std::shared_ptr<Document>>;

    // Posted on the caller's thread after a binding was stored (no object; the document id
    // under kDocumentIDKey, and "bookID" or "bindStatus").
    static constexpr char kDocumentDidBindToServerNotification[] =
        "Document did bind to server notification";
    static constexpr char kDocumentIDKey[] = "Notificaiton useinfo document id key";
    static constexpr char kBookIDKey[] = "bookID";
    static constexpr char kBindStatusKey[] = "bindStatus";

    // Registers the EPUB and PDF files under Documents that have no live row yet, for the
    // user, and answers them. A scan started while another runs answers nothing at once.
    // Registered files without an extension get ".epub" on disk and in their row.
    BookModels findAllReadDocuments(const QString& userPin);
    // The EPUB and PDF files below the folder, as paths relative to Documents (listing
    // renames registered extension-less files, which are not listed then).
    QStringList readDocumentFilesAtDir(const QString& dir);
    // Gives a registered extension-less path the ending ".epub" in its row; true when it did.
    bool updateReadDocumentToEpub(const QString& relativePath);
    // Registers a file just placed inside Documents; its document id, 0 for a URL outside
    // Documents or when the insert failed.
    qint64 addDocumentToShelf(const QUrl& fileURL);
    // Registers a file of the cloud disk under its digest, with the account's binding.
    void addYunDocument(const Document& document, const QString& userPin);
    // Makes the account's binding, unpacked-state and progress rows of the document exist.
    bool updateUserDocument(qint64 documentID, const QString& userPin);
    // Every document with the account's binding, unpacked state and progress, newest first.
    BookModels allLocalDocumentsWithUserPin(const QString& userPin);
    std::shared_ptr<BookModel> docEbookAtShelfWithDocID(qint64 documentID, const QString& userPin);
    // The live document with the digest and the account's binding; its account rows are made.
    std::shared_ptr<Document> documentWithMD5Sign(const QString& md5, const QString& userPin);
    // Stores the binding to a store book (bind 3 with a book, else 1) on the account's row.
    void updateDocBindWithDocument(const Document& document, const QString& userPin);
    bool updateDocServerID(qint64 serverID, qint32 bindStatus, qint64 documentID,
                           const QString& userPin);
    qint64 docServerIDByDocID(qint64 documentID, const QString& userPin);
    qint64 documentIDInDocBindWithServerID(qint64 serverID);
    // Marks the account's documents with these server ids as on the cloud disk.
    bool markDocumentAsUploaded(const std::vector<qint64>& serverIDs, const QString& userPin);
    std::vector<qint64> docServerIDsNeedToSyncWithUserID(const QString& userPin);
    // Drops the account's binding; the document row goes when no binding is left.
    bool markDocDeletionSyncedWithServer(const QString& userPin, qint64 serverID);
    // Stores what unpacking found; false without a document id or base path.
    bool saveDocumentInfoWithDocID(qint64 documentID, const QString& basePath, const QString& title,
                                   const QString& author, const QString& cover, const QString& css,
                                   const QString& md5);
    void markBookModelUnzipped(qint64 entityID);
    bool isDocumentUnzipped(qint64 documentID);
    Documents allDocumentsOrderByAddDt();
    // Removes the document's file, unpack folder and every row that hangs on it.
    void deleteDocumentWithDocumentID(qint64 documentID);

    // ---- Note rows (category Note) ----
    using BookNoteItems = std::vector<std::shared_ptr<BookNoteItem>>;
    using RXUsers = std::vector<std::shared_ptr<RXUser>>;

    // Posted on the caller's thread (no object; "author" the wrapped user, "ebookID").
    static constexpr char kReadImportBooknoteDidAddUserNotification[] =
        "Read import booknote did add user notification";
    static constexpr char kReadImportBooknoteDidRemoveUserNotification[] =
        "Read import booknote did remove user notification";
    static constexpr char kAuthorKey[] = "author";
    static constexpr char kEbookIDKey[] = "ebookID";

    // An author is the current user's pin (own notes, by pin) or a user id text (imported
    // notes, by author id); a null author is never the current user.
    // The author's live notes of the entity, by place.
    BookNoteItems allNotesWithEbookID(qint64 entityID, const QString& authorUID);
    // The account's own live notes of one chapter, by place.
    BookNoteItems notesWithEbookID(qint64 entityID, const QString& chapterItemRef,
                                   const QString& userPin);
    // The chapter titles under which the author has notes, once each, in spine order.
    QStringList noteBookNaviTitles(qint64 entityID, const QString& authorUID);
    // The author's live notes under one title (an empty title also matches none), by start.
    BookNoteItems notesWithNavititle(const QString& title, qint64 entityID,
                                     const QString& authorUID);
    // The account's new and changed live notes of the entity.
    BookNoteItems allNotUploadedNotesWithEbookID(qint64 entityID, const QString& userPin);
    // The account's uploaded notes of the entity deleted on the device.
    BookNoteItems allLocalDeletedNotesWithEbookID(qint64 entityID, const QString& userPin);
    std::shared_ptr<BookNoteItem> noteWithServerID(qint64 serverID);
    // Live and, with a valid date, changed after it.
    std::shared_ptr<BookNoteItem> noteWithServerIDNotDeleted(qint64 serverID,
                                                             const QDateTime& afterDt);
    qint64 noteServerIDWithLocalID(qint32 noteID);
    // The account's documents, then store books, with notes to push.
    BookModels allNeedSyncNotesEbooks(const QString& userPin);
    // One note per row; closes the cursor.
    static BookNoteItems parseEbookNoteEntities(KQResultSet& rows);
    // Inserts a new note (a new server note too), or updates a stored one: by server id for
    // a server version (local id -1), by local id for an edit on the device.
    bool saveNoteToDatabase(BookNoteItem& note);
    // saveNoteToDatabase for each note (null entries skipped) in one block and one
    // transaction, for the many notes a sync fetches at once. True when every note was saved.
    bool saveNotesToDatabase(const BookNoteItems& notes);
    // What a merge yields, stored as one change: the replaced notes are deleted (as
    // deleteNoteFromDatabase does) and the merged note saved (as saveNoteToDatabase does) in
    // one transaction. When any step fails nothing changes and the merged note keeps the
    // local id it had. True when all of it was stored.
    bool saveMergedNote(BookNoteItem& mergedNote, const BookNoteItems& notesToDel);
    bool saveNoteServerIDToDatabase(qint32 noteID, qint64 serverID);
    // A note as a push sent it: its local id and the values the user can change.
    struct PushedNote {
        qint32 noteID = 0;
        QDateTime updateDt;
        QString content;
        bool shared = false;
    };
    // A push's outcome in one block and one transaction (category NoteSync): each created
    // note gets its server id, each destroyed note goes, each removed note goes. A created or
    // updated note loses its change mark only while its row still holds what the push sent:
    // an edit or a deletion made while the push was on its way keeps its mark and goes with
    // the next push. True when every statement ran.
    bool applyNotePushResults(const std::vector<std::pair<PushedNote, qint64>>& created,
                              const std::vector<PushedNote>& updated,
                              const std::vector<qint32>& destroyedNoteIDs,
                              const std::vector<qint32>& removedNoteIDs);
    // After a push: removes the note when it was marked deleted, else clears its change.
    bool markNoteSyncWithRemote(qint32 noteID);
    // Marks an uploaded note deleted; removes a never-uploaded one.
    bool deleteNoteFromDatabase(qint32 noteID);
    bool batchDeleteNoteFromDB(const std::vector<qint64>& noteIDs);
    bool deleteNoteCompelete(qint32 noteID);
    bool deleteNoteCompeleteWithServerID(qint64 serverID);
    // The time of the author's last fetched change; 1970 when none.
    QDateTime lastEbookNoteUpdateDt(const QString& userPin, const QString& authorUID,
                                    qint64 entityID);
    bool saveEbookNoteSyncUpdateDt(const QString& userPin, const QString& authorUID,
                                   qint64 entityID, const QDateTime& date);
    // The authors the account imported into the entity.
    RXUsers importedNoteAuthors(const QString& userPin, qint64 entityID);
    bool hasImportedNoteWithUserPin(const QString& userPin, qint64 targetID, qint64 entityID);
    bool saveImportNoteWithUserPin(const QString& userPin, const std::shared_ptr<RXUser>& author,
                                   qint64 entityID);
    // Drops the import; the author's notes go when no account imports him any more.
    bool deleteImportNoteWithUserPin(const QString& userPin, const std::shared_ptr<RXUser>& author,
                                     qint64 entityID);
    std::shared_ptr<RXUser> userWithImportNotes(qint64 authorID);
    bool viewAllOnlineNotes(const QString& userPin, qint64 entityID);
    bool saveViewAllOnlineNotes(const QString& userPin, qint64 entityID, bool openOnline);

private:
    // Loads the entry's book or document when it has none.
    void loadShelfContent(BookshelfItem& item, const QString& userPin);
    // A per-user cache file's path; empty when the pin cannot be part of a file name.
    static QString userCacheFilePath(const QString& pattern);
    // The keyword list kept in `kept`, read from its file first when absent.
    static QStringList& keptKeywords(std::optional<QStringList>& kept, const QString& pattern);
    // Forgets the kept keyword lists when the current user is not the one they were read for.
    void followKeywordsOwner();
    RXUsers& keptRecentMentionUsers();
    BookModels& keptRecentMentionBooks();

    mutable std::mutex sampleBooksMutex_;
    std::optional<QStringList> sampleBooks_;
    std::optional<RXUsers> recentMentionUsers_;
    std::optional<BookModels> recentMentionBooks_;
    std::optional<QStringList> timelineSearchUserKeywords_;
    std::optional<QStringList> timelineSearchTweetKeywords_;
    std::optional<QStringList> timelineAllSearchKeywords_;
    // The file the kept keyword lists belong to (it names the user).
    QString timelineKeywordsOwner_;
    std::optional<TweetDrafts> tweetDrafts_;
    std::optional<QVariantList> splashScreens_;
    std::shared_ptr<void> accountObserver_;
    // The ids as the list of an SQL "IN (…)", written by us from integers only.
    static QString sqlIntegerList(const std::vector<qint64>& ids);
    void initKQRS();
    // Brings the local tables in line with the package's, on a connection of its own.
    void synchroniseSchema();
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
