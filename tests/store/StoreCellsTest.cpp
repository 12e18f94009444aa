// The store's cell family on its own: the class table's answers per device, a grid section laid
// out from them, the title rows' lines and the "更多" cut, the special-price title row and its
// countdown, the section background's lines per flag, the background layout's frames, the
// titled footer and the struck-through price label.

#include "tests/store/StoreCellsTestSupport.h"

#include "src/store/BSBasicCell.h"
#include "src/store/BSBookCoverCell.h"
#include "src/store/BSBookCoverWithPricesCell.h"
#include "src/store/BSBookListCell.h"
#include "src/store/BSBookListTitleCell.h"
#include "src/store/BSBookSetTitleCell.h"
#include "src/store/BSBookSetWithImageAndTitleCell.h"
#include "src/store/BSCellClassTable.h"
#include "src/store/BSLineLabel.h"
#include "src/store/BSSectionBackgroud.h"
#include "src/store/BSSectionHeader.h"
#include "src/store/BSSectionWithImageAndTitle.h"
#include "src/store/GSKSectionBackgroundFlowLayout.h"
#include "src/store/RXTimeLabelView.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/SingleLine.h"
#include "src/util/QEBConstants.h"

#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/FlowLayoutDelegate.h"
#include "platform/views/Screen.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace storecells {

// The class table is keyed by these strings. Taking them from the meta object keeps a test's key
// in step with the class when it is renamed; the list of plain names further down is what pins the
// spelling.
QString nameOf(const QMetaObject& meta) {
    return QString::fromLatin1(meta.className());
}

// ---- The class table ----

struct CoverRowCase {
    const char* device;
    int covers;
    double coverWidth;
    double spacing; // floor((window - tab bar - 2 × inset - covers × width) / (covers - 1))
};

class StoreCellsCoverRow : public ::testing::TestWithParam<CoverRowCase> {};

// The spacing is asked twice, once of the cell class and once of the table by name, since the page
// layout goes through the table and must get the same figure.
TEST_P(StoreCellsCoverRow, CountAndSpacingFollowTheScreen) {
    Device device(GetParam().device);
    EXPECT_EQ(BSBookSetTitleCell::coverCountInRow(), GetParam().covers);
    EXPECT_EQ(QEBConstants::bookWidthInShelf(), GetParam().coverWidth);
    EXPECT_EQ(BSBookSetTitleCell::minimumInteritemSpacing(), GetParam().spacing);
    EXPECT_EQ(BSCellClassTable::shared().minimumInteritemSpacing(
                  nameOf(BSBookSetTitleCell::staticMetaObject)),
              GetParam().spacing);
}

// Rounding down is what keeps the row whole. On the phone 3 × 102 + 2 × 18 = 342 fits the 343
// points between the margins, while 19 would need 344 and push the third cover to the next line.
INSTANTIATE_TEST_SUITE_P(
    Devices, StoreCellsCoverRow,
    ::testing::Values(CoverRowCase{"phone", 3, 102, 18},        // (375 - 32 - 306) / 2 = 18.5
                      CoverRowCase{"phone-small", 3, 80, 24},   // (320 - 32 - 240) / 2
                      CoverRowCase{"phone-large", 4, 80, 20},   // (414 - 32 - 320) / 3 = 20.67
                      CoverRowCase{"tablet", 5, 102, 36},       // (768 - 64 - 48 - 510) / 4 = 36.5
                      CoverRowCase{"tablet-large", 5, 102, 100} // (1024 - 64 - 48 - 510) / 4
                      ));

struct ClassCase {
    const QMetaObject* cell;
    const char* device;
    QSizeF size; // in a collection 400 wide
    platform::EdgeInsets insets;
    // True for the one class whose answer is computed from the screen; the others are expected to
    // give 0.
    bool spacingIsCoverSpacing;
};

class StoreCellsClassTable : public ::testing::TestWithParam<ClassCase> {};

TEST_P(StoreCellsClassTable, EachClassAnswersItsOwnSizes) {
    Device device(GetParam().device);
    const BSCellClassTable& table = BSCellClassTable::shared();
    const QString name = nameOf(*GetParam().cell);
    ASSERT_TRUE(table.contains(name)) << name.toStdString();
    // Only the width of 400 shows up in the results; the height of 900 appears in none of them.
    EXPECT_EQ(table.itemSizeInsize(name, QSizeF(400, 900)), GetParam().size);
    const platform::EdgeInsets insets = table.edgeInsets(name);
    EXPECT_EQ(insets.top, GetParam().insets.top);
    EXPECT_EQ(insets.left, GetParam().insets.left);
    EXPECT_EQ(insets.bottom, GetParam().insets.bottom);
    EXPECT_EQ(insets.right, GetParam().insets.right);
    EXPECT_EQ(table.minimumInteritemSpacing(name),
              GetParam().spacingIsCoverSpacing ? BSBookSetTitleCell::minimumInteritemSpacing() : 0);
}

// Three kinds of width can be read here. The set title row leaves its margins to the section
// insets: 400 - 2 × 16 = 368 and 400 - 2 × 24 = 352. The other title rows take all 400, as do book
// rows, which halve it on the tablet. Covers ignore the width.
INSTANTIATE_TEST_SUITE_P(
    Classes, StoreCellsClassTable,
    ::testing::Values(
        ClassCase{&BSBasicCell::staticMetaObject, "tablet", QSizeF(0, 0), {}, false},
        ClassCase{
            &BSBookSetTitleCell::staticMetaObject, "phone", QSizeF(368, 46), {0, 16, 0, 16}, true},
        ClassCase{
            &BSBookSetTitleCell::staticMetaObject, "tablet", QSizeF(352, 90), {0, 24, 0, 24}, true},
        ClassCase{&BSBookListTitleCell::staticMetaObject, "phone", QSizeF(400, 38), {}, false},
        ClassCase{&BSBookListTitleCell::staticMetaObject, "tablet", QSizeF(400, 82), {}, false},
        ClassCase{
            &BSBookSetWithImageAndTitleCell::staticMetaObject, "phone", QSizeF(400, 46), {}, false},
        ClassCase{&BSBookSetWithImageAndTitleCell::staticMetaObject,
                  "tablet",
                  QSizeF(400, 90),
                  {},
                  false},
        ClassCase{&BSBookListCell::staticMetaObject, "phone", QSizeF(400, 112), {}, false},
        ClassCase{&BSBookListCell::staticMetaObject, "tablet", QSizeF(200, 152), {}, false},
        ClassCase{&BSBookCoverCell::staticMetaObject, "tablet", QSizeF(102, 228), {}, false},
        ClassCase{
            &BSBookCoverWithPricesCell::staticMetaObject, "tablet", QSizeF(102, 248), {}, false}));

TEST(StoreCellsClassTableNames, EveryStoreCellIsInTheTable) {
    const QStringList names = BSCellClassTable::shared().names();
    for (const char* name : {"BSBasicCell", "BSBookSetTitleCell", "BSBookListTitleCell",
                             "BSBookSetWithImageAndTitleCell", "BSBookListCell", "BSBookCoverCell",
                             "BSBookCoverWithPricesCell", "BSScrollBannerCell", "BSTagCell",
                             "BSFatTagCell", "BSScrollBookCoverCell", "BSSpecialCollectionCell"}) {
        // Asks for presence and not for an equal list, so further classes may be added to the
        // table without touching this test.
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    }
}

TEST(StoreCellsClassTableNames, AnUnknownNameAnswersAsTheBaseCell) {
    Device device("tablet");
    const BSCellClassTable& table = BSCellClassTable::shared();
    const QString unknown = QStringLiteral("NoSuchCell");
    EXPECT_FALSE(table.contains(unknown));
    // An unknown name gives a zero size instead of failing, so a section that names such a cell
    // can still be laid out, with nothing in that place.
    EXPECT_EQ(table.itemSizeInsize(unknown, QSizeF(700, 900)), QSizeF(0, 0));
    EXPECT_EQ(table.itemSizeInsizeWithShowInfo(unknown, QStringLiteral("author")), QSizeF(0, 0));
    EXPECT_TRUE(table.edgeInsets(unknown).isZero());
    EXPECT_EQ(table.minimumInteritemSpacing(unknown), 0);
    EXPECT_EQ(table.cellClass(unknown).name, nameOf(BSBasicCell::staticMetaObject));
    // The title cells answer no hint size of their own: the base's zero.
    EXPECT_EQ(table.itemSizeInsizeWithShowInfo(nameOf(BSBookSetTitleCell::staticMetaObject),
                                               QStringLiteral("author")),
              QSizeF(0, 0));
}

// A store page in small: sections of cell class names, a footer height per section, the table
// answering every size, and a background behind each section.
class StoreCellsPage : public platform::CollectionViewDataSource,
                       public platform::FlowLayoutDelegate {
public:
    // The ids and the kinds are separate: the kind says what the layout places, the id which
    // registered class fills it. Both are needed at registration and again when a view is
    // dequeued.
    static constexpr const char* kBackgroundId = "background";
    static constexpr const char* kFooterId = "footer";

    struct Section {
        std::vector<QString> items;
        // Read for cover cells alone, to choose how many lines they get; the other classes are
        // sized from the page.
        QString hint;
        double footer = 0;
    };

    StoreCellsPage(double width, std::vector<Section> sections)
        : sections_(std::move(sections)) {
        layout_ = new GSKSectionBackgroundFlowLayout();
        layout_->setMinimumLineSpacing(0);
        // 3000 points of height keep every section of these small pages in view, so a single
        // layout pass covers all their elements without scrolling.
        view_ = std::make_unique<platform::CollectionView>(QRectF(0, 0, width, 3000), layout_);
        // Registration comes before the data source and the first layout, because that pass
        // already dequeues cells and section views by id.
        table_.registerCells(*view_);
        view_->registerSupplementaryClass(
            QString::fromLatin1(GSKSectionBackgroundFlowLayout::kElementKindSectionBackground),
            QString::fromLatin1(kBackgroundId), [] { return new BSSectionBackgroud(); });
        view_->registerSupplementaryClass(
            QString::fromLatin1(platform::FlowLayout::kElementKindSectionFooter),
            QString::fromLatin1(kFooterId), [] { return new BSSectionHeader(); });
        // From the next layout on the collection calls back into this object, so the sections are
        // already moved in and the table bound by now.
        view_->setDataSource(this);
        view_->setDelegate(this);
        view_->layoutIfNeeded();
    }

    platform::CollectionView& view() { return *view_; }
    GSKSectionBackgroundFlowLayout& layout() { return *layout_; }
    QRectF itemFrame(int section, int item) {
        return layout_->layoutAttributesForItem(platform::IndexPath(section, item))->frame();
    }

    int numberOfSections(platform::CollectionView*) override { return int(sections_.size()); }
    int numberOfItems(platform::CollectionView*, int section) override {
        return int(sections_[section].items.size());
    }
    platform::CollectionViewCell* cellForItem(platform::CollectionView* view,
                                              const platform::IndexPath& path) override {
        return table_.dequeueCell(*view, nameAt(path), path);
    }
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* view, const QString& kind,
                                const platform::IndexPath& path) override {
        // Two kinds are registered, so whatever is not a footer is taken for the background.
        const bool footer = kind == QLatin1String(platform::FlowLayout::kElementKindSectionFooter);
        return view->dequeueReusableSupplementaryView(
            kind, QString::fromLatin1(footer ? kFooterId : kBackgroundId), path);
    }
    std::optional<QSizeF> sizeForItem(platform::CollectionView* view,
                                      platform::CollectionViewLayout*,
                                      const platform::IndexPath& path) override {
        const QString name = nameAt(path);
        // Covers answer from the hint, the others from the page's size.
        if (table_.cellClass(name).name == nameOf(BSBookCoverCell::staticMetaObject)) {
            return table_.itemSizeInsizeWithShowInfo(name, sections_[path.section()].hint);
        }
        return table_.itemSizeInsize(name, view->bounds().size());
    }
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView*,
                                                        platform::CollectionViewLayout*,
                                                        int section) override {
        // The first item speaks for the whole section. With a title row in front, its margins and
        // the cover spacing apply to the covers after it as well; without that the first cover
        // would start at 0 instead of 16.
        return table_.edgeInsets(firstOf(section));
    }
    std::optional<qreal> minimumInteritemSpacingForSection(platform::CollectionView*,
                                                           platform::CollectionViewLayout*,
                                                           int section) override {
        return table_.minimumInteritemSpacing(firstOf(section));
    }
    std::optional<QSizeF> referenceSizeForFooter(platform::CollectionView*,
                                                 platform::CollectionViewLayout*,
                                                 int section) override {
        return QSizeF(0, sections_[section].footer);
    }

private:
    QString nameAt(const platform::IndexPath& path) const {
        return sections_[path.section()].items[path.item()];
    }
    QString firstOf(int section) const {
        const auto& items = sections_[section].items;
        // An empty section has no first item, and front() on an empty vector is undefined.
        return items.empty() ? QString() : items.front();
    }

    const BSCellClassTable& table_ = BSCellClassTable::shared();
    std::vector<Section> sections_;
    GSKSectionBackgroundFlowLayout* layout_ = nullptr;
    // Declared last and so destroyed first, while the sections and the table it asks through the
    // callbacks are still there.
    std::unique_ptr<platform::CollectionView> view_;
};

// Item 0 is the title row and the covers start at item 1, which is why the grid test looks at
// items 1 to perRow.
std::vector<QString> titleAndCovers(int covers) {
    std::vector<QString> items{nameOf(BSBookSetTitleCell::staticMetaObject)};
    items.insert(items.end(), covers, nameOf(BSBookCoverCell::staticMetaObject));
    return items;
}

// How many items of a section stand on the line of item `first`.
int itemsOnLineOf(StoreCellsPage& page, int section, int first, int count) {
    // Items share a line when their tops are equal, so this holds for rows of equal height. count
    // is one past the last item index: seven covers and a title give 8.
    int on = 0;
    for (int item = first; item < count; ++item) {
        on += page.itemFrame(section, item).top() == page.itemFrame(section, first).top() ? 1 : 0;
    }
    return on;
}

struct GridCase {
    const char* device;
    double pageWidth; // the window less the tablet's tab bar
};

class StoreCellsGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(StoreCellsGrid, ATitleRowThenRowsOfTheScreensCoverCount) {
    Device device(GetParam().device);
    const int perRow = BSBookSetTitleCell::coverCountInRow();
    // Seven covers leave a full first row on each device, since the largest count is five, and a
    // second row that must not be counted.
    StoreCellsPage page(GetParam().pageWidth, {{titleAndCovers(7), QString(), 0}});
    const double side = ListCellStyle::isPad() ? 24 : 16;
    EXPECT_EQ(page.itemFrame(0, 0),
              QRectF(side, 0, GetParam().pageWidth - 2 * side, ListCellStyle::isPad() ? 90 : 46));
    EXPECT_EQ(itemsOnLineOf(page, 0, 1, 8), perRow);
    EXPECT_EQ(page.itemFrame(0, 1).left(), side);
    // Item perRow is the last cover of the first row, because the title took index 0. Its right
    // edge meets the margin, so the row fills the width.
    EXPECT_EQ(page.itemFrame(0, perRow).right(), GetParam().pageWidth - side);
    // The spare room of a full row is at least the minimum spacing between covers.
    const double gap = page.itemFrame(0, 2).left() - page.itemFrame(0, 1).right();
    // The layout shares out the room the rounding left. On the phone (375 - 32 - 306) / 2 = 18.5,
    // which is at least 18 and below 19; on the small phone the division comes out even at 24.
    EXPECT_GE(gap, BSBookSetTitleCell::minimumInteritemSpacing());
    EXPECT_LT(gap, BSBookSetTitleCell::minimumInteritemSpacing() + 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, StoreCellsGrid,
                         ::testing::Values(GridCase{"phone", 375}, GridCase{"phone-large", 414},
                                           GridCase{"phone-small", 320}, GridCase{"tablet", 704}));

// ---- The background layout ----

TEST(StoreCellsBackgroundLayout, EachSectionsBackgroundRunsFromItsFirstItemToItsFooter) {
    // Three sections that differ in what bounds them: cells and a footer, a footer with no cells,
    // and cells with no footer.
    Device device("phone");
    StoreCellsPage page(
        375, {{titleAndCovers(4), QString(), 30},
              {{}, QString(), 20},
              {{nameOf(BSBookListCell::staticMetaObject), nameOf(BSBookListCell::staticMetaObject)},
               QString(),
               0}});
    GSKSectionBackgroundFlowLayout& layout = page.layout();
    const platform::LayoutAttributes first = layout.backgroundAttributes(0);
    EXPECT_EQ(first.elementKind(),
              QString::fromLatin1(GSKSectionBackgroundFlowLayout::kElementKindSectionBackground));
    EXPECT_EQ(first.indexPath(), platform::IndexPath(0, 0));
    EXPECT_EQ(first.zIndex(), -1);
    EXPECT_FALSE(first.isHidden());
    // Four covers at three a row put item 4 alone on the second line, so its bottom is the lowest
    // cell edge; the 30 of the footer is added to that.
    EXPECT_EQ(first.frame(), QRectF(0, 0, 375, page.itemFrame(0, 4).bottom() + 30));
    // A section without items keeps a zero frame; the next starts at its first item.
    EXPECT_EQ(layout.backgroundAttributes(1).frame(), QRectF());
    EXPECT_EQ(layout.backgroundAttributes(2).frame(),
              QRectF(0, page.itemFrame(2, 0).top(), 375, 2 * 112));

    // The layout's own insets widen the background by its top and bottom.
    layout.setSectionInset(platform::EdgeInsets(5, 0, 7, 0));
    page.view().layoutIfNeeded();
    // The cells still get their insets from the delegate; the layout's own insets act on the
    // background alone. For two rows of 112 it starts 5 higher and is 224 + 5 + 7 = 236 high.
    EXPECT_EQ(layout.backgroundAttributes(2).frame(),
              QRectF(0, page.itemFrame(2, 0).top() - 5, 375, 2 * 112 + 12));

    // Asked by kind, and once per section with elements in the rectangle.
    EXPECT_EQ(
        layout
            .layoutAttributesForSupplementaryView(
                QString::fromLatin1(GSKSectionBackgroundFlowLayout::kElementKindSectionBackground),
                platform::IndexPath(2, 0))
            ->frame(),
        layout.backgroundAttributes(2).frame());
    // The footer kind still has to reach the flow layout's own answer, since the subclass adds a
    // kind and must not swallow the others.
    EXPECT_EQ(layout
                  .layoutAttributesForSupplementaryView(
                      QString::fromLatin1(platform::FlowLayout::kElementKindSectionFooter),
                      platform::IndexPath(0, 0))
                  ->frame()
                  .height(),
              30);
    int backgrounds = 0;
    std::set<int> sections;
    for (const auto& element : layout.layoutAttributesForElementsInRect(QRectF(0, 0, 375, 3000))) {
        if (element.elementKind() ==
            QLatin1String(GSKSectionBackgroundFlowLayout::kElementKindSectionBackground)) {
            // Counting and collecting go together: three hits on three different sections rule out
            // a background listed twice, as could happen when a section has several elements.
            // Section 1 qualifies through its footer.
            ++backgrounds;
            sections.insert(element.indexPath().section());
        }
    }
    EXPECT_EQ(backgrounds, 3);
    EXPECT_EQ(sections, (std::set<int>{0, 1, 2}));
    // Only the sections with elements in a rectangle get their background.
    const QRectF lastOnly(0, page.itemFrame(2, 1).top(), 375, 10);
    // The strip is the top 10 points of the last cell, which touches no element of the sections
    // above.
    backgrounds = 0;
    for (const auto& element : layout.layoutAttributesForElementsInRect(lastOnly)) {
        if (element.elementKind() ==
            QLatin1String(GSKSectionBackgroundFlowLayout::kElementKindSectionBackground)) {
            ++backgrounds;
            EXPECT_EQ(element.indexPath().section(), 2);
        }
    }
    EXPECT_EQ(backgrounds, 1);
    // The collection puts the view behind the section's cells.
    page.view().layoutElements();
    auto* background = page.view().supplementaryView(
        QString::fromLatin1(GSKSectionBackgroundFlowLayout::kElementKindSectionBackground),
        platform::IndexPath(2, 0));
    ASSERT_NE(background, nullptr);
    EXPECT_NE(qobject_cast<BSSectionBackgroud*>(background), nullptr);
    EXPECT_EQ(background->frame(), layout.backgroundAttributes(2).frame());
}

// ---- Title rows ----

const char* const kLongMore = "查看更多精彩好书，每周更新，不容错过的经典作品与新书推荐";

struct TitleRowCase {
    const char* device;
    bool list;
    // Width of the page. The cell's own width comes from its size method: 375 stays 375 for the
    // list row and becomes 343 for the set row.
    double rowWidth;
};

class StoreCellsTitleRow : public ::testing::TestWithParam<TitleRowCase> {};

TEST_P(StoreCellsTitleRow, OneTextLineWithTheMoreTextCutAtHalfTheRow) {
    Device device(GetParam().device);
    const bool pad = ListCellStyle::isPad();
    // The list row is held as the set row it derives from, but the size methods are static and not
    // chosen by the object, so each branch names its class.
    std::unique_ptr<BSBookSetTitleCell> cell;
    QSizeF size;
    if (GetParam().list) {
        cell = std::make_unique<BSBookListTitleCell>();
        size = BSBookListTitleCell::itemSizeInsize(QSizeF(GetParam().rowWidth, 0));
    } else {
        cell = std::make_unique<BSBookSetTitleCell>();
        size = BSBookSetTitleCell::itemSizeInsize(QSizeF(GetParam().rowWidth, 0));
    }
    cell->setFrame(QRectF(QPointF(), size));
    cell->setTitle(utf8("今日推荐"));
    cell->layoutIfNeeded();

    const double w = size.width();
    // The list row spans the page and keeps its own margin. The set row sits inside the section's
    // insets, so a margin here would indent it twice.
    const double left = GetParam().list ? (pad ? 24 : 16) : 0;
    const double bottomMargin = GetParam().list ? (pad ? 16 : 8) : (pad ? 24 : 16);
    // Centre line shared by title, arrow and more text. All four cases meet in two values: 46 - 16
    // - 7 and 38 - 8 - 7 give 23 on the phone, 90 - 24 - 9 and 82 - 16 - 9 give 57 on the tablet.
    const double y = size.height() - bottomMargin - (pad ? 9 : 7);
    const QRectF title = cell->titleL()->frame();
    const QRectF arrow = cell->arrow()->frame();
    const QRectF more = cell->moreL()->frame();
    EXPECT_DOUBLE_EQ(title.left(), left);
    EXPECT_DOUBLE_EQ(title.center().y(), y);
    EXPECT_DOUBLE_EQ(arrow.right(), w - left);
    EXPECT_DOUBLE_EQ(arrow.center().y(), y);
    EXPECT_EQ(cell->moreL()->text(), utf8("更多"));
    // A short "更多" keeps its width, one arrow width before the arrow.
    EXPECT_DOUBLE_EQ(more.width(), cell->moreL()->sizeThatFits(QSizeF()).width());
    EXPECT_DOUBLE_EQ(more.right(), arrow.left() - arrow.width());
    EXPECT_DOUBLE_EQ(more.center().y(), y);
    EXPECT_EQ(platform::fontSize(cell->titleL()->font()), pad ? 18 : 14);

    // A long one takes half the row, rounded up to whole characters.
    cell->setDetailText(utf8(kLongMore));
    // Asks for the pass explicitly, so the test does not depend on the setter doing it.
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    const double p = pad ? 14 : 12;
    // Guards the next check: were the long text narrower than half the row, its natural width
    // would be kept and the rounding never reached.
    ASSERT_GT(cell->moreL()->sizeThatFits(QSizeF()).width(), w / 2);
    // One character is 12 or 14 points wide. List row on the phone: 187.5 / 12 = 15.6, rounded up
    // to 16 characters, 192 points. Set row on the tablet: 328 / 14 = 23.4, up to 24, 336 points.
    EXPECT_DOUBLE_EQ(cell->moreL()->frame().width(), std::ceil((w / 2) / p) * p);
    EXPECT_DOUBLE_EQ(cell->moreL()->frame().right(), arrow.left() - arrow.width());
    // And a short one again gets its own width back.
    cell->setDetailText(utf8("全部"));
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(cell->moreL()->frame().width(), cell->moreL()->sizeThatFits(QSizeF()).width());

    // A title longer than the row stops a character before "更多", keeping its line and start.
    cell->setDetailText(utf8("更多"));
    cell->setTitle(utf8(kLongMore) + utf8(kLongMore));
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    const QRectF longTitle = cell->titleL()->frame();
    EXPECT_DOUBLE_EQ(longTitle.left(), left);
    EXPECT_DOUBLE_EQ(longTitle.center().y(), y);
    // The title gives way and not the more text: it ends at least one character before it, and the
    // next line rules out that it was squeezed to nothing.
    EXPECT_LE(longTitle.right(), cell->moreL()->frame().left() - p);
    EXPECT_GT(longTitle.width(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, StoreCellsTitleRow,
                         ::testing::Values(TitleRowCase{"phone", false, 375},
                                           TitleRowCase{"phone", true, 375},
                                           TitleRowCase{"tablet", false, 704},
                                           TitleRowCase{"tablet", true, 704}));

TEST(StoreCellsSpecialPriceTitle, TheTitleIsTrimmedAndTheRowLinesUp) {
    for (const char* name : {"phone", "tablet"}) {
        Device device(name);
        const bool pad = ListCellStyle::isPad();
        const double side = pad ? 24 : 16;
        const double gap = pad ? 12 : 8;
        const double width = pad ? 704 : 375;
        BSBookSetWithImageAndTitleCell cell(
            QRectF(QPointF(), BSBookSetWithImageAndTitleCell::itemSizeInsize(QSizeF(width, 0))));
        // White space goes at both ends, line breaks and tabs included, while the blank between
        // the words stays. Otherwise the measured title width below would take in the padding.
        cell.setTitle(utf8(" \n限时 特价\t\n"));
        EXPECT_EQ(cell.titleL()->text(), utf8("限时 特价"));
        cell.layoutIfNeeded();
        const double y = cell.bounds().height() - side - (pad ? 9 : 7);
        const QRectF clock = cell.imageView()->frame();
        const QRectF title = cell.titleL()->frame();
        const QRectF more = cell.moreL()->frame();
        const QRectF arrow = cell.arrow()->frame();
        EXPECT_FALSE(clock.isEmpty()) << name;
        EXPECT_DOUBLE_EQ(clock.left(), side);
        EXPECT_DOUBLE_EQ(clock.center().y(), y);
        EXPECT_EQ(title, QRectF(clock.right() + gap, clock.top(),
                                SingleLine::widthThatFitFont(*cell.titleL()), clock.height()));
        EXPECT_DOUBLE_EQ(arrow.right(), width - side);
        EXPECT_DOUBLE_EQ(more.right(), arrow.left() - arrow.width());
        // The countdown fills the room in between. Its right edge works out at more.left() - (side
        // - gap), 8 points before the more text on the phone and 12 on the tablet, which is one
        // gap again.
        EXPECT_EQ(cell.timeL()->frame(),
                  QRectF(title.right() + gap, clock.top(), more.left() - title.right() - side,
                         title.height()));
        // The clock and the title take the edition's colour.
        EXPECT_EQ(cell.titleL()->textColor(), QEBConstants::themeMainColor());
        EXPECT_EQ(cell.imageView()->tintColor(), QEBConstants::themeMainColor());
    }
}

QString shownTime(const RXTimeLabelView& time) {
    return time.countdownHourLabel()->text() + u':' + time.countdownMinuteLabel()->text() + u':' +
           time.countdownSecondLabel()->text();
}

TEST(StoreCellsSpecialPriceTitle, TheCountdownRoundsToWholeSecondsAndEndsInTheStopText) {
    BSBookSetWithImageAndTitleCell cell(QRectF(0, 0, 375, 46));
    RXTimeLabelView& time = *cell.timeL();
    // 59.5 rounds up to 60, and the carry shows as a full minute rather than 60 seconds.
    cell.setTime(59.5);
    EXPECT_EQ(time.time(), 60);
    EXPECT_EQ(shownTime(time), QStringLiteral("00:01:00"));
    cell.setTime(3724.4);
    EXPECT_EQ(shownTime(time), QStringLiteral("01:02:04"));
    testsupport::testClock().advance(1000);
    EXPECT_EQ(shownTime(time), QStringLiteral("01:02:03"));

    // Zero shows as 00:00:00 with the stop text already filled in; the checks for the swap to it
    // come after the next second.
    cell.setTime(0);
    EXPECT_EQ(shownTime(time), QStringLiteral("00:00:00"));
    EXPECT_EQ(time.stopLabel()->text(), utf8("本轮特价已结束"));
    testsupport::testClock().advance(1000);
    EXPECT_FALSE(time.stopLabel()->isHidden());
    EXPECT_TRUE(time.countdownHourLabel()->isHidden());
    // A reused row counts a new offer.
    cell.setTime(-0.4);
    // -0.4 rounds to 0 as well, so a countdown that ran slightly over shows zeros and no negative
    // figures.
    EXPECT_EQ(shownTime(time), QStringLiteral("00:00:00"));
    cell.setTime(90);
    EXPECT_FALSE(time.countdownHourLabel()->isHidden());
    EXPECT_EQ(shownTime(time), QStringLiteral("00:01:30"));
    testsupport::testClock().advance(2000);
    EXPECT_EQ(shownTime(time), QStringLiteral("00:01:28"));
}

// ---- Section background ----

TEST(StoreCellsSectionBackground, OnAPhoneBothLinesSpanTheSectionOnceLinesAreOn) {
    Device device("phone");
    BSSectionBackgroud background(QRectF(0, 0, 375, 200));
    background.setShouldShowLines(false);
    background.layoutIfNeeded();
    EXPECT_EQ(background.backgroundColor().alpha(), 0);
    // The line views are made on first need, so callers must expect null until lines have been on.
    EXPECT_EQ(background.horizontalLineTop(), nullptr);

    // Handed out again with lines on.
    background.setShouldShowLines(true);
    background.layoutIfNeeded();
    EXPECT_EQ(background.backgroundColor(), ListCellStyle::rowGrey());
    ASSERT_NE(background.horizontalLineTop(), nullptr);
    const double p = 0.5; // one pixel at 2×
    EXPECT_FALSE(background.horizontalLineTop()->isHidden());
    EXPECT_EQ(background.horizontalLineTop()->frame(), QRectF(0, 0, 375, p));
    EXPECT_FALSE(background.horizontalLineBottom()->isHidden());
    EXPECT_EQ(background.horizontalLineBottom()->frame(), QRectF(0, 200 - p, 375, p));
    EXPECT_EQ(background.horizontalLineTop()->backgroundColor(), ListCellStyle::lineGrey());
    EXPECT_FALSE(background.horizontalLineTop()->isUserInteractionEnabled());

    background.setShouldShowLines(false);
    background.layoutIfNeeded();
    // Switching off hides the lines and keeps the views, so from here on they are hidden and not
    // null.
    EXPECT_TRUE(background.horizontalLineTop()->isHidden());
    EXPECT_TRUE(background.horizontalLineBottom()->isHidden());
}

struct FlagsCase {
    // Bits, as the cases show them: 1 gives the top line unless 8 is set too, 4 a bottom line over
    // the full width, 2 or 8 an inset one. With 8 and 4 together the full width wins.
    quint8 flags;
    bool top;      // the top line, at full width when shown
    QRectF bottom; // empty: no bottom line
};

class StoreCellsTabletLines : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(StoreCellsTabletLines, TheFlagsChooseTheLines) {
    Device device("tablet");
    BSSectionBackgroud background(QRectF(0, 0, 704, 300));
    // First handed out for another section, with other flags.
    background.setShouldShowLines(true);
    // Puts the top line and the full bottom line on the view first, so a case that expects neither
    // proves they are taken away and not just never made.
    background.setBgKind(BSSectionBackgroud::TopLine | BSSectionBackgroud::FullBottomLine);
    background.layoutIfNeeded();
    background.setBgKind(GetParam().flags);
    background.setNeedsLayout();
    background.layoutIfNeeded();
    EXPECT_EQ(!background.horizontalLineTop()->isHidden(), GetParam().top);
    if (GetParam().top) {
        EXPECT_EQ(background.horizontalLineTop()->frame(), QRectF(0, 0, 704, 0.5));
    }
    EXPECT_EQ(!background.horizontalLineBottom()->isHidden(), !GetParam().bottom.isEmpty());
    if (!GetParam().bottom.isEmpty()) {
        EXPECT_EQ(background.horizontalLineBottom()->frame(), GetParam().bottom);
    }
}

// 24 in from each side, 704 - 48 = 656, and half a point high at the bottom of 300: y = 299.5.
const QRectF kInsetBottom(24, 299.5, 656, 0.5);
const QRectF kFullBottom(0, 299.5, 704, 0.5);

INSTANTIATE_TEST_SUITE_P(
    Flags, StoreCellsTabletLines,
    ::testing::Values(FlagsCase{1, true, QRectF()}, FlagsCase{1 | 2, true, kInsetBottom},
                      FlagsCase{1 | 4, true, kFullBottom}, FlagsCase{2, false, kInsetBottom},
                      FlagsCase{4, false, kFullBottom}, FlagsCase{8, false, kInsetBottom},
                      FlagsCase{8 | 4, false, kFullBottom}, FlagsCase{1 | 8, false, kInsetBottom},
                      FlagsCase{0, false, QRectF()}));

// ---- Section views ----

TEST(StoreCellsSectionFooter, TheTitleIsCentredOnThePageWithItsIconBefore) {
    for (const char* name : {"phone", "tablet"}) {
        Device device(name);
        const bool pad = ListCellStyle::isPad();
        const double page = platform::Screen::mainScreen().bounds().width() - (pad ? 64 : 0);
        const double height = 80;
        BSSectionWithImageAndTitle footer(QRectF(0, 0, page, height), utf8("查看全部"));
        const QRectF title = footer.titleLabel()->frame();
        // Centred, then moved right by 10 or 8 to make room for the icon that ends 5 points before
        // it.
        EXPECT_DOUBLE_EQ(title.left(), (page - title.width()) / 2 + (pad ? 10 : 8)) << name;
        EXPECT_DOUBLE_EQ(title.top(), pad ? 16 : 14);
        const double icon = pad ? 16 : 14;
        EXPECT_EQ(footer.imageView()->frame(),
                  QRectF(title.left() - 5 - icon, pad ? 18 : 14, icon, icon));
        const double strip = pad ? 24 : 16;
        // The strip is measured from the bottom: 80 - 24 = 56 on the tablet, 80 - 16 = 64 on the
        // phone.
        EXPECT_EQ(footer.addtionView()->frame(), QRectF(0, height - strip, page, strip));
        EXPECT_EQ(footer.lineView()->frame(), QRectF(0, 0, page, 0.3));
        EXPECT_EQ(footer.backgroundColor(), ListCellStyle::pageGrey());
        EXPECT_EQ(footer.addtionView()->backgroundColor(), ListCellStyle::pageGrey());

        // The setter measures and places title and icon itself, as no layout pass is run before
        // the checks. It also turns the strip from the page's grey to the row's.
        footer.setTitle(utf8("展开更多书籍"));
        const QRectF longer = footer.titleLabel()->frame();
        EXPECT_GT(longer.width(), title.width());
        EXPECT_DOUBLE_EQ(longer.left(), (page - longer.width()) / 2 + (pad ? 10 : 8));
        EXPECT_DOUBLE_EQ(footer.imageView()->frame().right(), longer.left() - 5);
        EXPECT_EQ(footer.addtionView()->backgroundColor(), ListCellStyle::rowGrey());
        EXPECT_EQ(footer.lineView()->backgroundColor(), ListCellStyle::lineGrey());
        // The strip keeps to the bottom when the collection gives the footer its size.
        footer.setFrame(QRectF(0, 0, page, 120));
        footer.layoutIfNeeded();
        EXPECT_EQ(footer.addtionView()->frame(), QRectF(0, 120 - strip, page, strip));
    }
}

TEST(StoreCellsSectionHeader, IsClearAndEmpty) {
    // Registered above as the page's footer view, where it only takes up height, so it must let
    // the background behind it show through.
    BSSectionHeader header(QRectF(0, 0, 375, 10));
    EXPECT_EQ(header.backgroundColor().alpha(), 0);
    EXPECT_TRUE(header.subviews().empty());
}

// ---- The struck-through label ----

TEST(StoreCellsLineLabel, EveryTextIsStruckInTheTextColourUnlessAColourIsSet) {
    BSLineLabel label(QRectF(0, 0, 120, 20));
    label.setFont(platform::systemFont(14));
    label.setTextColor(QColor(165, 165, 165));
    label.setText(QStringLiteral("30.00"));
    EXPECT_TRUE(label.hasAttributedText());
    const platform::StyledText styled = label.attributedText();
    // One run over all five characters: a second run, or one that is shorter, would leave part of
    // the price without the strike or the font.
    ASSERT_EQ(styled.formats.size(), 1);
    EXPECT_EQ(styled.formats.front().start, 0);
    EXPECT_EQ(styled.formats.front().length, 5);
    EXPECT_EQ(styled.formats.front().format.font().families().value(0),
              QString::fromLatin1(BSLineLabel::kFontFamily));
    EXPECT_EQ(platform::fontSize(styled.formats.front().format.font()), 14);
    EXPECT_EQ(styled.formats.front().format.foreground().color(), QColor(165, 165, 165));
    // Without a colour of its own the strike is the text colour at 0.84 opacity; a colour that was
    // set is used as it is.
    QColor strike(165, 165, 165);
    strike.setAlphaF(0.84);
    EXPECT_EQ(label.effectiveStrikeThroughColor(), strike);
    ASSERT_TRUE(label.strikeThroughY().has_value());
    EXPECT_GT(*label.strikeThroughY(), 0);

    label.setStrikeThroughColor(Qt::red);
    EXPECT_EQ(label.effectiveStrikeThroughColor(), QColor(Qt::red));
    label.setText(QString());
    // With no text there is nowhere to draw, and the position is absent instead of 0.
    EXPECT_FALSE(label.strikeThroughY().has_value());
}

} // namespace storecells
