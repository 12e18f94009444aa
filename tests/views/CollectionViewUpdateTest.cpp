/*
 * Checks how recorded deletions, insertions, moves and reloads are turned into a plan, or refused
 * with an error, without a view. A case records its changes in a CollectionUpdate and calls
 * resolve() with the item counts of each section before and after. The plan is then read
 * backwards, from new item to old, as a short text, or forwards through newPath(). Paths of
 * deletions, reloads and move starts belong to the old state, those of insertions and move ends to
 * the new one, whatever the order of recording.
 */
#include "platform/views/CollectionUpdate.h"

#include <gtest/gtest.h>

namespace collectionviewupdatetest {

using platform::CollectionUpdate;
using platform::IndexPath;
using Code = CollectionUpdate::Error::Code;

namespace {

// Lists the old path of every new item, section by section: "0.1 new 0.0 | new".
QString describeSources(const CollectionUpdate::Plan& plan) {
    // An invalid path marks an item with no old place. A new section without items gives an empty
    // part, so counts of {1, 0, 2} can read "0.0 |  | 1.0 1.1".
    QStringList sections;
    for (const auto& items : plan.itemSource) {
        QStringList parts;
        for (const auto& from : items) {
            parts << (from.isValid() ? QStringLiteral("%1.%2").arg(from.section()).arg(from.item())
                                     : QStringLiteral("new"));
        }
        sections << parts.join(QLatin1Char(' '));
    }
    return sections.join(QStringLiteral(" | "));
}

} // namespace

TEST(CollectionUpdate, ValidBatchesMapEveryOldItemToItsNewPlace) {
    struct Case {
        const char* name;
        std::vector<int> before;
        std::vector<int> after;
        std::function<void(CollectionUpdate&)> record;
        const char* sources;
    };
    const std::vector<Case> cases = {
        {"nothing", {3}, {3}, [](CollectionUpdate&) {}, "0.0 0.1 0.2"},
        {"insert at front",
         {2},
         {3},
         [](CollectionUpdate& u) {
             u.insertItem({0, 0});
         },
         "new 0.0 0.1"},
        {"delete middle",
         {3},
         {2},
         [](CollectionUpdate& u) {
             u.deleteItem({0, 1});
         },
         "0.0 0.2"},
        {"delete and insert name old and new positions",
         {3},
         {3},
         [](CollectionUpdate& u) {
             u.insertItem({0, 2}); // recorded first, still a position after the batch
             u.deleteItem({0, 0});
         },
         "0.1 0.2 new"},
        {"move forward",
         {4},
         {4},
         [](CollectionUpdate& u) {
             // Old items 1 to 3 keep their order and fill the places the move leaves free, 0 to 2.
             u.moveItem({0, 0}, {0, 3});
         },
         "0.1 0.2 0.3 0.0"},
        {"move backward",
         {4},
         {4},
         [](CollectionUpdate& u) {
             u.moveItem({0, 3}, {0, 1});
         },
         "0.0 0.3 0.1 0.2"},
        {"move across sections",
         {2, 1},
         {1, 2},
         [](CollectionUpdate& u) {
             // The item goes to place 1 of section 1, so the old 1.0 stays in front of it.
             u.moveItem({0, 0}, {1, 1});
         },
         "0.1 | 1.0 0.0"},
        {"reload keeps its place as a new item",
         {3},
         {3},
         [](CollectionUpdate& u) {
             u.reloadItem({0, 1});
         },
         "0.0 new 0.2"},
        {"insert section shifts the rest",
         {1, 2},
         {1, 0, 2},
         [](CollectionUpdate& u) { u.insertSection(1); },
         "0.0 |  | 1.0 1.1"},
        {"delete section",
         {1, 2, 1},
         {1, 1},
         [](CollectionUpdate& u) { u.deleteSection(1); },
         "0.0 | 2.0"},
        {"move section",
         {1, 2, 1},
         {2, 1, 1},
         [](CollectionUpdate& u) { u.moveSection(1, 0); },
         "1.0 1.1 | 0.0 | 2.0"},
        {"item changes in a moved section use old and new numbers",
         {1, 2},
         {3, 1},
         [](CollectionUpdate& u) {
             u.moveSection(1, 0);
             // Path {0, 0} is in the moved section under its new number: the two items that were
             // in section 1 follow the new one.
             u.insertItem({0, 0});
         },
         "new 1.0 1.1 | 0.0"},
    };
    for (const auto& c : cases) {
        CollectionUpdate update;
        c.record(update);
        const auto result = update.resolve(c.before, c.after);
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.error->message.toStdString();
        EXPECT_EQ(describeSources(*result.plan), QString::fromUtf8(c.sources)) << c.name;
        // The forward map agrees with the backward one.
        for (int s = 0; s < int(result.plan->itemSource.size()); ++s) {
            for (int i = 0; i < int(result.plan->itemSource[s].size()); ++i) {
                const IndexPath from = result.plan->itemSource[s][i];
                // Both maps have to agree where an item has an old place; new and reloaded ones
                // have none to look up. In "move forward" new item 3 comes from 0.0, so
                // newPath({0, 0}) has to be item 3.
                if (from.isValid()) {
                    EXPECT_EQ(result.plan->newPath(from), IndexPath(s, i)) << c.name;
                }
            }
        }
    }
}

TEST(CollectionUpdate, InconsistentBatchesAreErrorsNotCrashes) {
    struct Case {
        const char* name;
        std::vector<int> before;
        std::vector<int> after;
        std::function<void(CollectionUpdate&)> record;
        Code code;
    };
    const std::vector<Case> cases = {
        {"data grew without an insertion", {2}, {3}, [](CollectionUpdate&) {}, Code::ItemCount},
        {"deletion the data did not make",
         {2},
         {2},
         [](CollectionUpdate& u) {
             u.deleteItem({0, 0});
         },
         Code::ItemCount},
        {"move out of a section the data kept",
         {2, 1},
         {2, 1},
         [](CollectionUpdate& u) {
             // The total of three items is unchanged, but after this move section 0 would hold 1
             // and section 1 would hold 2, so counts have to be compared section by section.
             u.moveItem({0, 0}, {1, 0});
         },
         Code::ItemCount},
        {"section added without an insertion",
         {1},
         {1, 0},
         [](CollectionUpdate&) {},
         Code::SectionCount},
        {"delete beyond the old items",
         {2},
         {1},
         [](CollectionUpdate& u) {
             // The counts fit one deletion, 2 - 1 = 1, so only the path is wrong: old items end at
             // 1.
             u.deleteItem({0, 2});
         },
         Code::ItemOutOfRange},
        {"insert beyond the new items",
         {2},
         {3},
         [](CollectionUpdate& u) {
             u.insertItem({0, 3});
         },
         Code::ItemOutOfRange},
        {"negative item",
         {2},
         {1},
         [](CollectionUpdate& u) {
             u.deleteItem({0, -1});
         },
         Code::ItemOutOfRange},
        {"delete in a missing section",
         {2},
         {2},
         [](CollectionUpdate& u) {
             u.deleteItem({4, 0});
         },
         Code::SectionOutOfRange},
        {"delete a missing section",
         {2},
         {},
         [](CollectionUpdate& u) { u.deleteSection(1); },
         Code::SectionOutOfRange},
        {"same item deleted twice",
         {3},
         {1},
         [](CollectionUpdate& u) {
             // Two deletions fit the step from 3 to 1, so the conflict is found from the paths and
             // not the counts.
             u.deleteItem({0, 1});
             u.deleteItem({0, 1});
         },
         Code::Conflict},
        {"delete and move the same item",
         {3},
         {2},
         [](CollectionUpdate& u) {
             u.deleteItem({0, 1});
             u.moveItem({0, 1}, {0, 0});
         },
         Code::Conflict},
        {"two insertions at one place",
         {1},
         {3},
         [](CollectionUpdate& u) {
             u.insertItem({0, 0});
             u.insertItem({0, 0});
         },
         Code::Conflict},
        {"item deleted inside a deleted section",
         {2, 1},
         {1},
         [](CollectionUpdate& u) {
             // Deleting the section already takes its two items with it, so none of them may be
             // deleted singly as well.
             u.deleteSection(0);
             u.deleteItem({0, 0});
         },
         Code::Conflict},
        {"item inserted into an inserted section",
         {1},
         {1, 1},
         [](CollectionUpdate& u) {
             // An inserted section brings its items with it, as many as the new counts say, so
             // none may be inserted into it singly.
             u.insertSection(1);
             u.insertItem({1, 0});
         },
         Code::Conflict},
        {"section deleted and reloaded",
         {1, 1},
         {1},
         [](CollectionUpdate& u) {
             u.deleteSection(0);
             u.reloadSection(0);
         },
         Code::Conflict},
    };
    for (const auto& c : cases) {
        CollectionUpdate update;
        c.record(update);
        const auto result = update.resolve(c.before, c.after);
        ASSERT_FALSE(result.ok()) << c.name;
        ASSERT_TRUE(result.error.has_value()) << c.name;
        EXPECT_EQ(result.error->code, c.code)
            << c.name << ": " << result.error->message.toStdString();
        EXPECT_TRUE(result.error->message.startsWith(QStringLiteral("Invalid update: "))) << c.name;
    }
}

TEST(CollectionUpdate, ReloadsAreReportedWithTheirNewPlace) {
    CollectionUpdate update;
    update.reloadItem({0, 2});
    update.deleteItem({0, 0});
    update.reloadSection(1);
    update.insertSection(0);
    // Old section 0 becomes section 1 with 3 - 1 = 2 items, and old section 1 becomes section 2.
    // Old item 2 of section 0 moves up to place 1 once item 0 is gone, so its reload is reported
    // as {0, 2} to {1, 1}.
    const auto result = update.resolve({3, 2}, {0, 2, 2});
    ASSERT_TRUE(result.ok()) << result.error->message.toStdString();
    ASSERT_EQ(result.plan->reloadedItems.size(), 1u);
    EXPECT_EQ(result.plan->reloadedItems[0].first, IndexPath(0, 2));
    EXPECT_EQ(result.plan->reloadedItems[0].second, IndexPath(1, 1));
    ASSERT_EQ(result.plan->reloadedSections.size(), 1u);
    EXPECT_EQ(result.plan->reloadedSections[0], std::make_pair(1, 2));
    // Indexed by old section. A reloaded section counts as replaced, so it has -1 here and its new
    // number in reloadedSections.
    EXPECT_EQ(result.plan->sectionMap, (std::vector<int>{1, -1}));
    EXPECT_FALSE(result.plan->newPath({0, 0}).isValid());
}

TEST(CollectionUpdate, MergedBatchesResolveAsOne) {
    CollectionUpdate outer;
    outer.insertItem({0, 0});
    CollectionUpdate inner;
    inner.deleteItem({0, 1});
    outer.merge(inner);
    EXPECT_FALSE(outer.isEmpty());
    // The deletion keeps naming old item 1 after the merge, so old item 0 stays. Read as a
    // position after the insertion, it would have taken old item 0 and left "new 0.1".
    const auto result = outer.resolve({2}, {2});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(describeSources(*result.plan), QStringLiteral("new 0.0"));
    outer.clear();
    EXPECT_TRUE(outer.isEmpty());
}

} // namespace collectionviewupdatetest
