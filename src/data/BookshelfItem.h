#pragma once
// One entry of a user's shelf: a store book, an imported document, a folder, or the add-book
// tile the shelf screen makes for itself. Its row in bookshelf is its durable form; the book,
// document or folder it stands for is loaded into it by the shelf's detail loading.
//
// A plain value, changed in place by the shelf's background loading; not thread-safe.
// displayName() may store the name it derives, so it must not be read inside a database
// block (storedDisplayName() may).

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <memory>

class BookModel;
class BookshelfDirItem;

class BookshelfItem {
public:
    enum ItemType : qint64 { TypeBook = 0, TypeDocument = 1, TypeAddBook = 2, TypeDirectory = 3 };

    BookshelfItem() = default;
    // Type 1 with the document id when the book has a document, else type 0 with its book
    // id; the book itself is not kept.
    static std::shared_ptr<BookshelfItem> initWithBookModel(const BookModel& book);

    // The stored name; when there is none, the name derived from the loaded book, document or
    // folder, which is then kept and written to the entry's row.
    QString displayName();
    // The name as it stands, without deriving one.
    const QString& storedDisplayName() const { return displayName_; }
    // The name displayName() answers, neither kept nor written (any thread, on the item's own
    // copy).
    QString displayNameUnstored() const;
    void setDisplayName(const QString& name) { displayName_ = name; }

    // Entries are the same when item type and item id are.
    bool isEqual(const BookshelfItem& other) const;
    bool operator==(const BookshelfItem& other) const { return isEqual(other); }
    // "<item id>:<item type>".
    QString description() const;

    qint64 dbID() const { return dbID_; }
    void setDbID(qint64 dbID) { dbID_ = dbID; }
    double sequence() const { return sequence_; }
    void setSequence(double sequence) { sequence_ = sequence; }
    qint64 itemType() const { return itemType_; }
    void setItemType(qint64 type) { itemType_ = type; }
    qint64 itemID() const { return itemID_; }
    void setItemID(qint64 id) { itemID_ = id; }
    quint64 dirID() const { return dirID_; }
    void setDirID(quint64 dirID) { dirID_ = dirID; }
    const QString& displayNamePinyin() const { return displayNamePinyin_; }
    void setDisplayNamePinyin(const QString& pinyin) { displayNamePinyin_ = pinyin; }
    const QDateTime& accessTime() const { return accessTime_; }
    void setAccessTime(const QDateTime& time) { accessTime_ = time; }
    const std::shared_ptr<BookModel>& book() const { return book_; }
    void setBook(std::shared_ptr<BookModel> book) { book_ = std::move(book); }
    const std::shared_ptr<BookshelfDirItem>& dirObj() const { return dirObj_; }
    void setDirObj(std::shared_ptr<BookshelfDirItem> dir) { dirObj_ = std::move(dir); }

private:
    // The name the loaded content gives; null when it gives none.
    QString derivedDisplayName() const;

    qint64 dbID_ = 0;
    double sequence_ = 0;
    qint64 itemType_ = TypeBook;
    qint64 itemID_ = 0;
    quint64 dirID_ = 0;
    QString displayName_;
    QString displayNamePinyin_;
    QDateTime accessTime_;
    std::shared_ptr<BookModel> book_;
    std::shared_ptr<BookshelfDirItem> dirObj_;
};
