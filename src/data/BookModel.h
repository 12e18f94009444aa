#pragma once
// The book entity every part of the app passes around: a store book held by one account
// (store identity, descriptive fields, prices, borrowing and card flags, local state), or an
// imported document wrapped so that it travels the same roads. The database rows are its
// durable form; a few reads (unpacked state, note count) ask the database each time.
//
// Not thread-safe: built and changed on one thread at a time, except unzippedTime, which is
// serialised on the object. The reads that ask the database wait for its queue and must not
// be used from inside a database block.

#include "platform/core/Codable.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class Document;
class EBookReadProgress;

namespace platform {
class KeyedUnarchiver;
}

class BookModel : public platform::Codable {
public:
    // How the account holds the book (`bookSource`).
    enum BookSource : qint32 {
        SourceNotSet = 0,
        SourceEpubFile = 1, // a store book whose file ends in "epub" instead of "QEB"
        SourceDocument = 2,
        SourceBought = 10,
        SourceSubscription = 11,
        SourceGift = 12,
        SourceStoreBorrow = 13,
        SourceTrial = 14,
        SourceBoughtWithoutAccount = 20,
        SourceBuyBorrow = 21,
    };
    // `bookFormat`.
    enum BookFormat : qint32 { FormatNotSet = 0, FormatPDF = 1, FormatEPUB = 2 };
    // `openErrorCode`.
    enum OpenError : qint8 {
        OpenErrorNone = 0,
        OpenErrorUnzip = 1,
        OpenErrorParse = 2,
        OpenErrorReplaced = 4,
    };

    static constexpr char kArchiveClassName[] = "BookModel";
    static constexpr char kAnonymousAuthor[] = "佚名";

    // `init`: source 0, format 0, note count -1, everything else 0, false or absent.
    BookModel();
    // `initWithCoder:`: the six archived keys; source 0, format 0, note count 0, no document.
    explicit BookModel(const platform::KeyedUnarchiver& coder);

    // `initWithDocument:`: the document's entity (source 2, the document's pin, note count -1,
    // format 1 for a PDF file).
    static std::shared_ptr<BookModel> initWithDocument(std::shared_ptr<Document> document);
    // From the store's book reply.
    static std::shared_ptr<BookModel> initWithDic(const QVariantMap& dic);
    // From the book object of a community order item.
    static std::shared_ptr<BookModel> initWithRXDic(const QVariantMap& dic);
    // From the book object of a community post or book list.
    static std::shared_ptr<BookModel> initAtTweetWithDict(const QVariantMap& dict);
    // From the book object of the community square timeline.
    static std::shared_ptr<BookModel> initWithSquareTweetDict(const QVariantMap& dict);

    // Lets keyed archives bring book models back; safe to call more than once.
    static void registerForArchiving();
    QString className() const override;
    // `encodeWithCoder:`: "bookID", "title", "coverURL", "author", "publisher",
    // "bookDescription", through the public getters.
    void encode(platform::KeyedArchiver& archiver) const override;

    // `copyWithZone:`: identity, the derived title, author and format, cover and content
    // addresses, source and a few local fields; store flags, prices, periods, progress and
    // the note count start fresh.
    std::shared_ptr<BookModel> copy() const;
    // A document-backed entity equals one with the very same document object; a store entity
    // one with equal source and book id.
    bool isEqual(const BookModel& other) const;
    // Consistent with isEqual.
    std::size_t hash() const;

    // The entity's one signed id in the database: the book id, or minus the document id.
    qint64 ebookIDForDB() const;
    QString stringBookID() const;
    // The book id is one of the store's subscription-card products.
    bool isZestReadCard() const;
    // <home>/Documents/<document path> for a document; else
    // <home>/Library/Application Support/Root/Books/<id>/<id>.QEB (".epub" for source 1).
    QString fileFullPath() const;

    // Identity and holding
    qint64 bookID() const { return bookID_; }
    void setBookID(qint64 bookID) { bookID_ = bookID; }
    const QString& orderID() const { return orderID_; }
    void setOrderID(const QString& orderID) { orderID_ = orderID; }
    // The stored pin, or "" when none is stored.
    QString userPin() const;
    void setUserPin(const QString& userPin) { userPin_ = userPin; }
    const std::shared_ptr<Document>& doc() const { return doc_; }
    void setDoc(std::shared_ptr<Document> doc) { doc_ = std::move(doc); }
    qint32 bookSource() const { return bookSource_; }
    // Stores the source and forgets the content address.
    void setBookSource(qint32 source);
    // The stored format; a document-backed entity with none answers 1 for a PDF, else 2.
    qint32 bookFormat() const;
    void setBookFormat(qint32 format) { bookFormat_ = format; }
    const QString& readCardNo() const { return readCardNo_; }
    void setReadCardNo(const QString& number) { readCardNo_ = number; }

    // Descriptive fields
    // A document-backed entity's title is its document's display title.
    QString title() const;
    void setTitle(const QString& title) { title_ = title; }
    // A document's author as it is (absent stays absent); a store book's stored author, or
    // "佚名" when that is absent, empty, "null" or "1".
    QString author() const;
    void setAuthor(const QString& author) { author_ = author; }
    const QString& authorInfo() const { return authorInfo_; }
    void setAuthorInfo(const QString& text) { authorInfo_ = text; }
    const QString& publisher() const { return publisher_; }
    void setPublisher(const QString& publisher) { publisher_ = publisher; }
    const QString& publishTime() const { return publishTime_; }
    void setPublishTime(const QString& time) { publishTime_ = time; }
    const QString& isbn() const { return isbn_; }
    void setIsbn(const QString& isbn) { isbn_ = isbn; }
    const QString& edition() const { return edition_; }
    void setEdition(const QString& edition) { edition_ = edition; }
    const QString& catalog() const { return catalog_; }
    void setCatalog(const QString& catalog) { catalog_ = catalog; }
    const QString& bookDescription() const { return bookDescription_; }
    void setBookDescription(const QString& text) { bookDescription_ = text; }
    const QString& promotion() const { return promotion_; }
    // Stores the text with every "元" replaced by "Kora币".
    void setPromotion(const QString& promotion);
    const QString& adWords() const { return adWords_; }
    void setAdWords(const QString& words) { adWords_ = words; }
    const QString& coverURL() const { return coverURL_; }
    void setCoverURL(const QString& url) { coverURL_ = url; }
    const QString& largeCoverURL() const { return largeCoverURL_; }
    void setLargeCoverURL(const QString& url) { largeCoverURL_ = url; }
    double size() const { return size_; }
    void setSize(double size) { size_ = size; }
    qint64 starLevel() const { return starLevel_; }
    void setStarLevel(qint64 level) { starLevel_ = level; }
    qint64 ebookId() const { return ebookId_; }
    void setEbookId(qint64 id) { ebookId_ = id; }
    qint64 paperBookId() const { return paperBookId_; }
    void setPaperBookId(qint64 id) { paperBookId_ = id; }
    bool isEBook() const { return isEBook_; }
    void setIsEBook(bool value) { isEBook_ = value; }

    // Prices and purchase
    float qvPrice() const { return qvPrice_; }
    void setQvPrice(float price) { qvPrice_ = price; }
    float price() const { return price_; }
    void setPrice(float price) { price_ = price; }
    float orgQvPrice() const { return orgQvPrice_; }
    void setOrgQvPrice(float price) { orgQvPrice_ = price; }
    const QString& iapBookID() const { return iapBookID_; }
    void setIapBookID(const QString& id) { iapBookID_ = id; }
    float iapPrice() const { return iapPrice_; }
    void setIapPrice(float price) { iapPrice_ = price; }
    bool isFreeBook() const { return isFreeBook_; }
    void setIsFreeBook(bool value) { isFreeBook_ = value; }
    bool isCanBuy() const { return isCanBuy_; }
    void setIsCanBuy(bool value) { isCanBuy_ = value; }
    bool isAlreadyBuy() const { return isAlreadyBuy_; }
    void setIsAlreadyBuy(bool value) { isAlreadyBuy_ = value; }
    bool pass() const { return pass_; }
    void setPass(bool value) { pass_ = value; }

    // Subscription, trial and borrowing
    bool isFluentRead() const { return isFluentRead_; }
    void setIsFluentRead(bool value) { isFluentRead_ = value; }
    bool isUserCanFluentRead() const { return isUserCanFluentRead_; }
    void setIsUserCanFluentRead(bool value) { isUserCanFluentRead_ = value; }
    bool isUserFluentReadAddToCard() const { return isUserFluentReadAddToCard_; }
    void setIsUserFluentReadAddToCard(bool value) { isUserFluentReadAddToCard_ = value; }
    bool isTryRead() const { return isTryRead_; }
    void setIsTryRead(bool value) { isTryRead_ = value; }
    const QString& tryDownLoadUrl() const { return tryDownLoadUrl_; }
    void setTryDownLoadUrl(const QString& url) { tryDownLoadUrl_ = url; }
    bool isStoreBorrow() const { return isStoreBorrow_; }
    void setIsStoreBorrow(bool value) { isStoreBorrow_ = value; }
    bool isAlreadyStoreBorrow() const { return isAlreadyStoreBorrow_; }
    void setIsAlreadyStoreBorrow(bool value) { isAlreadyStoreBorrow_ = value; }
    const QDateTime& storeBorrowStartTime() const { return storeBorrowStartTime_; }
    void setStoreBorrowStartTime(const QDateTime& time) { storeBorrowStartTime_ = time; }
    const QDateTime& storeBorrowEndTime() const { return storeBorrowEndTime_; }
    void setStoreBorrowEndTime(const QDateTime& time) { storeBorrowEndTime_ = time; }
    qint64 canStoreBorrowDays() const { return canStoreBorrowDays_; }
    void setCanStoreBorrowDays(qint64 days) { canStoreBorrowDays_ = days; }
    bool isBuyBorrow() const { return isBuyBorrow_; }
    void setIsBuyBorrow(bool value) { isBuyBorrow_ = value; }
    bool isAlreadyBuyBorrow() const { return isAlreadyBuyBorrow_; }
    void setIsAlreadyBuyBorrow(bool value) { isAlreadyBuyBorrow_ = value; }
    const QDateTime& buyBorrowStartTime() const { return buyBorrowStartTime_; }
    void setBuyBorrowStartTime(const QDateTime& time) { buyBorrowStartTime_ = time; }
    const QDateTime& buyBorrowEndTime() const { return buyBorrowEndTime_; }
    void setBuyBorrowEndTime(const QDateTime& time) { buyBorrowEndTime_ = time; }
    qint64 canBuyBorrowDays() const { return canBuyBorrowDays_; }
    void setCanBuyBorrowDays(qint64 days) { canBuyBorrowDays_ = days; }
    const QDateTime& borrowEndTime() const { return borrowEndTime_; }
    void setBorrowEndTime(const QDateTime& time) { borrowEndTime_ = time; }
    const QDateTime& currentTime() const { return currentTime_; }
    void setCurrentTime(const QDateTime& time) { currentTime_ = time; }
    const QString& giftMessage() const { return giftMessage_; }
    void setGiftMessage(const QString& message) { giftMessage_ = message; }
    const QString& sentor() const { return sentor_; }
    void setSentor(const QString& sentor) { sentor_ = sentor; }

    // Local state
    const QString& bookURL() const { return bookURL_; }
    void setBookURL(const QString& url) { bookURL_ = url; }
    const QString& filePath() const { return filePath_; }
    void setFilePath(const QString& path) { filePath_ = path; }
    const QDateTime& accessTime() const { return accessTime_; }
    void setAccessTime(const QDateTime& time) { accessTime_ = time; }
    qint64 syncVersion() const { return syncVersion_; }
    void setSyncVersion(qint64 version) { syncVersion_ = version; }
    qint64 uploadStatus() const { return uploadStatus_; }
    void setUploadStatus(qint64 status) { uploadStatus_ = status; }
    float uploadProgress() const { return uploadProgress_; }
    void setUploadProgress(float progress) { uploadProgress_ = progress; }
    const std::shared_ptr<EBookReadProgress>& progress() const { return progress_; }
    void setProgress(std::shared_ptr<EBookReadProgress> progress) {
        progress_ = std::move(progress);
    }
    // The current account's note count; a stored -1 counts them in the database first.
    qint64 noteCount();
    void setNoteCount(qint64 count) { noteCount_ = count; }
    // Asks the database on every read; the value a setter stores is not consulted.
    bool hasUnZipped() const;
    void setHasUnZipped(bool value) { hasUnZipped_ = value; }
    qint8 openErrorCode() const { return openErrorCode_; }
    void setOpenErrorCode(qint8 code) { openErrorCode_ = code; }
    bool needUpdate() const { return needUpdate_; }
    void setNeedUpdate(bool value) { needUpdate_ = value; }

    // Category shelfHelper
    // The description text of the open-error code ("未知错误" for codes without their own).
    QString openErrorDescription() const;
    // Stores the code and writes it into the current account's row of this book.
    void syncOpenErrorCode(qint8 code);
    // The time stamp the shelf sets around unpacking; 0 when never set.
    double unzippedTime() const;
    // Stores the time, telling observers before (willChange true) and after the change.
    void setUnzippedTime(double time);
    using UnzippedTimeObserver = std::function<void(bool willChange)>;
    // Observers are called on the thread that sets the time; the id removes one.
    std::uint64_t addUnzippedTimeObserver(UnzippedTimeObserver observer);
    void removeUnzippedTimeObserver(std::uint64_t id);

    // Category ZODOdevDownloadTask (src/download): the item's side of its download.
    // A cloud-disk document's server id, else the book id, in decimal: it names the item's
    // task and its temporary folder.
    QString downloadIdentifier() const;
    // The persisted state (0 none, 1 waiting, 2 running, 3 paused, 4 finished, 5 failed),
    // read and written under the process-wide download lock. Building the item's key gives
    // an item without a pin the logged-in account's pin.
    int downloadState();
    void setDownloadState(int state);
    // The persisted progress in percent, 0 to 100.
    float downloadProgress();
    // Where the part files of a download live, and where the whole file goes; neither is
    // made on disk here.
    QString downloadTempDirectory() const;
    QString downloadDestPath() const;

private:
    // Reads the fields the store's book listings and the community's book cards name alike.
    static void readListingFields(BookModel& book, const QVariantMap& dict);

    qint64 bookID_ = 0;
    QString orderID_;
    QString userPin_;
    std::shared_ptr<Document> doc_;
    qint32 bookSource_ = 0;
    qint32 bookFormat_ = 0;
    QString readCardNo_;

    QString title_;
    QString author_;
    QString authorInfo_;
    QString publisher_;
    QString publishTime_;
    QString isbn_;
    QString edition_;
    QString catalog_;
    QString bookDescription_;
    QString promotion_;
    QString adWords_;
    QString coverURL_;
    QString largeCoverURL_;
    double size_ = 0;
    qint64 starLevel_ = 0;
    qint64 ebookId_ = 0;
    qint64 paperBookId_ = 0;
    bool isEBook_ = false;

    float qvPrice_ = 0;
    float price_ = 0;
    float orgQvPrice_ = 0;
    QString iapBookID_;
    float iapPrice_ = 0;
    bool isFreeBook_ = false;
    bool isCanBuy_ = false;
    bool isAlreadyBuy_ = false;
    bool pass_ = false;

    bool isFluentRead_ = false;
    bool isUserCanFluentRead_ = false;
    bool isUserFluentReadAddToCard_ = false;
    bool isTryRead_ = false;
    QString tryDownLoadUrl_;
    bool isStoreBorrow_ = false;
    bool isAlreadyStoreBorrow_ = false;
    QDateTime storeBorrowStartTime_;
    QDateTime storeBorrowEndTime_;
    qint64 canStoreBorrowDays_ = 0;
    bool isBuyBorrow_ = false;
    bool isAlreadyBuyBorrow_ = false;
    QDateTime buyBorrowStartTime_;
    QDateTime buyBorrowEndTime_;
    qint64 canBuyBorrowDays_ = 0;
    QDateTime borrowEndTime_;
    QDateTime currentTime_;
    QString giftMessage_;
    QString sentor_;

    QString bookURL_;
    QString filePath_;
    QDateTime accessTime_;
    qint64 syncVersion_ = 0;
    qint64 uploadStatus_ = 0;
    float uploadProgress_ = 0;
    std::shared_ptr<EBookReadProgress> progress_;
    qint64 noteCount_ = -1;
    bool hasUnZipped_ = false;
    qint8 openErrorCode_ = 0;
    bool needUpdate_ = false;

    mutable std::mutex unzippedMutex_;
    double unzippedTime_ = 0;
    std::uint64_t nextObserverId_ = 1;
    std::map<std::uint64_t, UnzippedTimeObserver> unzippedObservers_;
};
