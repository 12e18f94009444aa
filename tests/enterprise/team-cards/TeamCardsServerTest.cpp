// The team page's two cards that ask the store server, against a server of each case's own:
// the favourite-books ring from "tobBookScale" on the card service and the recommended column
// from "getColumnBookList" on the general gateway, per organisation of the signed-in member,
// for visitors and non-members, and when the request fails.

#include "tests/enterprise/room/RoomTestSupport.h"
#include "tests/enterprise/team-cards/TeamCardsSupport.h"

#include "src/enterprise/team/BSReadingBookListTableCell.h"
#include "src/enterprise/team/TeamLoveToReadCell.h"
#include "src/enterprise/team/TeamReadBookBaseCellDelegate.h"
#include "src/enterprise/team/TeamReadBookListCell.h"
#include "src/ui/QVPieChartDataItem.h"

#include <gtest/gtest.h>

namespace teamcardsservertest {

using roomtest::json;
using roomtest::kPine;
using roomtest::kStar;
using roomtest::text;
using teamcardssupport::hudText;

namespace {

// Function ids as the server's request log and fault queue know them: fault() queues failures by
// these names and calls() picks log entries by them, so a fault for one card's request leaves the
// other's alone.
constexpr char kScale[] = "tobBookScale";
constexpr char kColumn[] = "getColumnBookList";

// Stands in for the page that owns the card and counts the refresh calls. The tests expect exactly
// one after a successful load, and none when the ring ends up without data.
struct CountingOwner : TeamReadBookBaseCellDelegate {
    int refreshed = 0;
    void refreshTeamReadBookCell() override { ++refreshed; }
};

// Reads the ring's items in drawing order. The gaps between categories are items too, so four
// categories give eight values.
std::vector<double> valuesOf(const TeamLoveToReadCell& card) {
    std::vector<double> values;
    for (const auto& item : card.ringView()->dataArr()) {
        values.push_back(item->value());
    }
    return values;
}

// Takes the titles from allDataArr(), not dataArr(), so books beyond the rows on show are compared
// as well.
QStringList titlesOf(const TeamReadBookListCell& card) {
    QStringList titles;
    for (const auto& book : card.allDataArr()) {
        titles << book->ebookName();
    }
    return titles;
}

} // namespace

// SetUp of the base signs in the star member, so a test that never calls signIn() runs as a member
// of kStar.
class TeamCardsServerTest : public roomtest::RoomTest {
protected:
    // Runs while the base's server still exists, since the fixture's members are destroyed only
    // after TearDown. Moving the clock on by 2 seconds lets pending timers fire before the next
    // case.
    void TearDown() override {
        platform::ProgressHud::dismiss();
        roomtest::settle(2000);
    }

    // Runs the card's request to its end.
    template <class Card>
    void load(Card& card) {
        // The card must report loading as soon as reLoadData() returns; otherwise the wait below
        // would end at once, before any answer. The wait moves the test clock in steps of 50 ms,
        // and the last settle() handles events still queued when loading ends.
        card.reLoadData();
        ASSERT_TRUE(card.isLoading());
        ASSERT_TRUE(roomtest::waitFor([&] { return !card.isLoading(); }));
        roomtest::settle();
    }
    // Sets an organisation's book categories. Each entry is a pair of name and percentage, so
    // {"a", 30} is sent as {"name": "a", "percent": 30}; an empty list goes out as "[]".
    void setScale(qint64 company, const QVariantList& scale) {
        QVariantList named;
        for (const QVariant& entry : scale) {
            const QVariantList pair = entry.toList();
            named << QVariantMap{{QStringLiteral("name"), pair.value(0)},
                                 {QStringLiteral("percent"), pair.value(1)}};
        }
        const auto reply = server().hook("POST", QStringLiteral("/enterprise/book-scale"),
                                         {{QStringLiteral("company_id"), QString::number(company)},
                                          {QStringLiteral("scale"), json(named)}});
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
};

TEST_F(TeamCardsServerTest, TheRingShowsTheCategoriesOfTheMembersOwnOrganisation) {
    struct Case {
        const char* member;
        std::vector<double> values;
        const char* firstSlot;
        const char* firstPercentage;
        const char* books;
    };
    const Case cases[] = {
        // 34.6, 25.4, 22 and 18 per cent with four gaps of 2: 0.92 of each, last first.
        {roomtest::kStarMember, {16.56, 2, 20.24, 2, 23.368, 2, 31.832, 2}, "文学", "35%", "326本"},
        {roomtest::kPineMember, {38.4, 2, 57.6, 2}, "出版", "60%", "512本"},
    };
    for (const Case& c : cases) {
        // The session has to change before the card asks, because signIn() replaces both the
        // cookies and the installed user pin. Each round then builds a new card, so nothing
        // carries over from the previous member.
        signIn(text(c.member));
        TeamLoveToReadCell card;
        CountingOwner owner;
        card.setDelegate(&owner);
        load(card);
        const std::vector<double> values = valuesOf(card);
        ASSERT_EQ(values.size(), c.values.size()) << c.member;
        // The tolerance takes up floating-point error in the scaling. For the second member two
        // gaps of 2 leave 96 of 100, so 40 and 60 per cent become 38.4 and 57.6.
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_NEAR(values[i], c.values[i], 1e-3) << c.member << " " << i;
        }
        // The legend runs opposite to the ring: slot 0 holds the largest category, which is the
        // ring's last one. Its percentage is the unscaled share rounded to a whole number, so 34.6
        // reads 35% although its ring value is 31.832.
        EXPECT_EQ(card.legendSlot(0).title->text(), text(c.firstSlot));
        EXPECT_EQ(card.legendSlot(0).percentage->text(), text(c.firstPercentage));
        EXPECT_EQ(card.ringView()->descriptionLable()->text(), text(c.books));
        EXPECT_GT(card.getHeight(), 177);
        EXPECT_EQ(card.books().size(), 6);
        EXPECT_EQ(owner.refreshed, 1);
    }
    // The request names no organisation: only the common parameters go with it.
    for (const QVariantMap& body : calls(kScale)) {
        EXPECT_TRUE(body.isEmpty()) << json(body).toStdString();
    }
}

TEST_F(TeamCardsServerTest, TheRingDrawsOneOrFiveCategoriesAsTheServerSets) {
    struct Case {
        const char* name;
        QVariantList scale;
        std::size_t items;
        int shownSlots;
    };
    // A single category fills the ring without a gap, hence one item and not two. Five categories
    // give five values and five gaps, ten items, while the legend shows only four of them. With no
    // categories there is neither an item nor a legend entry.
    const Case cases[] = {
        {"one", {QVariantList{text("小说"), 100}}, 1, 1},
        {"five",
         {QVariantList{text("a"), 30}, QVariantList{text("b"), 25}, QVariantList{text("c"), 20},
          QVariantList{text("d"), 15}, QVariantList{text("e"), 10}},
         10,
         4},
        {"none", {}, 0, 0},
    };
    for (const Case& c : cases) {
        setScale(kStar, c.scale);
        TeamLoveToReadCell card;
        CountingOwner owner;
        card.setDelegate(&owner);
        load(card);
        EXPECT_EQ(card.ringView()->dataArr().size(), c.items) << c.name;
        int shown = 0;
        for (int slot = 0; slot < TeamLoveToReadCell::kLegendSlots; ++slot) {
            // In Qt, isHidden() is about the label's own state, so it works although the card
            // itself is never put on screen; isVisible() would be false for every slot.
            shown += card.legendSlot(slot).title->isHidden() ? 0 : 1;
        }
        EXPECT_EQ(shown, c.shownSlots) << c.name;
        // Compares two conditions, so it checks both directions: an empty ring must have no
        // height, and a ring with items must have some.
        EXPECT_EQ(card.getHeight() == 0, c.items == 0) << c.name;
    }
}

TEST_F(TeamCardsServerTest, ARingThatCannotLoadKeepsNoHeightAndOnlyATransportFailureSaysSo) {
    struct Case {
        const char* name;
        const char* member; // "" for a visitor
        const char* fault;  // nullptr for none
        bool hud;
    };
    // In the first three cases the card ends empty without a message; "5" is numeric, so fault()
    // queues it as a reply code. Only the last two, where no readable reply arrives, expect the
    // HUD.
    const Case cases[] = {
        {"visitor", "", nullptr, false},
        {"not a member", roomtest::kSoloReader, nullptr, false},
        {"server error", roomtest::kStarMember, "5", false},
        {"not JSON", roomtest::kStarMember, "nonjson", true},
        {"dropped", roomtest::kStarMember, "drop", true},
    };
    // The HUD shows over the app's window.
    teamcardssupport::PhoneStage stage;
    for (const Case& c : cases) {
        signIn(text(c.member));
        // Queued just before the load, so that the card's own request meets it. A single "drop"
        // becomes five queued faults, one for each attempt of the HTTP client; with fewer, a retry
        // could succeed and fill the ring.
        if (c.fault) {
            fault(kScale, QString::fromLatin1(c.fault));
        }
        TeamLoveToReadCell card;
        CountingOwner owner;
        card.setDelegate(&owner);
        load(card);
        // The HUD text may appear later than the end of loading, so cases that expect it wait for
        // it here. For the others the condition is true at once.
        ASSERT_TRUE(roomtest::waitFor([&] { return !c.hud || !hudText().isEmpty(); }))
            << c.name << " height " << card.getHeight() << " visible "
            << platform::ProgressHud::isVisible();
        EXPECT_EQ(card.getHeight(), 0) << c.name;
        EXPECT_TRUE(card.ringView()->dataArr().empty()) << c.name;
        EXPECT_EQ(!hudText().isEmpty(), c.hud) << c.name;
        EXPECT_EQ(owner.refreshed, 0) << c.name;
        // The HUD outlives the card. Without clearing it and letting a second pass, its text could
        // be taken for the next case's message.
        platform::ProgressHud::dismiss();
        roomtest::settle(1000);
    }
}

TEST_F(TeamCardsServerTest, TheColumnShowsTheOrganisationsBooksAndItsName) {
    struct Case {
        const char* member;
        int rows;
        int all;
        bool more;
        const char* title;
    };
    // The first organisation has four books, one more than the three rows on show, so the card
    // offers more. The second has exactly three, the largest list that fits without that offer.
    const Case cases[] = {
        {roomtest::kStarMember, 3, 4, true, "星河推荐书单"},
        {roomtest::kPineMember, 3, 3, false, "青松好书推荐"},
    };
    for (const Case& c : cases) {
        signIn(text(c.member));
        TeamReadBookListCell card;
        CountingOwner owner;
        card.setDelegate(&owner);
        load(card);
        EXPECT_EQ(card.dataArr().size(), c.rows) << c.member;
        EXPECT_EQ(card.allDataArr().size(), c.all) << c.member;
        EXPECT_EQ(card.isHasMoreData(), c.more);
        EXPECT_EQ(card.mainTitleView()->titleLab()->text(), text(c.title));
        // The fixed part of the height is 84, plus 36 when more books are on offer, which makes
        // 120. Both organisations show three rows, so only this part differs between them.
        EXPECT_DOUBLE_EQ(card.getHeight(),
                         (c.more ? 120 : 84) + 3 * BSReadingBookListTableCell::cellHeight());
        EXPECT_EQ(owner.refreshed, 1);
        ASSERT_FALSE(card.allDataArr().isEmpty());
        const auto& first = card.allDataArr().first();
        EXPECT_GT(first->ebookId(), 0);
        EXPECT_FALSE(first->imageUrl().isEmpty());
        EXPECT_GE(first->readingPercent(), 0);
        EXPECT_LE(first->readingPercent(), 1);
    }
    // Each organisation sees its own books only.
    signIn(text(roomtest::kStarMember));
    TeamReadBookListCell star;
    CountingOwner starOwner;
    star.setDelegate(&starOwner);
    load(star);
    // The first card keeps the list it has loaded while the session changes, so both
    // organisations' books can be compared below.
    signIn(text(roomtest::kPineMember));
    TeamReadBookListCell pine;
    CountingOwner pineOwner;
    pine.setDelegate(&pineOwner);
    load(pine);
    for (const QString& title : titlesOf(pine)) {
        EXPECT_FALSE(titlesOf(star).contains(title)) << title.toStdString();
    }
}

TEST_F(TeamCardsServerTest, AColumnWithoutNameOrBooksAndAFailedOneStaySilent) {
    // No name: the default title.
    const auto named =
        server().hook("POST", QStringLiteral("/enterprise/column"),
                      {{QStringLiteral("company_id"), QString::number(kStar)},
                       {QStringLiteral("books"),
                        json(QVariantList{QVariantMap{
                            {QStringLiteral("bookId"), 30221713},
                            {QStringLiteral("created"), QStringLiteral("2016-05-03 14:20:00")},
                            {QStringLiteral("reading"), 12},
                            {QStringLiteral("readed"), 1}}})}});
    ASSERT_TRUE(named.ok()) << named.body.toStdString();
    {
        // The block ends this card's life before the column is emptied for the cases below.
        TeamReadBookListCell card;
        CountingOwner owner;
        card.setDelegate(&owner);
        load(card);
        EXPECT_EQ(card.mainTitleView()->titleLab()->text(), text("Quiva阅读推荐"));
        ASSERT_EQ(card.dataArr().size(), 1);
        EXPECT_EQ(card.dataArr().first()->ebookId(), 30221713);
        // The server's "2016-05-03 14:20:00" is shown as a date only, with the time of day
        // dropped.
        EXPECT_EQ(card.dataArr().first()->created(), text("2016年05月03日"));
        EXPECT_DOUBLE_EQ(card.getHeight(), 84 + BSReadingBookListTableCell::cellHeight());
    }

    struct Case {
        const char* name;
        const char* member;
        const char* fault;
    };
    const Case cases[] = {
        {"empty column", roomtest::kStarMember, nullptr},
        {"visitor", "", nullptr},
        {"not a member", roomtest::kSoloReader, nullptr},
        {"server error", roomtest::kStarMember, "5"},
        {"dropped", roomtest::kStarMember, "drop"},
    };
    // Goes before the loop because the emptied column is what the first case loads. The list is
    // sent as JSON text, so no books is "[]" and not a missing field.
    const auto emptied = server().hook("POST", QStringLiteral("/enterprise/column"),
                                       {{QStringLiteral("company_id"), QString::number(kStar)},
                                        {QStringLiteral("books"), QStringLiteral("[]")}});
    ASSERT_TRUE(emptied.ok()) << emptied.body.toStdString();
    for (const Case& c : cases) {
        signIn(text(c.member));
        if (c.fault) {
            fault(kColumn, QString::fromLatin1(c.fault));
        }
        TeamReadBookListCell card;
        CountingOwner owner;
        card.setDelegate(&owner);
        load(card);
        EXPECT_EQ(card.getHeight(), 0) << c.name;
        EXPECT_TRUE(card.mainTitleView()->titleLab()->isHidden()) << c.name;
        EXPECT_TRUE(hudText().isEmpty()) << c.name;
    }
}

TEST_F(TeamCardsServerTest, AColumnAskedAgainDropsTheAnswerOfTheFirstRequest) {
    // The fault is queued for one request only: the first is held by the server and the second is
    // answered normally.
    fault(kColumn, QStringLiteral("hold"));
    TeamReadBookListCell card;
    CountingOwner owner;
    card.setDelegate(&owner);
    card.reLoadData();
    // Makes sure the first request has reached the server and taken the hold. If the second went
    // out earlier, it might be the one held.
    ASSERT_TRUE(roomtest::waitFor([&] { return held() == 1; }));
    // The second request cancels the first, whose answer never shows.
    card.reLoadData();
    // load() does not fit here, since the first request is deliberately left unanswered. The
    // refresh count shows that the second answer has arrived.
    ASSERT_TRUE(roomtest::waitFor([&] { return owner.refreshed == 1; }));
    server().releaseHeld();
    // Gives the released answer time to arrive. Had the card still accepted it, the count would
    // rise to 2.
    roomtest::settle(1000);
    EXPECT_EQ(owner.refreshed, 1);
    EXPECT_EQ(card.allDataArr().size(), 4);
}

} // namespace teamcardsservertest
