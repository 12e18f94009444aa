// Screenshot entries of the lists: a plain table (sticky titled headers, the standard cell
// styles, accessories, a selected row and a row swiped to show its delete button), a grouped
// table, a table in edit mode, and a grid of items in a flow layout with section headers.

#include "platform/core/DeviceProfile.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/FlowLayoutDelegate.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Snapshot.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewHeaderFooterView.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QtGui/QPainter>

#include <cmath>
#include <memory>
#include <vector>

namespace listssamplerentry {

namespace {

using platform::IndexPath;
using platform::TableView;
using platform::TableViewCell;
using platform::View;
using Style = TableViewCell::CellStyle;
using Accessory = TableViewCell::AccessoryType;

// One sample row: its style, texts, accessory and whether it shows an icon.
struct Row {
    // The samples fill this struct by position, so the order of the fields matters.
    // `{Style::Default, text}` leaves the detail empty, the accessory at None and the icon off.
    Style style;
    QString text;
    QString detail;
    Accessory accessory = Accessory::None;
    bool icon = false;
};

// Draws a 29-point rounded square with a white dot at the device's scale: at scale 2 the bitmap is
// 58 by 58 pixels.
platform::Image icon(const QColor& color) {
    const qreal scale = platform::DeviceProfile::current().scale();
    QImage image(QSize(29, 29) * scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill the corners outside the rounded
    // square could show garbage.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on the coordinates are points. The dot spans 9 to 20 both ways, which centres it
    // at 14.5, half of 29.
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(0, 0, 29, 29), 6.5, 6.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(9, 9, 11, 11));
    // The painter has to let go of the bitmap before it is handed on.
    p.end();
    return platform::Image(image, scale);
}

// Feeds a table from plain vectors that an entry fills before attaching it. The table holds only a
// pointer to this object, which lives on the entry's stack, so each entry detaches it before
// returning.
class SampleRows : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    // May be shorter than `sections`; a section past the end gets an empty title. `footers` works
    // the same way.
    std::vector<QString> titles;
    std::vector<QString> footers;
    std::vector<std::vector<Row>> sections;
    // One switch for the whole table: it answers both the edit and the move question for every
    // row.
    bool editable = false;

    int numberOfSections(TableView*) override { return int(sections.size()); }
    int numberOfRows(TableView*, int section) override { return int(sections[section].size()); }
    // Makes a new cell on each call instead of dequeuing one, so no look carries over from another
    // row. The path must lie inside `sections`, as it is not checked here.
    TableViewCell* cellForRow(TableView*, const IndexPath& path) override {
        const Row& row = sections[path.section()][path.row()];
        auto* cell = new TableViewCell(row.style, QStringLiteral("sample"));
        cell->textLabel()->setText(row.text);
        // The detail label can be null, in which case the row's detail text is dropped.
        if (auto* detail = cell->detailTextLabel()) {
            detail->setText(row.detail);
        }
        cell->setAccessoryType(row.accessory);
        if (row.icon) {
            static const QColor colors[] = {QColor(217, 65, 78), QColor(0, 153, 255),
                                            QColor(76, 217, 100), QColor(255, 149, 0)};
            // The colour follows the row number within its section, so each section starts again
            // at red and row 4 would repeat row 0.
            cell->imageView()->setImage(icon(colors[path.row() % 4]));
        }
        // Set on every cell, whichever table it is for; `canMoveRow` is what tells the table
        // whether rows may move.
        cell->setShowsReorderControl(true);
        return cell;
    }
    QString titleForHeader(TableView*, int section) override {
        return section < int(titles.size()) ? titles[section] : QString();
    }
    QString titleForFooter(TableView*, int section) override {
        return section < int(footers.size()) ? footers[section] : QString();
    }
    bool canEditRow(TableView*, const IndexPath&) override { return editable; }
    bool canMoveRow(TableView*, const IndexPath&) override { return editable; }
};

// Lays out the whole tree before drawing it, so frames changed since the last layout are up to
// date in the picture.
QImage render(View& root) {
    root.layoutIfNeeded();
    return platform::Snapshot::image(root).qimage();
}

// The screen with a navigation-bar-like title strip and a list under it.
struct Screen {
    // Builds the bar from the top edge of the screen down, behind the status bar. With a 20-point
    // status bar the bar is 64 points high and the list frame starts at 64, taking the rest of the
    // height.
    explicit Screen(const QString& title) {
        const auto profile = platform::DeviceProfile::current();
        root = std::make_unique<View>(profile.screenBounds());
        root->setBackgroundColor(QColor(248, 248, 248));
        const qreal top = profile.statusBarHeight();
        auto* bar = new View(QRectF(0, 0, root->bounds().width(), top + 44));
        bar->setBackgroundColor(QColor(248, 248, 248));
        auto* label = new platform::Label(QRectF(0, top, bar->bounds().width(), 44));
        label->setText(title);
        label->setFont(platform::boldSystemFont(17));
        label->setTextAlignment(platform::TextAlignment::Center);
        bar->addSubview(label);
        // One device pixel thick: at scale 2 that is half a point, starting 43.5 points below the
        // status bar so that its lower edge meets the bar's.
        auto* line = new View(
            QRectF(0, top + 44 - 1 / profile.scale(), bar->bounds().width(), 1 / profile.scale()));
        line->setBackgroundColor(QColor(178, 178, 178));
        bar->addSubview(line);
        root->addSubview(bar);
        listFrame = QRectF(0, top + 44, root->bounds().width(), root->bounds().height() - top - 44);
        barView = bar;
    }
    // The constructor adds the bar first, so a list added later lies above it. Call this after
    // adding the list and before `render()`, to keep list content from covering the bar.
    void finish() { root->bringSubviewToFront(barView); }

    std::unique_ptr<View> root;
    // Not an owner: the bar is a subview of `root` and is valid only as long as `root` is.
    View* barView = nullptr;
    QRectF listFrame;
};

// `rows` is declared after `screen`, so it is destroyed first, while the table still hangs in the
// screen's tree. That is why the data source and delegate are cleared before returning.
QImage plainTable() {
    Screen screen(QStringLiteral("书架 Lists"));
    SampleRows rows;
    rows.editable = true;
    rows.titles = {QStringLiteral("最近阅读"), QStringLiteral("Value 1 · Value 2"),
                   QStringLiteral("更多")};
    // The positions matter: the code below selects row 2 of the first section and swipes row 3,
    // and the texts of those two rows say so. Moving a row here means changing the index paths
    // too.
    rows.sections = {
        {{Style::Default,
          QStringLiteral("默认样式 Default"),
          {},
          Accessory::DisclosureIndicator,
          true},
         {Style::Subtitle, QStringLiteral("三体"), QStringLiteral("刘慈欣 · 已读 42%"),
          Accessory::DisclosureIndicator, true},
         {Style::Subtitle, QStringLiteral("Selected row"), QStringLiteral("highlighted look"),
          Accessory::Checkmark, true},
         {Style::Default, QStringLiteral("向左滑动删除 Swiped row"), {}, Accessory::None, true}},
        {{Style::Value1, QStringLiteral("字号"), QStringLiteral("18 pt"),
          Accessory::DisclosureIndicator},
         {Style::Value1, QStringLiteral("Detail button"), QStringLiteral("info"),
          Accessory::DetailDisclosureButton},
         {Style::Value2, QStringLiteral("作者"), QStringLiteral("Value 2 style detail text")}},
        {{Style::Default, QStringLiteral("行 Row 1")},
         {Style::Default, QStringLiteral("行 Row 2")},
         {Style::Default, QStringLiteral("行 Row 3")},
         {Style::Default, QStringLiteral("行 Row 4")}},
    };
    auto* table = new TableView(screen.listFrame);
    table->setDelegate(&rows);
    table->setDataSource(&rows);
    screen.root->addSubview(table);
    // Layout comes first so that the table has cells to select and to look up. If the swiped row
    // has no cell, the step below is skipped and the table is drawn without a delete button.
    table->layoutIfNeeded();
    table->selectRow(IndexPath(0, 2), false, TableView::ScrollPosition::None);
    // The swiped row: the delete button as a left swipe leaves it.
    if (auto* swiped = table->cellForRow(IndexPath(0, 3))) {
        swiped->setShowingDeleteConfirmation(true, false, QStringLiteral("删除"));
        // The cell has just changed, so it is laid out again to put the button in its place.
        swiped->layoutIfNeeded();
    }
    screen.finish();
    QImage image = render(*screen.root);
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
    return image;
}

// No cell is fetched or altered here, so the table needs no early layout; the one in `render()` is
// enough.
QImage groupedTable() {
    Screen screen(QStringLiteral("设置 Grouped"));
    SampleRows rows;
    rows.titles = {QStringLiteral("阅读"), QStringLiteral("账户")};
    // The first footer is long, to show text running over several lines. The second is empty,
    // which gives the same answer as leaving it out.
    rows.footers = {QStringLiteral("分组表格的脚注会换行显示，说明这一组设置的作用。"), {}};
    rows.sections = {
        {{Style::Value1, QStringLiteral("翻页方式"), QStringLiteral("仿真"),
          Accessory::DisclosureIndicator},
         {Style::Value1, QStringLiteral("背景颜色"), QStringLiteral("羊皮纸"),
          Accessory::DisclosureIndicator},
         {Style::Default, QStringLiteral("音量键翻页"), {}, Accessory::Checkmark}},
        {{Style::Subtitle, QStringLiteral("zozuru 用户"), QStringLiteral("user@example.com"),
          Accessory::DisclosureIndicator, true},
         {Style::Default, QStringLiteral("退出登录")}},
    };
    auto* table = new TableView(screen.listFrame, TableView::Style::Grouped);
    table->setDelegate(&rows);
    table->setDataSource(&rows);
    screen.root->addSubview(table);
    screen.finish();
    QImage image = render(*screen.root);
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
    return image;
}

QImage editingTable() {
    Screen screen(QStringLiteral("编辑 Editing"));
    SampleRows rows;
    rows.editable = true;
    rows.titles = {QStringLiteral("书签")};
    // The single section the loop fills; it has to exist before `sections[0]` is used.
    rows.sections.emplace_back();
    for (int i = 1; i <= 8; ++i) {
        // Chapters count from 1 while rows count from 0. For i = 3 the row at index 2 reads 第 3 章
        // with 书签 3 · 页 51, since 3 * 17 = 51.
        rows.sections[0].push_back({Style::Subtitle, QStringLiteral("第 %1 章").arg(i),
                                    QStringLiteral("书签 %1 · 页 %2").arg(i).arg(i * 17)});
    }
    auto* table = new TableView(screen.listFrame);
    table->setDelegate(&rows);
    table->setDataSource(&rows);
    screen.root->addSubview(table);
    // Edit mode is switched on before the cell is fetched, so the delete confirmation goes onto a
    // row of a table already being edited.
    table->setEditing(true, false);
    // Index 2 is the third bookmark. With no cell for it, the picture simply lacks the
    // confirmation.
    if (auto* confirming = table->cellForRow(IndexPath(0, 2))) {
        confirming->setShowingDeleteConfirmation(true, false, QStringLiteral("删除"));
        confirming->layoutIfNeeded();
    }
    screen.finish();
    QImage image = render(*screen.root);
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
    return image;
}

// Supplies the grid's content and depends on the factories in `collectionGrid()`: they register
// the names `cover` and `title` and give the views the tags 1, 2 and 3 that are looked up here.
// Names and tags must change in both places together.
class Covers : public platform::CollectionViewDataSource, public platform::FlowLayoutDelegate {
public:
    int numberOfSections(platform::CollectionView*) override { return 2; }
    int numberOfItems(platform::CollectionView*, int section) override {
        // Neither count fills its last row: with 3 columns, 4 items leave one over and 11 leave
        // two; with 5 columns, 4 fall one short and 11 leave one over.
        return section == 0 ? 4 : 11;
    }
    platform::CollectionViewCell* cellForItem(platform::CollectionView* view,
                                              const IndexPath& path) override {
        // A dequeued cell may have shown another item before, so colour and title are both set on
        // every call.
        auto* cell = view->dequeueReusableCell(QStringLiteral("cover"), path);
        static const QColor colors[] = {QColor(217, 65, 78), QColor(0, 153, 255),
                                        QColor(76, 217, 100), QColor(255, 149, 0),
                                        QColor(88, 86, 214)};
        cell->contentView()->viewWithTag(1)->setBackgroundColor(
            colors[(path.item() + path.section()) % 5]);
        // The cast relies on the cell factory having given tag 2 to a Label. Items count from 0,
        // so the first is titled 书名 1.
        qobject_cast<platform::Label*>(cell->contentView()->viewWithTag(2))
            ->setText(QStringLiteral("书名 %1").arg(path.item() + 1));
        return cell;
    }
    platform::CollectionReusableView* viewForSupplementaryElement(platform::CollectionView* view,
                                                                  const QString& kind,
                                                                  const IndexPath& path) override {
        // `kind` is passed on unchecked, because section headers are the one kind the grid
        // registers.
        auto* header = view->dequeueReusableSupplementaryView(kind, QStringLiteral("title"), path);
        qobject_cast<platform::Label*>(header->viewWithTag(3))
            ->setText(path.section() == 0 ? QStringLiteral("最近阅读")
                                          : QStringLiteral("全部书籍 (section 2)"));
        return header;
    }
};

QImage collectionGrid() {
    Screen screen(QStringLiteral("网格 Collection"));
    const bool pad = platform::DeviceProfile::current().isPad();
    const qreal width = screen.listFrame.width();
    const int columns = pad ? 5 : 3;
    const qreal inset = pad ? 32 : 16;
    // Takes the insets and the 14-point gaps off the width and shares out the rest. On a 375-point
    // phone this is (375 - 32 - 28) / 3 = 105; on a 768-point tablet (768 - 64 - 56) / 5 = 129.6,
    // cut to 129. Rounding down keeps a row from growing wider than the list, which would push its
    // last item to the next line.
    const qreal itemWidth = std::floor((width - 2 * inset - (columns - 1) * 14) / columns);
    auto* layout = new platform::FlowLayout();
    // The cover is 1.4 times as high as wide, with 24 points below it for the title: a width of
    // 105 gives 147 + 24 = 171.
    layout->setItemSize(QSizeF(itemWidth, itemWidth * 1.4 + 24));
    layout->setMinimumLineSpacing(18);
    layout->setSectionInset(platform::EdgeInsets(8, inset, 16, inset));
    layout->setHeaderReferenceSize(QSizeF(0, 36));
    auto* grid = new platform::CollectionView(screen.listFrame, layout);
    grid->setBackgroundColor(QColor(255, 255, 255));
    // Registered before the data source is attached, since `Covers` dequeues by this name. The
    // width is captured by value, so the factory does not depend on this function's locals when
    // the grid calls it. Its frame must agree with the layout's item size.
    grid->registerClass(QStringLiteral("cover"), [itemWidth] {
        auto* cell =
            new platform::CollectionViewCell(QRectF(0, 0, itemWidth, itemWidth * 1.4 + 24));
        auto* cover = new View(QRectF(0, 0, itemWidth, itemWidth * 1.4));
        cover->setTag(1);
        cover->setCornerRadius(3);
        cover->setShadowOpacity(0.25);
        cover->setShadowOffset(QSizeF(0, 1));
        cover->setShadowRadius(2);
        cell->contentView()->addSubview(cover);
        // Starts 4 points under the cover and is 18 high, so it ends 2 points above the cell's
        // lower edge.
        auto* label = new platform::Label(QRectF(0, itemWidth * 1.4 + 4, itemWidth, 18));
        label->setFont(platform::systemFont(12));
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setTag(2);
        cell->contentView()->addSubview(label);
        return cell;
    });
    grid->registerSupplementaryClass(
        QString::fromLatin1(platform::FlowLayout::kElementKindSectionHeader),
        QStringLiteral("title"), [inset] {
            auto* header = new platform::CollectionReusableView(QRectF(0, 0, 320, 36));
            // Starting at the section inset lines the title up with the left edge of the first
            // cover.
            auto* label = new platform::Label(QRectF(inset, 0, 300, 36));
            label->setFont(platform::boldSystemFont(15));
            label->setTag(3);
            header->addSubview(label);
            return header;
        });
    // Lives on the stack and dies before `screen`, which still holds the grid; hence the two
    // setters with null at the end.
    Covers covers;
    grid->setDelegate(&covers);
    grid->setDataSource(&covers);
    screen.root->addSubview(grid);
    // The elements are laid out before the selection, so that the second cover of the second
    // section is in place when it is selected.
    grid->layoutElements();
    grid->selectItem(IndexPath(1, 1), false, platform::CollectionView::ScrollPositionNone);
    screen.finish();
    QImage image = render(*screen.root);
    grid->setDataSource(nullptr);
    grid->setDelegate(nullptr);
    return image;
}

// These objects are constructed at program start and are handed the drawing functions by name, so
// no screen is built at this point.
const screenshot::Entry kPlain("lists-table",
                               "Plain table: titled sticky headers, cell styles, accessories, a "
                               "selected and a swiped row",
                               plainTable);
const screenshot::Entry kGrouped("lists-grouped", "Grouped table with titled header and footer",
                                 groupedTable);
const screenshot::Entry kEditing("lists-editing",
                                 "Table in edit mode: delete controls, reorder grips, a delete "
                                 "button",
                                 editingTable);
const screenshot::Entry kGrid("lists-collection", "Flow-layout grid of covers with section headers",
                              collectionGrid);

} // namespace

} // namespace listssamplerentry
