// The shelf entry model: what it stands for, its equality and its derived display name.

#include "tests/data/DataTestSupport.h"

#include "src/data/BookModel.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"

#include <gtest/gtest.h>

namespace bookshelfitemtest {

using namespace datatest;

// Without a document the entry takes the book type and the book's id. Once a document is set it
// decides both, so book id 12 gives way to document id 3.
TEST(BookshelfItem, MadeFromABookModelNamesItsDocumentOrBook) {
    BookModel book;
    book.setBookID(12);
    auto item = BookshelfItem::initWithBookModel(book);
    EXPECT_EQ(item->itemType(), BookshelfItem::TypeBook);
    EXPECT_EQ(item->itemID(), 12);
    // The entry records only which item it points to; the model it was made from is not attached.
    EXPECT_FALSE(item->book());

    book.setDoc(Document::initWithDocumentID(3));
    item = BookshelfItem::initWithBookModel(book);
    EXPECT_EQ(item->itemType(), BookshelfItem::TypeDocument);
    EXPECT_EQ(item->itemID(), 3);
    // The description joins the item id and the type number, here 3 and the document type's 1.
    EXPECT_EQ(item->description(), QStringLiteral("3:1"));
}

TEST(BookshelfItem, EqualityLooksAtTypeAndIDOnly) {
    // Neither entry sets a type at first, so both share the default and compare equal despite
    // different sequences and names.
    BookshelfItem a;
    a.setItemID(4);
    a.setSequence(1);
    BookshelfItem b;
    b.setItemID(4);
    b.setSequence(2);
    b.setDisplayName(QStringLiteral("x"));
    EXPECT_TRUE(a.isEqual(b));
    b.setItemType(BookshelfItem::TypeDocument);
    EXPECT_FALSE(a == b);
}

TEST(BookshelfItem, DisplayNameIsDerivedKeptAndStored) {
    // The rows start without a display name, so any name read back below was written by the
    // matching entry through its row id.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO bookshelf (id, item_type, item_id, user_pin) "
                                    "VALUES (1, 0, 5, 'p'), (2, 1, 6, 'p'), (3, 3, 7, 'p')")));
    const auto stored = [](int id) {
        return text(QStringLiteral("SELECT display_name FROM bookshelf WHERE id=?"), {id});
    };

    BookshelfItem book;
    book.setDbID(1);
    // A null answer is not kept: the same entry derives its name as soon as a book is attached.
    EXPECT_TRUE(book.displayName().isNull());
    auto model = std::make_shared<BookModel>();
    model->setTitle(QStringLiteral("Title"));
    book.setBook(model);
    EXPECT_EQ(book.displayName(), QStringLiteral("Title"));
    EXPECT_EQ(stored(1), QStringLiteral("Title"));
    // The first derived name sticks for a store book, so a later change of the model's title does
    // not reach the entry.
    model->setTitle(QStringLiteral("Changed"));
    EXPECT_EQ(book.displayName(), QStringLiteral("Title"));

    // A document without its own name shows its file name, as its book's title does.
    BookshelfItem document;
    document.setDbID(2);
    document.setItemType(BookshelfItem::TypeDocument);
    auto doc = Document::initWithDocumentID(6);
    doc->setFilePath(QStringLiteral("in/box.pdf"));
    document.setBook(BookModel::initWithDocument(doc));
    EXPECT_EQ(document.displayName(), QStringLiteral("box.pdf"));
    EXPECT_EQ(document.displayName(), document.book()->title());
    EXPECT_EQ(stored(2), QStringLiteral("box.pdf"));

    BookshelfItem folder;
    folder.setDbID(3);
    folder.setItemType(BookshelfItem::TypeDirectory);
    auto dir = std::make_shared<BookshelfDirItem>();
    dir->setDirName(QStringLiteral("Folder"));
    folder.setDirObj(dir);
    EXPECT_EQ(folder.displayName(), QStringLiteral("Folder"));
    EXPECT_EQ(stored(3), QStringLiteral("Folder"));

    // The add-book tile has no row: its empty name is kept and nothing is written.
    BookshelfItem tile;
    tile.setItemType(BookshelfItem::TypeAddBook);
    EXPECT_EQ(tile.displayName(), QStringLiteral(""));
    // Qt treats a null string and an empty one as equal, so the comparison above cannot tell them
    // apart; this check can.
    EXPECT_FALSE(tile.displayName().isNull());
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM bookshelf")), 3);
}

} // namespace bookshelfitemtest
