/*
 * Builds shelf entries from books, names them and compares them. A loaded document's name is
 * derived anew at each call, while other entries keep a name they have and derive one only when it
 * is null. displayName() and displayNameUnstored() share that choice, but only the first keeps the
 * result and writes it to the row given by dbID_.
 */
#include "src/data/BookshelfItem.h"

#include "src/data/BookModel.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"

std::shared_ptr<BookshelfItem> BookshelfItem::initWithBookModel(const BookModel& book) {
    auto item = std::make_shared<BookshelfItem>();
    if (book.doc()) {
        item->setItemType(TypeDocument);
        item->setItemID(book.doc()->documentID());
    } else {
        item->setItemType(TypeBook);
        item->setItemID(book.bookID());
    }
    return item;
}

QString BookshelfItem::displayName() {
    if (itemType_ == TypeDocument && book_ && book_->doc()) {
        // A document is named as its book everywhere: once its own title is known (a PDF's
        // is read later than its file name), the kept name follows.
        const QString name = derivedDisplayName();
        // Without this comparison each read of the name would write the row again.
        if (name != displayName_) {
            displayName_ = name;
            RXDBManager::sharedInstance().updateDisplayName(name, dbID_);
        }
        return displayName_;
    }
    // Null means not named yet. An empty stored name counts as a name and is returned as it is.
    if (!displayName_.isNull()) {
        return displayName_;
    }
    const QString derived = derivedDisplayName();
    // A null result, as when the book or folder is not loaded, is neither kept nor written, so a
    // later call tries again.
    if (!derived.isNull()) {
        displayName_ = derived;
        RXDBManager::sharedInstance().updateDisplayName(derived, dbID_);
    }
    return displayName_;
}

QString BookshelfItem::displayNameUnstored() const {
    if (itemType_ == TypeDocument && book_ && book_->doc()) {
        return derivedDisplayName();
    }
    return displayName_.isNull() ? derivedDisplayName() : displayName_;
}

QString BookshelfItem::derivedDisplayName() const {
    switch (itemType_) {
    case TypeBook:
        return book_ ? book_->title() : QString();
    case TypeDocument: {
        const Document* document = book_ ? book_->doc().get() : nullptr;
        if (!document) {
            return QString();
        }
        return document->bookNameNotNil();
    }
    case TypeAddBook:
        // Empty but not null, so callers take it as a name that was found.
        return QStringLiteral("");
    case TypeDirectory:
        return dirObj_ ? dirObj_->dirName() : QString();
    default:
        return QString();
    }
}

bool BookshelfItem::isEqual(const BookshelfItem& other) const {
    return itemType_ == other.itemType_ && itemID_ == other.itemID_;
}

QString BookshelfItem::description() const {
    return QStringLiteral("%1:%2").arg(itemID_).arg(itemType_);
}
