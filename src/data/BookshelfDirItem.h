#pragma once
// A folder of a user's shelf: its row id and name, the first entries its cover shows and how
// many entries (other than folders) it holds. A plain value the shelf screens share.

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

class BookshelfItem;

class BookshelfDirItem {
public:
    using Items = std::vector<std::shared_ptr<BookshelfItem>>;

    quint64 dbID() const { return dbID_; }
    void setDbID(quint64 dbID) { dbID_ = dbID; }
    const QString& dirName() const { return dirName_; }
    void setDirName(const QString& name) { dirName_ = name; }
    // The cover's entries (at most five once loaded); none until the shelf loads them.
    const std::optional<Items>& bookItems() const { return bookItems_; }
    std::optional<Items>& bookItems() { return bookItems_; }
    void setBookItems(std::optional<Items> items) { bookItems_ = std::move(items); }
    quint64 bookItemsCount() const { return bookItemsCount_; }
    void setBookItemsCount(quint64 count) { bookItemsCount_ = count; }

private:
    quint64 dbID_ = 0;
    QString dirName_;
    std::optional<Items> bookItems_;
    quint64 bookItemsCount_ = 0;
};
