// The post cell factory against the seeded entries: the row kind each entry takes (comment
// entries whatever they comment on, the base row for an unknown kind), its height at the
// table's width, a kept cell handed out as it is, and the summary of deleted entries.

#include "src/community/feed/HomeTimelineBookCell.h"
#include "src/community/feed/HomeTimelineCommentCell.h"
#include "src/community/feed/HomeTimelineDynamicCell.h"
#include "src/community/feed/HomeTimelineNoteCell.h"
#include "src/community/feed/HomeTimelineRateCell.h"
#include "src/community/feed/HomeTimelineViewController.h"
#include "src/data/RXUser.h"

#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include "tests/community/PostCellTestSupport.h"

#include <typeinfo>

#include <gtest/gtest.h>

namespace postcellfactorytest {

using postcelltest::Device;

namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The factory's row for `tweet` in both forms is a `Cell` as wide as the table, under the
// kind's identifier, with the kind's height.
template <class Cell>
void expectRow(const std::shared_ptr<RXTweetInfo>& tweet, platform::TableView& table,
               const char* what) {
    const double width = table.bounds().width();
    for (const qint32 form :
         {HomeTimelineCell::CellTypeList, HomeTimelineCell::CellTypeDetailHead}) {
        const std::unique_ptr<HomeTimelineCell> cell(
            HomeTimelineViewController::generateCellWith(tweet, &table, form));
        ASSERT_TRUE(cell) << what;
        EXPECT_EQ(typeid(*cell), typeid(Cell)) << what;
        EXPECT_EQ(cell->reuseIdentifier(), QString::fromLatin1(Cell::kIdentifier)) << what;
        EXPECT_EQ(HomeTimelineViewController::cellIdentifierWith(tweet),
                  QString::fromLatin1(Cell::kIdentifier))
            << what;
        EXPECT_EQ(cell->cellType(), form) << what;
        EXPECT_EQ(cell->contentView()->frame().width(), width) << what;
        EXPECT_FALSE(cell->tweet()) << what << ": the caller sets the entry";
        EXPECT_EQ(HomeTimelineViewController::generateCellHeightWith(tweet, &table, form),
                  Cell::cellHeightForTweet(tweet, width, form))
            << what << " " << form;
    }
}

// A list of entries whose rows come from the factory.
class Rows : public platform::TableViewDataSource {
public:
    int numberOfRows(platform::TableView*, int) override { return int(entries.size()); }
    platform::TableViewCell* cellForRow(platform::TableView* table,
                                        const platform::IndexPath& indexPath) override {
        const auto& tweet = entries[size_t(indexPath.row())];
        HomeTimelineCell* cell = HomeTimelineViewController::generateCellWith(
            tweet, table, HomeTimelineCell::CellTypeList);
        cell->setTweet(tweet);
        return cell;
    }
    std::vector<std::shared_ptr<RXTweetInfo>> entries;
};

} // namespace

class PostCellFactory : public postcelltest::SeededEntries {};

TEST_F(PostCellFactory, EachEntryTakesTheRowOfItsKind) {
    ASSERT_TRUE(server_->isRunning()) << server_->startError().toStdString();
    using Expect = void (*)(const std::shared_ptr<RXTweetInfo>&, platform::TableView&, const char*);
    const struct {
        const char* guid;
        Expect expect;
    } cases[] = {
        {"tw01", &expectRow<HomeTimelineDynamicCell>},
        {"tw04", &expectRow<HomeTimelineDynamicCell>}, // with photos
        {"tw05", &expectRow<HomeTimelineBookCell>},
        {"tw07", &expectRow<HomeTimelineRateCell>},
        {"tw11", &expectRow<HomeTimelineNoteCell>},
        {"tw12", &expectRow<HomeTimelineNoteCell>}, // an underline
        // Comment entries, whatever they comment on.
        {"tw21", &expectRow<HomeTimelineCommentCell>},
        {"tw22", &expectRow<HomeTimelineCommentCell>},
        {"tw23", &expectRow<HomeTimelineCommentCell>},
        {"tw24", &expectRow<HomeTimelineCommentCell>},
        {"tw25", &expectRow<HomeTimelineCommentCell>},
        {"tw26", &expectRow<HomeTimelineCommentCell>},
        {"tw29", &expectRow<HomeTimelineCommentCell>},
    };
    for (const char* device : {"phone", "tablet"}) {
        Device shown(device);
        platform::TableView table(QRectF(0, 0, device[0] == 'p' ? 375 : 768, 600));
        for (const auto& c : cases) {
            const auto tweet = seeded(c.guid);
            ASSERT_TRUE(tweet) << c.guid;
            c.expect(tweet, table, c.guid);
        }
        // A kind outside the five, not a comment entry: the base row, 250 high.
        auto unknown = seeded("tw01");
        unknown->setType(RXTweetInfo::TypeUnknown);
        expectRow<HomeTimelineCell>(unknown, table, "unknown");
        EXPECT_EQ(HomeTimelineViewController::generateCellHeightWith(unknown, &table, 0), 250);
        EXPECT_EQ(HomeTimelineViewController::generateCellHeightWith(unknown, &table, 1), 250);
    }
}

TEST_F(PostCellFactory, AKeptCellIsHandedOutAsItIs) {
    ASSERT_TRUE(server_->isRunning());
    Device phone("phone");
    Rows rows;
    for (const char* guid : {"tw01", "tw05", "tw07", "tw11", "tw21", "tw24", "tw03", "tw15", "tw16",
                             "tw17", "tw19", "tw20", "tw40", "tw47", "tw58"}) {
        rows.entries.push_back(seeded(guid));
        ASSERT_TRUE(rows.entries.back()) << guid;
    }
    platform::Window window;
    window.makeKeyAndVisible();
    auto* table = new platform::TableView(QRectF(0, 0, 375, 667));
    window.addSubview(table);
    table->setRowHeight(200);
    table->setDataSource(&rows);
    table->reloadData();
    window.layoutIfNeeded();
    table->setContentOffset(QPointF(0, table->contentSize().height() - 667));
    window.layoutIfNeeded();
    ASSERT_GT(table->reusableCellCount(), 0);

    // The first rows scrolled away: their cells wait, each with the entry it showed. The
    // book share's row comes back for another share as it was.
    const int kept = table->reusableCellCount();
    const auto share = seeded("tw36");
    HomeTimelineCell* reused =
        HomeTimelineViewController::generateCellWith(share, table, HomeTimelineCell::CellTypeList);
    ASSERT_TRUE(reused);
    EXPECT_EQ(table->reusableCellCount(), kept - 1);
    EXPECT_EQ(typeid(*reused), typeid(HomeTimelineBookCell));
    ASSERT_TRUE(reused->tweet());
    EXPECT_EQ(reused->tweet()->guid(), QStringLiteral("tw05"));
    EXPECT_EQ(reused->cellType(), HomeTimelineCell::CellTypeList);
    table->setDataSource(nullptr);
}

TEST_F(PostCellFactory, DeletedEntriesSummariseAsDeleted) {
    ASSERT_TRUE(server_->isRunning());
    const struct {
        const char* guid;
        const char* summary;
    } cases[] = {
        {"tw21", "说得好！"},
        {"tw26", "道可道，非常道。"},
        // Comments on a deleted post and a deleted review.
        {"tw29", "动态已删除"},
        {"tw32", "动态已删除"},
        {"tw12", "做了划线｜道可道，非常道；名可名，非常名。"},
    };
    for (const auto& c : cases) {
        const auto tweet = seeded(c.guid);
        ASSERT_TRUE(tweet) << c.guid;
        EXPECT_EQ(HomeTimelineViewController::generateCellContentWith(tweet), utf8(c.summary))
            << c.guid;
    }
}

} // namespace postcellfactorytest
