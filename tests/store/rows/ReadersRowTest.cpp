// The readers row with readers from the store server ("getBookRecentlyUserInfos"): as many
// avatars as the width holds, the total in the title (none for 0), a shorter list replacing
// the avatars, and a tapped avatar handing its user to the page; the server's edge cases (a
// book without readers, an unknown book).

#include "tests/store/StoreCellsTestSupport.h"
#include "tests/store/StoreTestSupport.h"

#include "src/community/feed/TweetCellActionDelegate.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/data/RXUser.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/store/detail/BookDetailBothReadCell.h"

namespace readersrowtest {

namespace rowsreaders {

using storecells::Device;
using storecells::utf8;
using Users = BookDetailBothReadCell::Users;

// Stands in for the page as the cell's delegate. It keeps the sender and user of each tap in
// order, so a test can check how many taps arrived and who was handed over.
struct Page : TweetCellActionDelegate {
    std::vector<std::pair<platform::Control*, std::shared_ptr<RXUser>>> taps;
    void onUserBtnPressed(platform::Control* sender, const std::shared_ptr<RXUser>& user) override {
        taps.emplace_back(sender, user);
    }
};

// The outcome of one fetch. Both callbacks set `done`, but only the success one sets `ok` and only
// the failure one sets `code`, so a request that never answers leaves every default in place.
struct Readers {
    bool done = false;
    bool ok = false;
    qint64 code = 0;
    Users users;
    qint64 amount = 0;
};

class ReadersRowTest : public storetest::StoreServerTest {
protected:
    // The readers of a book as the detail page receives them.
    Readers fetch(qint64 bookId) {
        // Shared with both callbacks, so a reply that comes after the wait has given up still
        // writes to a live object and not to a finished stack frame.
        auto readers = std::make_shared<Readers>();
        ZODOdevAPIClient::defaultClient().POST(
            QStringLiteral("getBookRecentlyUserInfos"),
            QVariantMap{{QStringLiteral("bookId"), QString::number(bookId)}},
            [readers](const QVariant& reply) {
                const QVariantMap map = reply.toMap();
                // The server's order is kept, which the tests rely on when they name the first,
                // second or last reader.
                for (const QVariant& entry : map.value(QStringLiteral("userInfos")).toList()) {
                    readers->users.append(RXUser::initWithSquareUserDict(entry.toMap()));
                }
                // Read apart from the list, since the total need not equal the number of entries;
                // a reply without it gives 0.
                readers->amount = map.value(QStringLiteral("amount")).toLongLong();
                readers->ok = readers->done = true;
            },
            [readers](const NetError& error, const QVariant&) {
                readers->code = error.code;
                readers->done = true;
            });
        // An ASSERT cannot be used in a function that returns a value. After a timeout the
        // defaults go back, and the caller's own check of `ok` stops the test.
        EXPECT_TRUE(testsupport::waitUntil([readers] { return readers->done; }, 15000));
        return *readers;
    }
    static QList<int> tags(const BookDetailBothReadCell& cell) {
        QList<int> found;
        for (UserAvatarBtn* button : cell.allUserBtns()) {
            found << button->tag();
        }
        return found;
    }
};

TEST_F(ReadersRowTest, AvatarsFitTheWidthAndTheTitleCountsEveryReader) {
    const Readers readers = fetch(1);
    ASSERT_TRUE(readers.ok);
    ASSERT_EQ(readers.users.size(), 8);
    EXPECT_EQ(readers.amount, 8);
    EXPECT_EQ(readers.users.front()->nickName(), utf8("书虫小一"));
    EXPECT_EQ(readers.users.front()->userPin(), QStringLiteral("reader01"));
    EXPECT_FALSE(readers.users.front()->avatarURL().isEmpty());
    EXPECT_TRUE(readers.users.back()->avatarURL().isEmpty()); // reader05 has no avatar

    // The quotient is rounded down: 304 / 52 = 5.8 shows 5 and 359 / 52 = 6.9 shows 6. On the
    // tablet there is room for 10, so the number of readers is the limit instead.
    const struct {
        const char* device;
        double width;
        double m;
        qsizetype shown;
        double y;
    } cases[] = {
        {"phone", 320, 16, 5, 46},  // (320 - 16) / (36 + 16)
        {"phone", 375, 16, 6, 46},  // (375 - 16) / 52
        {"tablet", 768, 24, 8, 54}, // (768 - 24) / (45 + 24) = 10: all 8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " " << c.width);
        Device device(c.device);
        BookDetailBothReadCell cell(c.width, utf8(BookDetailBothReadCell::kReuseIdentifier));
        cell.setIconArray(readers.users);
        ASSERT_EQ(cell.allUserBtns().size(), c.shown);
        // The cell keeps only the users it shows, from the front of the list, so buttons and users
        // match by index.
        EXPECT_EQ(cell.allUserInfos(), readers.users.mid(0, c.shown));
        // Tags count up from 1000 by position: five avatars end at 1004.
        EXPECT_EQ(tags(cell).front(), 1000);
        EXPECT_EQ(tags(cell).back(), 1000 + int(c.shown) - 1);
        const double side = QEBConstants::avatarWidthInSingleTweet();
        // The gap between avatars equals the left margin, so the second one starts at 16 + 36 + 16
        // = 68 on the phone and 24 + 45 + 24 = 93 on the tablet.
        EXPECT_EQ(cell.allUserBtns()[1]->frame(), QRectF(c.m + side + c.m, c.y, side, side));
        EXPECT_EQ(BookDetailBothReadCell::cellHeight(), c.y == 46 ? 102 : 128);

        cell.setUserListAmount(readers.amount);
        // The title takes the total it was given, not the avatars on show: at width 320 there are
        // 5 avatars and it still says 8.
        EXPECT_EQ(cell.titleLb()->text(), utf8("TA们都读过（共8人读过）"));
    }
}

TEST_F(ReadersRowTest, AShorterListReplacesTheAvatarsAndATapHandsOverItsUser) {
    Device device("phone");
    const Readers many = fetch(1);
    const Readers few = fetch(2);
    ASSERT_TRUE(many.ok && few.ok);
    ASSERT_EQ(few.users.size(), 3);
    EXPECT_EQ(few.amount, 3);

    BookDetailBothReadCell cell(320, utf8(BookDetailBothReadCell::kReuseIdentifier));
    Page page;
    cell.setDelegate(&page);
    cell.setIconArray(many.users);
    ASSERT_EQ(cell.allUserBtns().size(), 5);
    // Becomes null if the button is deleted, so the check below accepts either a deleted button or
    // one taken off its parent.
    const QPointer<UserAvatarBtn> old = cell.allUserBtns().back();
    cell.setIconArray(few.users);
    testsupport::processEvents();
    ASSERT_EQ(cell.allUserBtns().size(), 3);
    EXPECT_TRUE(!old || !old->superview());
    int onRow = 0;
    // Counts the views really on the row, because the cell's own list could be right while old
    // avatars stayed behind; 5 old and 3 new would give 8.
    for (platform::View* view : cell.contentView()->subviews()) {
        onRow += qobject_cast<UserAvatarBtn*>(view) ? 1 : 0;
    }
    EXPECT_EQ(onRow, 3);

    // The second avatar, so that code always handing over the first user would fail here.
    UserAvatarBtn* second = cell.allUserBtns()[1];
    second->sendActionsForControlEvents(platform::Control::TouchUpInside);
    ASSERT_EQ(page.taps.size(), 1u);
    EXPECT_EQ(page.taps.front().first, second);
    EXPECT_EQ(page.taps.front().second->userPin(), QStringLiteral("reader04"));

    // A total of 0 leaves the title; no readers leave an empty strip.
    cell.setUserListAmount(0);
    EXPECT_EQ(cell.titleLb()->text(), utf8("TA们都读过"));
    cell.setIconArray({});
    EXPECT_TRUE(cell.allUserBtns().isEmpty());
    // A page that went away hears nothing.
    cell.setIconArray(few.users);
    // Cleared after the avatars were built, so the delegate has to be looked up at the tap and not
    // captured with the button. The count stays at the 1 from the earlier tap.
    cell.setDelegate(nullptr);
    cell.allUserBtns().front()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(page.taps.size(), 1u);
}

TEST_F(ReadersRowTest, ABookWithoutReadersAndAnUnknownBook) {
    // Empties book 3's readers on the server before the fetch, so the result does not depend on
    // the catalogue's starting data.
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/catalogue/readers"),
                          {{QStringLiteral("book_id"), QStringLiteral("3")},
                           {QStringLiteral("pins"), QString()}})
                    .ok());
    const Readers none = fetch(3);
    ASSERT_TRUE(none.ok);
    EXPECT_TRUE(none.users.isEmpty());
    EXPECT_EQ(none.amount, 0);
    // No readers is a success with an empty list, while an unknown book is a failure with its own
    // code; callers can tell the two apart by `ok`.
    const Readers unknown = fetch(987654321);
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.code, 80);
}

} // namespace rowsreaders

} // namespace readersrowtest
