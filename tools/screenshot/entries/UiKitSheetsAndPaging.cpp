// Screenshot entries of the reader-themed action sheet (bottom sheet or tablet panel, and
// popovers pointing four ways, in the day and night themes), the paged share menu bar, and the
// segmented page container with the centred segmented control.

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "src/app/AppManager.h"
#include "src/ui/QVSegmentedTitleView.h"
#include "src/ui/QVSegmentedViewController.h"
#include "src/ui/RXCenterSegmentControl.h"
#include "src/ui/UIMenuBar.h"
#include "src/ui/UIMenuBarItem.h"
#include "src/ui/ZMActionSheet.h"
#include "src/ui/ZMActionSheetSection.h"
#include "src/util/QEBConstants.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtGui/QPainter>

#include <functional>
#include <vector>

namespace uikitsheetsandpagingentry {

namespace {

using platform::View;
using platform::Window;

// Builds one screen in a window that is already key and visible.
using Scene = std::function<void(Window&)>;
// Runs around a row of scenes (switches a theme or an edition on and back).
using RowSetting = std::function<void(bool on)>;

// Rows of screens at half size, each row under its setting.
QImage renderGrid(const std::vector<Scene>& scenes, const std::vector<RowSetting>& rows) {
    // Scenes are the columns and settings the rows. Each cell gets a window of its own that is
    // gone before the next scene starts, so nothing added to one window can show up in another
    // picture.
    screenshot::StillFrame still;
    const QSize panel = (platform::Screen::mainScreen().bounds().size() / 2).toSize();
    const int gap = 8;
    // One gap before the first panel and one after each. Five scenes with panels 195 wide give 5 *
    // 203 + 8 = 1023.
    QImage sheet(int(scenes.size()) * (panel.width() + gap) + gap,
                 int(rows.size()) * (panel.height() + gap) + gap,
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the gaps need this fill.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // Switched on before the window is made, because the scenes read theme and edition colours
        // while they build their views.
        rows[row](true);
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            Window window;
            // The window must be key before the scene runs: menuScene shows its bar without naming
            // a window.
            window.makeKeyAndVisible();
            scenes[i](window);
            // Forced to the exact panel size, whatever the pixel size of the snapshot, so that
            // every picture fits its cell.
            const QImage shot = screenshot::snapshot(window).scaled(panel, Qt::IgnoreAspectRatio,
                                                                    Qt::SmoothTransformation);
            painter.drawImage(QPoint(gap + int(i) * (panel.width() + gap),
                                     gap + int(row) * (panel.height() + gap)),
                              shot);
        }
        // Undone once the row is finished, or the next row and later entries would be drawn under
        // this setting.
        rows[row](false);
    }
    return sheet;
}

// ---- The action sheet ----

void nightTheme(bool on) {
    // Switching off sets fixed values, not the ones found before: the reading flag becomes false
    // and the theme the reader's daylight theme.
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(on);
    reader.setReaderTheme(on ? ReaderManager::kNightTheme : reader.daylightTheme());
}

// A page of a book behind the sheet, in the reader's page colours.
void fillPage(Window& window) {
    // Both colours come from the reader's current theme, so the same scene gives a light or a dark
    // page depending on the row setting in force.
    ReaderManager& reader = ReaderManager::sharedManager();
    window.setBackgroundColor(reader.colorWithKey(ReaderManager::ReaderColorKeyBackground));
    const QRectF b = window.bounds();
    // Leaves 24 at each side, 54 at the top and 46 at the bottom.
    auto* text = new platform::Label(QRectF(24, 54, b.width() - 48, b.height() - 100));
    // Zero lifts the limit on lines; the twelve sentences run on as one paragraph.
    text->setNumberOfLines(0);
    text->setFont(platform::systemFont(17));
    text->setTextColor(reader.colorWithKey(ReaderManager::ReaderColorKeyText));
    QString page;
    for (int i = 0; i < 12; ++i) {
        page +=
            QStringLiteral("　　天色渐渐暗了下来，街上的灯一盏接一盏地亮起，远处传来隐约的钟声。");
    }
    text->setText(page);
    window.addSubview(text);
}

// Builds a new sheet on every call, with one section of each sort: title, message and three
// buttons; a custom view; a lone red button; and cancel. The caller has to show it.
ZMActionSheet* makeSheet() {
    auto* brightness = new View(QRectF(0, 0, 10, 56));
    auto* note = new platform::Label(QRectF(16, 0, 280, 56));
    note->setText(QStringLiteral("亮度"));
    note->setTextColor(QColor(150, 150, 150));
    brightness->addSubview(note);
    return ZMActionSheet::actionSheetWithSections({
        ZMActionSheetSection::sectionWithTitle(
            QStringLiteral("阅读设置"), QStringLiteral("选择翻页方式与字体，设置对所有图书生效"),
            {QStringLiteral("仿真翻页"), QStringLiteral("左右滑动"), QStringLiteral("上下滚动")}),
        ZMActionSheetSection::withView(brightness),
        ZMActionSheetSection::sectionWithTitle(QString(), QString(), {QStringLiteral("删除笔记")},
                                               ZMActionSheetSection::ButtonStyleRed),
        ZMActionSheetSection::cancelSection(),
    });
}

// Returns a function and builds nothing yet. The sheet is made when renderGrid runs the scene, by
// which time the theme of its row is set.
Scene sheetScene() {
    return [](Window& window) {
        fillPage(window);
        makeSheet()->showInView(&window, false);
    };
}

// A popover pointing `direction` at a marked point.
Scene popoverScene(unsigned direction) {
    // The direction is captured by value, as the scene runs after popoverScene has returned.
    return [direction](Window& window) {
        fillPage(window);
        const QRectF b = window.bounds();
        // Indexed by direction, in the order left, right, up, down. Each point lies near the edge
        // its arrow points to, which leaves room for the popover on the other side: in a 390 x 844
        // window they are (40, 422), (350, 422), (330, 90) and (60, 784).
        const QPointF points[] = {{40, b.height() / 2},
                                  {b.width() - 40, b.height() / 2},
                                  {b.width() - 60, 90},
                                  {60, b.height() - 60}};
        // Nothing checks the index, so direction has to be 0 to 3.
        const QPointF at = points[direction];
        // A dot of 8 x 8 centred on the point, to compare with where the arrow's tip lands.
        auto* mark = new View(QRectF(at.x() - 4, at.y() - 4, 8, 8));
        mark->setBackgroundColor(QEBConstants::themeMainColor());
        mark->setCornerRadius(4);
        window.addSubview(mark);
        ZMActionSheet* sheet = ZMActionSheet::actionSheetWithSections(
            {ZMActionSheetSection::sectionWithTitle(
                 QString(), QString(), {QStringLiteral("字号"), QStringLiteral("行距")}),
             ZMActionSheetSection::sectionWithTitle(QString(), QString(),
                                                    {QStringLiteral("更多颜色")})});
        sheet->showFromPoint(at, &window, direction, false);
    };
}

const screenshot::Entry kActionSheet(
    "uikit-action-sheet",
    "Themed action sheet: the bottom sheet (phone) or centred panel (tablet), then popovers "
    "whose arrows point left, right, up and down; day theme above, night theme below",
    [] {
        // The day row has an empty setting and takes the theme as it stands; nightTheme applies to
        // the second row and is undone after it.
        return renderGrid(
            {sheetScene(), popoverScene(0), popoverScene(1), popoverScene(2), popoverScene(3)},
            {[](bool) {}, nightTheme});
    });

// ---- The menu bar ----

void enterprise(bool on) {
    // Off means the personal edition, whatever was set before the row began.
    AppManager::sharedManager().setCurrentIsTeamVesion(on);
}

// Draws a stand-alone menu icon, a coloured rounded square with one letter, so the scene needs no
// picture files.
platform::Image icon(const QColor& color, const QString& letter, bool highlighted) {
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    // Clears the undefined pixels; the 8 pixel margin and the cut corners stay transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // darker(130) divides the colour's brightness by 1.3, so a value of 221 drops to 170 in the
    // highlighted picture.
    p.setBrush(highlighted ? color.darker(130) : color);
    p.drawRoundedRect(QRectF(8, 8, 104, 104), 24, 24);
    p.setPen(Qt::white);
    p.setFont(platform::boldSystemFont(44));
    p.drawText(QRectF(8, 8, 104, 104), Qt::AlignCenter, letter);
    // Ends painting before the image is passed on, since a QImage shouldn't be shared while a
    // painter is still active on it.
    p.end();
    return platform::Image(image, 2);
}

Scene menuScene(int count) {
    return [count](Window& window) {
        window.setBackgroundColor(QColor(242, 242, 242));
        static const struct {
            const char* title;
            QRgb color;
        } kinds[] = {{"微信好友", 0x2DC100}, {"朋友圈", 0x4CAF50}, {"新浪微博", 0xE6162D},
                     {"社区", 0xD9414E},     {"邮件", 0x3498DB},   {"短信", 0x2ECC71},
                     {"复制链接", 0x95A5A6}, {"二维码", 0x34495E}, {"更多", 0xF39C12}};
        UIMenuBar::Items items;
        for (int i = 0; i < count; ++i) {
            // Wraps round after the nine kinds, so a tenth item would repeat the first. The 9 here
            // and in the next line has to follow the length of the table.
            const QString title = QString::fromUtf8(kinds[i % 9].title);
            // fromRgb ignores the alpha byte and makes the colour opaque. The table's values have
            // zero there, and read with alpha they would be invisible.
            const QColor color = QColor::fromRgb(kinds[i % 9].color);
            // The first character of the title serves as the letter in both the normal and the
            // highlighted icon. Target and action stay empty, as nobody taps the items.
            items.push_back(std::make_shared<UIMenuBarItem>(
                title, nullptr, icon(color, title.left(1), false), icon(color, title.left(1), true),
                UIMenuBarItem::Action()));
        }
        auto* bar = new UIMenuBar(QRectF(0, 0, window.bounds().width(), 200), items);
        bar->setTitle(QStringLiteral("分享到"));
        // Neither this call nor the constructor is given the window, and the bar isn't added to it
        // here.
        bar->show();
    };
}

const screenshot::Entry kMenuBar(
    "uikit-menu-bar",
    "Paged menu bar over its cover with 4, 5 and 9 items (9 make two pages); personal edition "
    "above, enterprise below",
    [] {
        return renderGrid({menuScene(4), menuScene(5), menuScene(9)}, {[](bool) {}, enterprise});
    });

// ---- The segmented containers ----

platform::ViewController* listPage(const QString& title, int rows) {
    // A page for the segmented container: its title names the page and starts the text of every
    // row.
    auto* page = new platform::ViewController();
    page->setTitle(title);
    page->view()->setBackgroundColor(QColor(252, 252, 252));
    for (int i = 0; i < rows; ++i) {
        // Rows follow one another without gaps from y 80, so the third is at 80 + 112 = 192.
        auto* row = new platform::Label(QRectF(16, 80 + 56 * i, 320, 56));
        // The title is filled in first and the number second, so a title must not contain a place
        // marker such as %2 itself.
        row->setText(QStringLiteral("%1 · 第%2条").arg(title).arg(i + 1));
        row->setTextColor(QColor(51, 51, 51));
        page->view()->addSubview(row);
    }
    return page;
}

// The page counts from zero: 0 is the first list and 2 the third and last.
Scene segmentedScene(qint64 page) {
    return [page](Window& window) {
        auto* segments = new QVSegmentedViewController({listPage(QStringLiteral("全部"), 6),
                                                        listPage(QStringLiteral("待付款"), 3),
                                                        listPage(QStringLiteral("已完成"), 4)});
        segments->setTitle(QStringLiteral("我的订单"));
        // Asked for before the navigation controller takes the container, with the result dropped;
        // the scene asks again after the page switch to lay it out.
        segments->titleView();
        auto* navigation = new platform::NavigationController(segments);
        window.setRootViewController(navigation);
        // Gives the container its real size before the page is switched, as the position of a page
        // depends on it.
        window.layoutIfNeeded();
        segments->setCurrentPage(page, false);
        // Marks the title as out of date so that the next call really lays it out. Otherwise the
        // snapshot could show the segments as they were before the switch.
        segments->titleView()->setNeedsLayout();
        segments->titleView()->layoutIfNeeded();
    };
}

Scene centredControlScene() {
    return [](Window& window) {
        window.setBackgroundColor(QColor(242, 242, 242));
        const qreal width = window.bounds().width();
        const QStringList sets[] = {
            {QStringLiteral("借阅中"), QStringLiteral("已归还")},
            {QStringLiteral("私信"), QStringLiteral("评论"), QStringLiteral("通知")}};
        // The index picks the titles, the height on the screen and the selection: the first
        // control is at y 80 with its first title selected, the second at 160 with its second.
        for (int i = 0; i < 2; ++i) {
            auto* control = new RXCenterSegmentControl(QRectF(0, 80 + 80 * i, width, 44));
            control->setBackgroundColor(Qt::white);
            // 80 for each title, so the items take 160 or 240 of a control that spans the window.
            control->setItemsRect(QRectF(0, 0, 80 * sets[i].size(), 44));
            control->setItems(sets[i]);
            // Set after the items, so that the index refers to a title that is already there.
            control->setSelectedIndex(i);
            window.addSubview(control);
        }
    };
}

const screenshot::Entry kSegmented(
    "uikit-segmented",
    "Segmented page container in a navigation bar on its first and third page, editing, and "
    "the centred segmented control with two and three titles; personal edition above, "
    "enterprise below",
    [] {
        // Reuses the first-page scene and then switches editing on. A Scene returns nothing, so
        // the container has to be found again through the window.
        Scene editing = [](Window& window) {
            segmentedScene(0)(window);
            auto* navigation =
                qobject_cast<platform::NavigationController*>(window.rootViewController());
            // The container is the root of the navigation controller, hence the front of its list.
            // If either cast fails the pointer is null and the picture is drawn without editing.
            if (auto* segments = navigation ? qobject_cast<QVSegmentedViewController*>(
                                                  navigation->viewControllers().front())
                                            : nullptr) {
                segments->setEditing(true);
            }
        };
        return renderGrid({segmentedScene(0), segmentedScene(2), editing, centredControlScene()},
                          {[](bool) {}, enterprise});
    });

} // namespace

} // namespace uikitsheetsandpagingentry
