/*
 * Drives a CollectionView in a shown window and checks its cells, selection, updates, scrolling,
 * layouts and prefetching. Items is both data source and delegate: it supplies cells by text and
 * logs what it is told. Fixture joins it to the view, and a typical test changes the data, tells
 * the view, moves time on through EventInjector and then reads cells, frames or the log. Data and
 * announced changes have to agree, because the view checks its item counts against them. Many
 * expected numbers come from one grid: columns at x 0, 110 and 220, rows 110 apart.
 */
#include "platform/views/CollectionView.h"

#include "platform/views/ContentTouchDelay.h"

#include "platform/views/EventInjector.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace collectionviewtest {

namespace {

using platform::CollectionReusableView;
using platform::CollectionView;
using platform::CollectionViewCell;
using platform::EventInjector;
using platform::FlowLayout;
using platform::IndexPath;
using platform::LayoutAttributes;
using platform::View;

const QString kCell = QStringLiteral("cell");
const QString kHeader = QStringLiteral("header");

// A cell that shows which item it stands for.
class ItemCell : public CollectionViewCell {
public:
    explicit ItemCell(const QRectF& frame)
        : CollectionViewCell(frame) {}
    QString item;
    LayoutAttributes applied;

    void applyLayoutAttributes(const LayoutAttributes& attributes) override {
        applied = attributes;
    }
};

// Items named by text in sections; answers the collection and records what it is told.
class Items : public platform::CollectionViewDataSource, public platform::CollectionViewDelegate {
public:
    std::vector<std::vector<QString>> sections;
    QStringList log;
    // Counts cells made by the factory, not cells handed out, so it stands still while cells are
    // reused.
    int created = 0;
    bool withHeaders = false;
    bool logDisplays = false;
    std::set<IndexPath> unselectable;

    // Makes one section whose texts are the item numbers, so numbered(3) gives "0", "1", "2".
    // After a change to the data the text still tells which item a cell came from.
    static Items numbered(int count) {
        Items items;
        items.sections.emplace_back();
        for (int i = 0; i < count; ++i) {
            items.sections[0].push_back(QString::number(i));
        }
        return items;
    }

    int numberOfSections(CollectionView*) override { return int(sections.size()); }
    int numberOfItems(CollectionView*, int section) override {
        return int(sections[section].size());
    }
    CollectionViewCell* cellForItem(CollectionView* view, const IndexPath& path) override {
        auto* cell = static_cast<ItemCell*>(view->dequeueReusableCell(kCell, path));
        // Set each time a cell is handed out, since a reused one still holds the text of its
        // former item.
        cell->item = sections[path.section()][path.item()];
        return cell;
    }
    CollectionReusableView* viewForSupplementaryElement(CollectionView* view, const QString& kind,
                                                        const IndexPath& path) override {
        return withHeaders ? view->dequeueReusableSupplementaryView(kind, kHeader, path) : nullptr;
    }
    bool shouldSelectItem(CollectionView*, const IndexPath& path) override {
        return !unselectable.count(path);
    }
    void didSelectItem(CollectionView*, const IndexPath& path) override {
        log << QStringLiteral("select %1").arg(path.item());
    }
    void didDeselectItem(CollectionView*, const IndexPath& path) override {
        log << QStringLiteral("deselect %1").arg(path.item());
    }
    void willDisplayCell(CollectionView*, CollectionViewCell* cell, const IndexPath&) override {
        if (logDisplays) {
            log << QStringLiteral("display %1").arg(static_cast<ItemCell*>(cell)->item);
        }
    }
};

// A shown window with a 320 x 480 collection of 100 x 100 items, three to a row, 10 apart.
struct Fixture {
    // Takes the data by value. The view then keeps pointers to items, and its cell factory
    // captures this, so a Fixture has to stay where it was built. A layout passed in is handed to
    // the view; without one the default grid is used.
    explicit Fixture(Items data, platform::CollectionViewLayout* layout = nullptr)
        : items(std::move(data)) {
        window->makeKeyAndVisible();
        if (!layout) {
            auto* flow = new FlowLayout();
            flow->setItemSize(QSizeF(100, 100));
            layout = flow;
        }
        view = new CollectionView(QRectF(0, 0, 320, 480), layout);
        view->registerClass(kCell, [this] {
            ++items.created;
            return new ItemCell(QRectF());
        });
        view->registerSupplementaryClass(QString::fromLatin1(FlowLayout::kElementKindSectionHeader),
                                         kHeader, [] { return new CollectionReusableView(); });
        window->addSubview(view);
        view->setDelegate(&items);
        view->setDataSource(&items);
        injector = EventInjector(window.get());
    }
    // Cuts the view off from items first. The view itself goes with the window, and since members
    // are destroyed in reverse order, items outlives both.
    ~Fixture() {
        view->setDataSource(nullptr);
        view->setDelegate(nullptr);
    }

    // Moves time on by 3000 milliseconds, which the tests count on to outlast the update
    // animations.
    static void settle() { EventInjector::advance(3000); }
    // Takes the item before the section, the other way round from IndexPath, so cell(0, 1) is item
    // 0 of section 1. Gives null when the item has no shown cell.
    ItemCell* cell(int item, int section = 0) const {
        return static_cast<ItemCell*>(view->cellForItem(IndexPath(section, item)));
    }
    QStringList shownItems() const {
        QStringList names;
        for (CollectionViewCell* c : view->visibleCells()) {
            names << static_cast<ItemCell*>(c)->item;
        }
        return names;
    }
    // The layout answers in content coordinates, and the conversion turns them into the window's,
    // where the injector puts its touches. The item has to exist in section 0, as the optional is
    // read directly.
    QPointF centreOf(int item) const {
        return view->convertPointToView(view->layoutAttributesForItem(IndexPath(0, item))->center(),
                                        nullptr);
    }

    Items items;
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    CollectionView* view = nullptr;
    EventInjector injector;
};

// Fades items in from a point and shrinks them away; hides one item and lifts another.
class CustomLayout : public FlowLayout {
public:
    IndexPath hidden;
    IndexPath raised;

    std::vector<LayoutAttributes>
    layoutAttributesForElementsInRect(const QRectF& rect) const override {
        // Both this and the single-item query go through adjust(), so a cell placed from either
        // gets the same attributes. The qualified call is needed to reach the flow's own answer
        // instead of this override.
        auto attributes = FlowLayout::layoutAttributesForElementsInRect(rect);
        for (auto& a : attributes) {
            adjust(a);
        }
        return attributes;
    }
    std::optional<LayoutAttributes> layoutAttributesForItem(const IndexPath& path) const override {
        auto attributes = FlowLayout::layoutAttributesForItem(path);
        if (attributes) {
            adjust(*attributes);
        }
        return attributes;
    }
    std::optional<LayoutAttributes>
    initialLayoutAttributesForAppearingItem(const IndexPath& path) const override {
        auto attributes = layoutAttributesForItem(path);
        attributes->setCenter(QPointF(0, 0));
        attributes->setAlpha(0.5);
        return attributes;
    }
    std::optional<LayoutAttributes>
    finalLayoutAttributesForDisappearingItem(const IndexPath&) const override {
        // Ignores the path: each item that leaves heads for the same 10 x 10 frame at x 300 while
        // fading to nothing.
        LayoutAttributes gone = LayoutAttributes::forCell(IndexPath());
        gone.setFrame(QRectF(300, 0, 10, 10));
        gone.setAlpha(0);
        return gone;
    }

private:
    void adjust(LayoutAttributes& a) const {
        if (a.indexPath() == hidden) {
            a.setHidden(true);
        }
        if (a.indexPath() == raised) {
            a.setZIndex(5);
            a.setAlpha(0.5);
            a.setTransform(QTransform::fromScale(1.5, 1.5));
        }
    }
};

} // namespace

TEST(CollectionView, OnlyTheItemsInViewHaveCells) {
    Fixture f(Items::numbered(10000));
    EXPECT_EQ(f.view->visibleCells().size(), 15u) << "five rows of three";
    const int first = f.items.created;
    for (int step = 1; step <= 50; ++step) {
        f.view->setContentOffset(QPointF(0, step * 6543.0));
    }
    // Six rows can show at once: at 95 past a row's top, that row ends 5 lower and a sixth starts
    // at 550, above the bottom edge at 575. That is 18 cells against the first 15, so three more
    // may be made and the rest have to be reused.
    EXPECT_LE(f.items.created, first + 3);
    const auto paths = f.view->indexPathsForVisibleItems();
    ASSERT_FALSE(paths.empty());
    // The last offset is 50 * 6543 = 327150, which is 2974 rows of 110 and 10 more. Row 2974 is
    // therefore still partly in view, and its first item is 2974 * 3 = 8922.
    EXPECT_EQ(paths.front(), IndexPath(0, int(50 * 6543.0 / 110) * 3));
    ItemCell* shown = f.cell(paths.front().item());
    EXPECT_EQ(shown->item, QString::number(paths.front().item()));
    EXPECT_EQ(shown->frame(), f.view->layoutAttributesForItem(paths.front())->frame());
}

TEST(CollectionView, ContentSizeAndOffsetObserversFollowReloadsAndScrolling) {
    Fixture f(Items::numbered(30));
    QObject owner;
    std::vector<std::pair<QSizeF, QSizeF>> sizes;
    std::vector<std::pair<QPointF, QPointF>> offsets;
    f.view->contentSizeChanges().observe(
        &owner, [&](const QSizeF& old, const QSizeF& now) { sizes.emplace_back(old, now); });
    f.view->contentOffsetChanges().observe(
        &owner, [&](const QPointF& old, const QPointF& now) { offsets.emplace_back(old, now); });
    const QSizeF before = f.view->contentSize();
    f.items = Items::numbered(60);
    f.view->reloadData();
    f.view->layoutIfNeeded();
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].first, before);
    EXPECT_GT(sizes[0].second.height(), before.height());
    f.view->setContentOffset(QPointF(0, 200));
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0].second, QPointF(0, 200));
}

TEST(CollectionView, SelectionKeepsTheOrderOfPicking) {
    struct Case {
        const char* name;
        bool multiple;
        std::vector<int> taps;
        std::vector<int> selected;
        QStringList log;
    };
    // With single selection the old item is reported deselected before the new one is reported
    // selected. With multiple selection a second tap takes an item out, so taps 5, 0, 5 leave only
    // 0. The refused tap on 7 changes nothing and is not logged.
    const Case cases[] = {
        {"single", false, {4, 1}, {1}, {"select 4", "deselect 4", "select 1"}},
        {"multiple in order", true, {5, 0, 3}, {5, 0, 3}, {"select 5", "select 0", "select 3"}},
        {"multiple toggles", true, {5, 0, 5}, {0}, {"select 5", "select 0", "deselect 5"}},
        {"refused", true, {2, 7}, {2}, {"select 2"}},
    };
    for (const auto& c : cases) {
        Fixture f(Items::numbered(12));
        f.items.unselectable.insert(IndexPath(0, 7));
        f.view->setAllowsMultipleSelection(c.multiple);
        for (const int item : c.taps) {
            f.injector.tap(f.centreOf(item));
        }
        std::vector<IndexPath> expected;
        for (const int item : c.selected) {
            expected.emplace_back(0, item);
            EXPECT_TRUE(f.cell(item)->isSelected()) << c.name;
        }
        EXPECT_EQ(f.view->indexPathsForSelectedItems(), expected) << c.name;
        EXPECT_EQ(f.items.log, c.log) << c.name;
    }
}

TEST(CollectionView, AHighlightLastsWhileTheFingerIsDown) {
    Fixture f(Items::numbered(6));
    const int id = f.injector.touchDown(f.centreOf(2));
    EXPECT_FALSE(f.cell(2)->isHighlighted()) << "not before the list knows it is no drag";
    EventInjector::advance(std::lround(platform::ContentTouchDelay::kDelaySeconds * 1000));
    EXPECT_TRUE(f.cell(2)->isHighlighted());
    f.injector.touchUp(id);
    EXPECT_FALSE(f.cell(2)->isHighlighted());
    EXPECT_TRUE(f.cell(2)->isSelected());
}

TEST(CollectionView, BatchUpdatesMoveCellsThenSettleOnTheData) {
    Fixture f(Items::numbered(9));
    f.view->selectItem(IndexPath(0, 8), false, CollectionView::ScrollPositionNone);
    ItemCell* eight = f.cell(8);
    ItemCell* zero = f.cell(0);
    auto& data = f.items.sections[0];
    bool done = false;
    bool finished = false;
    const auto error = f.view->performBatchUpdates(
        [&] {
            // Delete "1", move "0" to the end, insert "new" at the front.
            data = {"new", "2", "3", "4", "5", "6", "7", "8", "0"};
            // Deletions and the start of a move use positions before the batch; insertions and the
            // end of a move use those after it. So "0" leaves old item 0 for new item 8 while
            // "new" takes new item 0, without the two paths clashing.
            f.view->deleteItems({IndexPath(0, 1)});
            f.view->moveItem(IndexPath(0, 0), IndexPath(0, 8));
            f.view->insertItems({IndexPath(0, 0)});
        },
        [&](bool ok) {
            done = true;
            finished = ok;
        });
    ASSERT_FALSE(error.has_value()) << error->message.toStdString();
    EXPECT_TRUE(f.view->isAnimatingUpdates());
    EventInjector::advance(150);
    // Half way, "8" is between its old place (item 8) and its new one (item 7).
    const QPointF now = eight->presentationPosition();
    EXPECT_GT(now.x(), 50);
    EXPECT_LT(now.x(), 270);
    EXPECT_FALSE(done);
    Fixture::settle();
    EXPECT_TRUE(done);
    EXPECT_TRUE(finished);
    EXPECT_EQ(f.cell(7), eight) << "moved items keep their cells";
    EXPECT_EQ(f.cell(8), zero);
    EXPECT_EQ(f.shownItems(), (QStringList{"new", "2", "3", "4", "5", "6", "7", "8", "0"}));
    EXPECT_EQ(f.view->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 7}}));
    for (CollectionViewCell* cell : f.view->visibleCells()) {
        EXPECT_EQ(cell->frame(),
                  f.view->layoutAttributesForItem(f.view->indexPathForCell(cell))->frame());
        EXPECT_EQ(cell->alpha(), 1);
    }
}

TEST(CollectionView, InconsistentBatchesAreErrorsNotCrashes) {
    using Code = platform::CollectionUpdate::Error::Code;
    struct Case {
        const char* name;
        std::function<void(Fixture&)> updates;
        Code code;
    };
    const Case cases[] = {
        {"insert without data", [](Fixture& f) { f.view->insertItems({IndexPath(0, 0)}); },
         Code::ItemCount},
        {"delete twice",
         [](Fixture& f) {
             f.items.sections[0].resize(4);
             f.view->deleteItems({IndexPath(0, 1), IndexPath(0, 1)});
         },
         Code::Conflict},
        {"move out of range",
         [](Fixture& f) { f.view->moveItem(IndexPath(0, 0), IndexPath(0, 9)); },
         Code::ItemOutOfRange},
        {"section vanished", [](Fixture& f) { f.items.sections.clear(); }, Code::SectionCount},
        {"insert into a missing section",
         [](Fixture& f) {
             f.items.sections[0].push_back("x");
             f.view->insertItems({IndexPath(3, 0)});
         },
         Code::SectionOutOfRange},
    };
    for (const auto& c : cases) {
        Fixture f(Items::numbered(5));
        // Optional, so that a completion never called can be told from one called with false.
        std::optional<bool> completion;
        const auto error =
            f.view->performBatchUpdates([&] { c.updates(f); }, [&](bool ok) { completion = ok; });
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_EQ(error->code, c.code) << c.name << ": " << error->message.toStdString();
        Fixture::settle();
        ASSERT_TRUE(completion.has_value()) << c.name;
        EXPECT_FALSE(*completion) << c.name;
        // Reloaded: the collection shows the data as it is now.
        const int total = f.items.sections.empty() ? 0 : int(f.items.sections[0].size());
        EXPECT_EQ(int(f.view->visibleCells().size()), total) << c.name;
    }
}

TEST(CollectionView, SingleChangesOutsideABatchAnswerTheirError) {
    Fixture f(Items::numbered(3));
    EXPECT_TRUE(f.view->deleteItems({IndexPath(0, 0)}).has_value());
    // The data may change before the call: the view still knows the three items it last read, and
    // 3 - 1 = 2 agrees with the one deletion.
    f.items.sections[0].erase(f.items.sections[0].begin());
    EXPECT_FALSE(f.view->deleteItems({IndexPath(0, 0)}).has_value());
    Fixture::settle();
    EXPECT_EQ(f.shownItems(), (QStringList{"1", "2"}));
}

TEST(CollectionView, SectionsInsertDeleteAndMove) {
    Items items;
    items.sections = {{"a"}, {"b", "c"}};
    Fixture f(std::move(items));
    f.items.sections = {{"b", "c"}, {"a"}};
    EXPECT_FALSE(f.view->moveSection(1, 0).has_value());
    Fixture::settle();
    EXPECT_EQ(f.cell(0, 1)->item, QStringLiteral("a"));
    // Nothing settles between this insertion and the deletion below, so the second change may
    // start while the first is still animating. The data goes from [n] [b c] [a] to [n] [a], and
    // the deleted section 1 is counted in the state after the insertion.
    f.items.sections.insert(f.items.sections.begin(), std::vector<QString>{"n"});
    EXPECT_FALSE(f.view->insertSections({0}).has_value());
    f.items.sections.erase(f.items.sections.begin() + 1);
    EXPECT_FALSE(f.view->deleteSections({1}).has_value());
    Fixture::settle();
    EXPECT_EQ(f.shownItems(), (QStringList{"n", "a"}));
}

TEST(CollectionView, LayoutsCanHideFadeTransformAndRaiseItems) {
    auto* layout = new CustomLayout();
    layout->setItemSize(QSizeF(100, 100));
    layout->hidden = IndexPath(0, 1);
    layout->raised = IndexPath(0, 2);
    Fixture f(Items::numbered(6), layout);
    EXPECT_TRUE(f.cell(1)->isHidden());
    ItemCell* raised = f.cell(2);
    EXPECT_EQ(raised->alpha(), 0.5);
    EXPECT_EQ(raised->zPosition(), 5);
    EXPECT_EQ(raised->transform(), QTransform::fromScale(1.5, 1.5));
    // Item 2 fills x 220 to 320 and y 0 to 100, so its centre is (270, 50). At 1.5 times the size
    // it reaches 75 each way, from 195 to 345 and from -25 to 125.
    EXPECT_EQ(raised->frame(), QRectF(195, -25, 150, 150)) << "scaled about its centre";
    EXPECT_EQ(raised->applied.zIndex(), 5) << "the cell saw its attributes";
    // A hidden item takes no taps.
    f.injector.tap(f.centreOf(1));
    EXPECT_TRUE(f.view->indexPathsForSelectedItems().empty());
    // The point lies in item 1, which spans x 110 to 210, and left of the enlarged item 2, which
    // starts at 195. Only the hidden item is there, so the answer is the default path.
    EXPECT_EQ(f.view->indexPathForItemAtPoint(QPointF(150, 50)), IndexPath());
}

TEST(CollectionView, LayoutsChooseWhereItemsAppearFromAndLeaveTo) {
    auto* layout = new CustomLayout();
    layout->setItemSize(QSizeF(100, 100));
    Fixture f(Items::numbered(3), layout);
    ItemCell* leaving = f.cell(2);
    f.items.sections[0] = {"new", "0", "1"};
    // The count is the same before and after: one item leaves old position 2 and one comes in at
    // new position 0, while "0" and "1" shift along.
    f.view->performBatchUpdates([&] {
        f.view->deleteItems({IndexPath(0, 2)});
        f.view->insertItems({IndexPath(0, 0)});
    });
    ItemCell* arriving = f.cell(0);
    ASSERT_NE(arriving, nullptr);
    // One millisecond in, both animations have hardly begun: the newcomer is near x 0 instead of
    // its resting 50, and the leaving cell, bound for alpha 0, is still nearly opaque.
    EventInjector::advance(1);
    EXPECT_LT(arriving->presentationPosition().x(), 20) << "starts from the layout's point";
    EXPECT_GT(leaving->presentationAlpha(), 0.9);
    Fixture::settle();
    EXPECT_EQ(arriving->center(), QPointF(50, 50));
    EXPECT_EQ(arriving->alpha(), 1);
    EXPECT_TRUE(leaving->isHidden()) << "kept for reuse once gone";
}

// A flow of 100 x 100 items under section headers 40 high.
FlowLayout* headedFlow() {
    auto* flow = new FlowLayout();
    flow->setItemSize(QSizeF(100, 100));
    flow->setHeaderReferenceSize(QSizeF(0, 40));
    return flow;
}

TEST(CollectionView, HeadersComeFromTheDataSource) {
    Items items = Items::numbered(4);
    items.withHeaders = true;
    Fixture f(std::move(items), headedFlow());
    const QString kind = QString::fromLatin1(FlowLayout::kElementKindSectionHeader);
    CollectionReusableView* header = f.view->supplementaryView(kind, IndexPath(0, 0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->frame(), QRectF(0, 0, 320, 40));
    EXPECT_EQ(header->reuseIdentifier(), kHeader);
    EXPECT_EQ(f.view->visibleSupplementaryViews(kind).size(), 1u);
    EXPECT_EQ(f.cell(0)->frame().top(), 40);
}

TEST(CollectionView, ScrollToItemPlacesIt) {
    struct Case {
        unsigned position;
        int item;
        qreal offset;
    };
    // Item 30 opens row 10 at 1100. Its centre at 1150 minus half the view gives 910, and its
    // bottom edge at 1200 minus 480 gives 720. Item 1 is in view already, so without a position
    // the offset stays 0.
    const Case cases[] = {
        {CollectionView::ScrollPositionTop, 30, 10 * 110},
        {CollectionView::ScrollPositionCenteredVertically, 30, 10 * 110 + 50 - 240},
        {CollectionView::ScrollPositionBottom, 30, 10 * 110 + 100 - 480},
        {CollectionView::ScrollPositionNone, 1, 0},
    };
    for (const auto& c : cases) {
        Fixture f(Items::numbered(300));
        f.view->scrollToItem(IndexPath(0, c.item), c.position, false);
        EXPECT_EQ(f.view->contentOffset().y(), c.offset) << c.position;
        EXPECT_NE(f.cell(c.item), nullptr);
    }
}

TEST(CollectionView, ANewLayoutMovesTheItemsToTheirNewPlaces) {
    Fixture f(Items::numbered(6));
    ItemCell* four = f.cell(4);
    auto* list = new FlowLayout();
    list->setItemSize(QSizeF(320, 44));
    list->setMinimumLineSpacing(0);
    QPointer<platform::CollectionViewLayout> old = f.view->collectionViewLayout();
    f.view->setCollectionViewLayout(list, true);
    EXPECT_EQ(f.view->collectionViewLayout(), list);
    EventInjector::advance(100);
    // Item 4 goes from centre (160, 160) in the grid to (160, 198) in the list, so only y can show
    // that it is still under way.
    EXPECT_NE(four->presentationPosition(), QPointF(160, 4 * 44 + 22));
    Fixture::settle();
    // Objects given to deleteLater() wait for the event loop, so pending deletions are delivered
    // here before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(four->center(), QPointF(160, 4 * 44 + 22));
    EXPECT_TRUE(old.isNull()) << "the collection let its old layout go";
}

TEST(CollectionView, ACollectionGoingAwayMidBatchLeavesNothingBehind) {
    // Lives outside the inner scope, because the completion holds a reference to it that must stay
    // good after the fixture is gone.
    bool called = false;
    {
        Fixture f(Items::numbered(9));
        f.items.sections[0].erase(f.items.sections[0].begin());
        f.view->performBatchUpdates([&] { f.view->deleteItems({IndexPath(0, 0)}); },
                                    [&](bool) { called = true; });
        EventInjector::advance(100);
    }
    EventInjector::advance(2000);
    testsupport::processEvents();
    EXPECT_FALSE(called) << "no completion for a collection that is gone";
}

TEST(CollectionView, MissingCellsBecomeEmptyCells) {
    // The view is built by hand below instead of with Fixture, which takes Items by value: a
    // Forgetful passed to it would be cut down to its Items part and lose this override.
    class Forgetful : public Items {
    public:
        CollectionViewCell* cellForItem(CollectionView*, const IndexPath&) override {
            return nullptr;
        }
    };
    Forgetful items;
    items.sections = {{"a", "b"}};
    auto window = std::make_unique<platform::Window>();
    window->makeKeyAndVisible();
    auto* flow = new FlowLayout();
    flow->setItemSize(QSizeF(100, 100));
    auto* view = new CollectionView(QRectF(0, 0, 320, 480), flow);
    window->addSubview(view);
    view->setDataSource(&items);
    EXPECT_EQ(view->visibleCells().size(), 2u);
    EXPECT_EQ(view->dequeueReusableCell(QStringLiteral("nothing"), IndexPath(0, 0)), nullptr);
    view->setDataSource(nullptr);
}

namespace {

// Turns of the event loop until the collection holds `count` cells made ahead (or 50 turns).
int prepareUntil(const CollectionView& view, int count) {
    // Cells are made ahead in turns of the event loop, so a turn may add some. The limit lets a
    // caller that expects 0 get its answer after 50 turns instead of waiting without end.
    for (int turn = 0; turn < 50 && view.preparedCellCount() < count; ++turn) {
        QCoreApplication::processEvents();
    }
    return view.preparedCellCount();
}

} // namespace

// With prefetching, once the content moved, the four rows of the screen below are made between
// frames, hidden, and shown by the scroll that reaches them without a cell being made then; the
// delegate hears of each cell's display only when it shows.
TEST(CollectionView, PrefetchingMakesTheNextScreensCellsAheadOfTheScroll) {
    Items items = Items::numbered(300);
    items.logDisplays = true;
    Fixture f(std::move(items));
    // At offset 10 rows 0 to 4 are in view, down to 490. The screen below, 490 to 970, touches
    // rows 5 to 8, the last one starting at 880, so 12 cells are expected later: items 15 to 26.
    f.view->setContentOffset(QPointF(0, 10));
    EXPECT_EQ(prepareUntil(*f.view, 1), 0) << "off by default";
    f.view->setPrefetchingEnabled(true);
    f.items.log.clear();
    EXPECT_EQ(prepareUntil(*f.view, 12), 12);
    EXPECT_EQ(f.view->visibleCells().size(), 15u);
    EXPECT_EQ(f.view->cellForItem(IndexPath(0, 20)), nullptr);
    EXPECT_TRUE(f.items.log.isEmpty()) << f.items.log.join(QLatin1Char(',')).toStdString();
    const int made = f.items.created;

    f.view->setContentOffset(QPointF(0, 500));
    EXPECT_EQ(f.items.created, made) << "the shown cells were made ahead";
    // From 500 to 980 rows 4 to 8 show. Row 4, starting with item 12, was in view before, and the
    // other four were made ahead.
    EXPECT_EQ(f.shownItems().first(), QStringLiteral("12"));
    EXPECT_TRUE(f.items.log.contains(QStringLiteral("display 15")));
    EXPECT_TRUE(f.items.log.contains(QStringLiteral("display 26")));
    for (CollectionViewCell* cell : f.view->visibleCells()) {
        EXPECT_FALSE(cell->isHidden());
    }

    // Scrolling back up, the rows above are made ahead instead.
    f.view->setContentOffset(QPointF(0, 5500));
    // The far jump down is followed by 10 points up, and it is this last direction that decides.
    // Rows 50 to 54 show at 5490, and the screen above, from 5010, touches rows 45 to 49.
    f.view->setContentOffset(QPointF(0, 5490));
    EXPECT_EQ(prepareUntil(*f.view, 15), 15) << "the five rows above";
    const IndexPath firstShown = f.view->indexPathsForVisibleItems().front();
    const int above = f.items.created;
    f.view->setContentOffset(QPointF(0, 5050));
    EXPECT_EQ(f.items.created, above);
    EXPECT_LT(f.view->indexPathsForVisibleItems().front().item(), firstShown.item());
}

// Section headers ahead are made ahead too, and shown by the scroll that reaches them.
TEST(CollectionView, PrefetchingMakesTheHeadersAheadToo) {
    Items items;
    for (int section = 0; section < 20; ++section) {
        items.sections.push_back({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    }
    items.withHeaders = true;
    Fixture f(std::move(items), headedFlow());
    const QString kind = QString::fromLatin1(FlowLayout::kElementKindSectionHeader);
    f.view->setPrefetchingEnabled(true);
    f.view->setContentOffset(QPointF(0, 10));
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    std::set<const View*> madeAhead;
    // Finds the headers made ahead as hidden subviews. Cells are reusable views too, so they have
    // to be filtered out.
    for (View* sub : f.view->subviews()) {
        if (sub->isHidden() && qobject_cast<CollectionReusableView*>(sub) &&
            !qobject_cast<CollectionViewCell*>(sub)) {
            madeAhead.insert(sub);
        }
    }
    // Each section is 140 high, a header of 40 and one row of 100, so headers start at 560, 700
    // and 840 for sections 4 to 6. The screen below ends at 970, short of the next one at 980.
    EXPECT_EQ(madeAhead.size(), 3u) << "the headers of sections 4 to 6";
    const QRectF fourth =
        f.view->layoutAttributesForSupplementaryElement(kind, IndexPath(4, 0))->frame();
    f.view->setContentOffset(QPointF(0, fourth.top() - 70));
    CollectionReusableView* header = f.view->supplementaryView(kind, IndexPath(4, 0));
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(madeAhead.count(header) > 0);
    EXPECT_FALSE(header->isHidden());
}

// Cells made ahead show the data as it is when they show: a reload or a batch lets them go.
TEST(CollectionView, PrefetchedCellsGoWithAReloadOrABatch) {
    Fixture f(Items::numbered(300));
    f.view->setPrefetchingEnabled(true);
    EXPECT_EQ(prepareUntil(*f.view, 1), 0) << "not before the content moves";
    f.view->setContentOffset(QPointF(0, 10));
    ASSERT_EQ(prepareUntil(*f.view, 12), 12);
    f.items.sections[0][20] = QStringLiteral("changed");
    f.view->reloadData();
    EXPECT_EQ(f.view->preparedCellCount(), 0);
    f.view->setContentOffset(QPointF(0, 550));
    EXPECT_EQ(f.cell(20)->item, QStringLiteral("changed"));

    // Goes back to 0 first, so that the step to 10 is a move downwards; straight from 550 it would
    // be upwards, and the rows above would be made instead.
    f.view->setContentOffset(QPointF(0, 0));
    f.view->setContentOffset(QPointF(0, 10));
    ASSERT_EQ(prepareUntil(*f.view, 12), 12);
    f.items.sections[0].insert(f.items.sections[0].begin(), QStringLiteral("new"));
    // Without animations the insertion is finished when the call returns, and the checks below can
    // follow at once. The switch is static and would carry over to other tests, so the check in
    // between uses EXPECT, which goes on to turn it back even on failure.
    platform::View::setAnimationsEnabled(false);
    EXPECT_FALSE(f.view->insertItems({IndexPath(0, 0)}).has_value());
    platform::View::setAnimationsEnabled(true);
    EXPECT_EQ(f.view->preparedCellCount(), 0);
    f.view->setContentOffset(QPointF(0, 560));
    // After the insertion item 20 is the old item 19. A cell left from before would still say
    // "changed", a text that has moved to item 21.
    EXPECT_EQ(f.cell(20)->item, QStringLiteral("19"));

    f.view->setPrefetchingEnabled(false);
    f.view->setContentOffset(QPointF(0, 0));
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(f.view->preparedCellCount(), 0);
}

} // namespace collectionviewtest
