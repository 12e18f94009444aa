// Order keys of shelf lists: the key a moved item takes between its new neighbours, and the
// renumbering once a gap has been split too often.

#include "tests/bookshelf/ShelfTestSupport.h"

#include "src/controller/bookshelf/ShelfOrderKey.h"
#include "src/data/BookshelfDirItem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shelforderkeytest {

namespace {

using namespace shelftest;
using Items = ShelfOrderKey::Items;

// Builds lists in memory to test the key arithmetic alone, and uses real folder rows in the
// database to test a complete move. Lists are ordered by descending key. keyForMove returns a key
// for the new place, or nothing when no double fits there, in which case moveItem renumbers the
// list. A move must leave the list, its entries and the stored rows in the same order.
Items withKeys(std::initializer_list<double> keys) {
    Items items;
    qint64 id = 1;
    for (double key : keys) {
        auto item = std::make_shared<BookshelfItem>();
        item->setItemType(BookshelfItem::TypeBook);
        item->setItemID(id++);
        item->setSequence(key);
        items.push_back(item);
    }
    return items;
}

TEST(ShelfOrderKeyTest, AMovedItemTakesAKeyBetweenItsNewNeighbours) {
    struct Case {
        const char* what;
        std::size_t from;
        std::size_t to;
        double key;
    };
    // `to` is the row after the move, so the second neighbour depends on the direction. Moving 40
    // from row 0 to row 1 puts it between 30 and 20, giving 25; moving 10 from row 3 to row 1 puts
    // it between 40 and 30, giving 35.
    const Case cases[] = {
        {"to the first row: the old first key + 1", 2, 0, 41},
        {"to the last row: the old last key - 1", 0, 3, 9},
        {"towards the end: the mean of the target and the one after it", 0, 1, 25},
        {"towards the start: the mean of the target and the one before it", 3, 1, 35},
    };
    for (const Case& c : cases) {
        const Items items = withKeys({40, 30, 20, 10});
        EXPECT_EQ(ShelfOrderKey::keyForMove(items, c.from, c.to), c.key) << c.what;
    }
}

TEST(ShelfOrderKeyTest, AGapThatCanNoLongerBeSplitAsksForARenumbering) {
    const double a = 1e9;
    // The closest double below a. No double lies between the two, so their mean rounds to one of
    // them and would give two items the same key.
    const double b = std::nextafter(a, 0.0);
    const Items items = withKeys({a + 1, a, b, 5});
    // Moving the first item between a and its next lower neighbour.
    EXPECT_FALSE(ShelfOrderKey::keyForMove(items, 0, 1).has_value());
    // The list has four items, so row 5 doesn't exist. The answer is the same empty value as for a
    // full gap, so a caller can't tell the two apart by it.
    EXPECT_FALSE(ShelfOrderKey::keyForMove(items, 5, 1).has_value()) << "out of range";
}

class ShelfOrderKeyStoreTest : public ::testing::Test {
protected:
    void SetUp() override { logIn(); }
    static QString pin() { return QString::fromLatin1(kReader); }

    // Three folders on the reader's shelf: their entries are real shelf rows.
    static Items shelfRows() {
        for (const char* name : {"a", "b", "c"}) {
            BookshelfDirItem directory;
            directory.setDirName(QString::fromLatin1(name));
            EXPECT_GT(RXDBManager::sharedInstance().saveDirectoryToDB(directory, pin()), 0);
        }
        return RXDBManager::sharedInstance().bookshelfItemsWithUserPin(pin());
    }
    static QList<double> storedKeys(const Items& order) {
        const Items stored = RXDBManager::sharedInstance().bookshelfItemsWithUserPin(pin());
        QList<double> keys;
        // The result follows the order of the list passed in, not that of the database. Rows are
        // matched by id and type together, and an entry with no stored row adds no key.
        for (const auto& item : order) {
            for (const auto& row : stored) {
                if (row->itemID() == item->itemID() && row->itemType() == item->itemType()) {
                    keys << row->sequence();
                }
            }
        }
        return keys;
    }
};

TEST_F(ShelfOrderKeyStoreTest, OnlyTheMovedRowChangesInTheDatabase) {
    Items items = shelfRows();
    ASSERT_EQ(items.size(), 3u);
    const QList<double> before = storedKeys(items);
    // Moves the last row to the front and reorders `items` itself. After it, index 0 is the moved
    // row and indexes 1 and 2 are the former first and second, which must still have their old
    // keys.
    ASSERT_TRUE(ShelfOrderKey::moveItem(items, 2, 0, pin()));
    const QList<double> after = storedKeys(items);
    EXPECT_EQ(after[0], before[0] + 1);
    EXPECT_EQ(after[1], before[0]);
    EXPECT_EQ(after[2], before[1]);
}

TEST_F(ShelfOrderKeyStoreTest, RenumberingKeepsTheOrderWithKeysOneApart) {
    Items items = shelfRows();
    ASSERT_EQ(items.size(), 3u);
    // Squeeze the keys together, then move the last item into a gap no mean can split.
    const double a = 1e9;
    ASSERT_TRUE(
        RXDBManager::sharedInstance().moveItems(items, {a + 1, a, std::nextafter(a, 0.0)}, pin()));
    // moveItems wrote these keys to the database; the entries in memory get the same ones here, so
    // that moveItem starts from matching values.
    items[0]->setSequence(a + 1);
    items[1]->setSequence(a);
    items[2]->setSequence(std::nextafter(a, 0.0));
    // Keeps the old order, as moveItem rearranges `items`. The entries are shared pointers, so the
    // comparison below also shows that the same objects are still in the list.
    const Items before = items;
    ASSERT_TRUE(ShelfOrderKey::moveItem(items, 0, 1, pin()));
    EXPECT_EQ(items, (Items{before[1], before[0], before[2]}));
    // The new numbers run down from a in steps of one, leaving room for a mean between any two
    // rows again.
    EXPECT_EQ(storedKeys(items), (QList<double>{a, a - 1, a - 2}));
    const Items stored = RXDBManager::sharedInstance().bookshelfItemsWithUserPin(pin());
    ASSERT_EQ(stored.size(), 3u);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i]->itemID(), items[i]->itemID()) << "the database order is the list's";
    }
}

} // namespace

} // namespace shelforderkeytest
