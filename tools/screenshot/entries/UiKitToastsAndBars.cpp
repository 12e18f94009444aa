// Screenshot entries of the kit's toasts and HUDs, its bar items, tag icons and keyboard
// toolbar, and the navigation bar items of every screen (red edition and blue).

#include "platform/views/Label.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Screen.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "src/app/AppManager.h"
#include "src/ui/CustomTextField.h"
#include "src/ui/ModalPopup.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/PopupNavigationBar.h"
#include "src/ui/QVBarButtonItem.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVIcon.h"
#include "src/ui/QVInstantToastView.h"
#include "src/ui/QVKeyboardToolbar.h"
#include "src/ui/QVRefreshIndicator.h"
#include "src/ui/QVToastProgressHUD.h"
#include "src/ui/RXBackItemAction.h"
#include "src/util/QEBConstants.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>

#include <functional>
#include <vector>

namespace uikittoastsandbarsentry {

namespace {

using platform::View;
using platform::Window;

// Draws the kit's messages and bars in three entries. The toast entry hands a list of scenes to
// renderPanels, which gives each a fresh key window and sets the pictures in a grid. The bar and
// icon entry fills a single window from top to bottom with fixed offsets and a running x and y.
// The navigation entry draws one screen twice, switching the app's edition in between and putting
// it back afterwards. All views are built anew for a picture, but the shared toast and the edition
// outlive a window and have to be reset.
const QColor kPage(242, 242, 242);
const QColor kCaption(165, 165, 165);
const QColor kText(51, 51, 51);

// Adds the label to the parent, so the frame is in the parent's coordinates. It is returned for
// callers that change it further: the shelf title is centred, and the icon numbers get a smaller
// font.
platform::Label* caption(View& parent, const QRectF& frame, const QString& text,
                         const QColor& color = kCaption, qreal size = 12) {
    auto* label = new platform::Label(frame);
    label->setFont(platform::systemFont(size));
    label->setTextColor(color);
    label->setText(text);
    parent.addSubview(label);
    return label;
}

// A shelf-like screen behind the toasts: a bar in the theme colour and rows of books.
void fillScreen(Window& window) {
    window.setBackgroundColor(kPage);
    const qreal width = window.bounds().width();
    auto* bar = new View(QRectF(0, 0, width, 64));
    bar->setBackgroundColor(QEBConstants::themeMainColor());
    window.addSubview(bar);
    // Starts 20 down, below the status bar area, so that 20 + 44 fills the bar's 64.
    auto* title = caption(*bar, QRectF(0, 20, width, 44), QStringLiteral("书架"), Qt::white, 17);
    title->setTextAlignment(platform::TextAlignment::Center);
    const QStringList books = {QStringLiteral("红楼梦"),   QStringLiteral("西游记"),
                               QStringLiteral("水浒传"),   QStringLiteral("三国演义"),
                               QStringLiteral("儒林外史"), QStringLiteral("聊斋志异"),
                               QStringLiteral("镜花缘"),   QStringLiteral("老残游记")};
    for (int i = 0; i < books.size(); ++i) {
        // Rows are 60 apart but 59.5 high, and the half point of window background left between
        // them serves as a separator line. The second row starts at 124, the eighth and last at
        // 484.
        auto* row = new View(QRectF(0, 64 + i * 60, width, 59.5));
        row->setBackgroundColor(QColor(252, 252, 252));
        window.addSubview(row);
        caption(*row, QRectF(16, 0, width - 32, 59.5), books[i], kText, 16);
    }
}

// Panels of full screens, `columns` across, each drawn by `draw` into a fresh key window.
QImage renderPanels(const std::vector<std::function<void(Window&)>>& panels, int columns) {
    screenshot::StillFrame still;
    // Full screen size here, so the sheet grows quickly with the number of panels.
    const QSize panel = platform::Screen::mainScreen().bounds().size().toSize();
    const int gap = 8;
    // Division rounded up, so a last row that isn't full still gets its space: 6 panels in 3
    // columns give 8 / 3 = 2 rows, and 7 give 9 / 3 = 3. Columns must be at least 1.
    const int rows = (int(panels.size()) + columns - 1) / columns;
    QImage sheet(columns * (panel.width() + gap) + gap, rows * (panel.height() + gap) + gap,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (size_t i = 0; i < panels.size(); ++i) {
        Window window;
        // Comes before the scene, since instantToast shows its toast without naming a window.
        window.makeKeyAndVisible();
        panels[i](window);
        const QImage shot = screenshot::snapshot(window).scaled(panel, Qt::IgnoreAspectRatio,
                                                                Qt::SmoothTransformation);
        // The remainder gives the column and the quotient the row: with 3 columns, panel 4 lands
        // in column 1 of row 1, both counted from zero.
        painter.drawImage(QPoint(gap + int(i) % columns * (panel.width() + gap),
                                 gap + int(i) / columns * (panel.height() + gap)),
                          shot);
        // The shared toast leaves this window before the next panel.
        QVInstantToastView::shareToastView()->dismiss(false);
    }
    return sheet;
}

// Returns a scene that draws the shelf and then the toast over it. The message is captured as a
// bare pointer and read when the scene runs, so it has to outlive this call, as the string
// literals passed below do.
std::function<void(Window&)> instantToast(qint32 type, const char* message) {
    return [type, message](Window& window) {
        fillScreen(window);
        QVBaseToastView::toastViewInstantWithIconType(type, QString::fromUtf8(message))->show();
    };
}

// A HUD of one's own over the screen, shown at once.
std::function<void(Window&)> hud(std::function<void(QVToastProgressHUD&)> setUp) {
    // The set-up function is copied into the scene, as the scene runs long after hud() has
    // returned.
    return [setUp](Window& window) {
        fillScreen(window);
        // The HUD is on the window before it is set up, so its layout has to be brought up to date
        // once its texts and mode are known. The layoutIfNeeded below does that ahead of the
        // snapshot.
        QVToastProgressHUD* shown = QVToastProgressHUD::showHUDAddedTo(&window, false);
        setUp(*shown);
        shown->layoutIfNeeded();
    };
}

const screenshot::Entry kToasts(
    "uikit-toasts",
    "Kit toasts and HUD: check-mark, cross and text toasts; a progress pie with two lines, a "
    "spinner with a line, and the refresh indicator over a list",
    [] {
        // Six panels in three columns: the instant toasts in the upper row, the two HUDs and the
        // refresh indicator in the lower.
        return renderPanels(
            {
                instantToast(QVInstantToastView::CheckMark, "已加入书架"),
                instantToast(QVInstantToastView::Cross, "网络不给力，请稍后重试"),
                instantToast(QVInstantToastView::TextOnly, "已复制到剪贴板"),
                hud([](QVToastProgressHUD& shown) {
                    shown.setMode(QVToastProgressHUD::Determinate);
                    // The pie and the text under it are set apart from each other: 3.2 of 5.0
                    // would be 0.64, so the two agree only roughly.
                    shown.setProgress(0.65f);
                    shown.setLabelText(QStringLiteral("正在下载"));
                    shown.setDetailsLabelText(QStringLiteral("3.2 MB / 5.0 MB"));
                }),
                hud([](QVToastProgressHUD& shown) {
                    // No mode is set, which leaves the HUD in the one it starts with.
                    shown.setLabelText(QStringLiteral("正在加载，请稍候"));
                }),
                [](Window& window) {
                    fillScreen(window);
                    // A strip right under the 64 high bar. It covers the upper 44 of the first
                    // book row, like the space a pulled list opens.
                    auto* pulled = new View(QRectF(0, 64, window.bounds().width(), 44));
                    pulled->setBackgroundColor(kPage);
                    window.addSubview(pulled);
                    // Takes the strip's bounds and not its frame, because the indicator is placed
                    // inside the strip, where the origin is 0, 0.
                    auto* indicator = new QVRefreshIndicator(pulled->bounds());
                    indicator->showIndicatorAddedTo(pulled, false);
                },
            },
            3);
    });

// ---- Bar items, icons and the keyboard toolbar

// A bar showing one navigation item, at `y`.
platform::NavigationBar* barAt(Window& window, qreal y, platform::NavigationItem* item) {
    auto* bar = new PopupNavigationBar(QRectF(0, y, window.bounds().width(), 44));
    // Makes the bar the item's Qt parent, so the item is deleted together with the bar. The parent
    // is set before the item is pushed.
    item->setParent(bar);
    bar->pushNavigationItem(item);
    window.addSubview(bar);
    return bar;
}

// The name is read as Latin-1, so it has to be plain ASCII, unlike the UTF-8 texts of the toasts.
platform::Image picture(const char* name) {
    return platform::Image::named(QString::fromLatin1(name));
}

// Sample texts for the icon types that show one.
QString iconText(quint64 type) {
    // The tests go by the numbers listed in iconTypes(), so a new type with a text needs a line in
    // both functions.
    if (type == 13) {
        return QStringLiteral("满100减20");
    }
    if (type == 16) {
        return QStringLiteral("赠品");
    }
    if (type == 25 || type == 26 || type == 1001 || type == 1002) {
        return QStringLiteral("12");
    }
    if (type >= 2001 && type <= 2015) {
        return QStringLiteral("限时");
    }
    if (type >= 10001 && type <= 10011) {
        // Within this range 10007 to 10010 get the one-character text, and 10001 to 10006 and
        // 10011 the longer one.
        return type >= 10007 && type <= 10010 ? QStringLiteral("新") : QStringLiteral("包邮");
    }
    // An empty result tells the caller to leave the icon's text alone.
    return {};
}

// Lists the types by range, as their numbers have wide gaps: 27 + 2 + 15 + 4 + 11 = 59 icons. A
// type missing here isn't drawn.
std::vector<quint64> iconTypes() {
    std::vector<quint64> types;
    for (quint64 t = 1; t <= 27; ++t) {
        types.push_back(t);
    }
    types.insert(types.end(), {1001, 1002});
    for (quint64 t = 2001; t <= 2015; ++t) {
        types.push_back(t);
    }
    for (quint64 t = 3001; t <= 3004; ++t) {
        types.push_back(t);
    }
    for (quint64 t = 10001; t <= 10011; ++t) {
        types.push_back(t);
    }
    return types;
}

// Fills one window from the top with three bars and the icon table, and from the bottom with the
// toolbar and the field above it. It doesn't choose an edition, so it is drawn in whichever is
// current.
QImage barItemsAndIcons() {
    screenshot::StillFrame still;
    Window window;
    window.setBackgroundColor(kPage);
    window.makeKeyAndVisible();
    const qreal width = window.bounds().width();

    auto* texts = new platform::NavigationItem(QStringLiteral("编辑资料"));
    // Neither target nor action is given to the items on these bars, as they are drawn and not
    // tapped.
    texts->setLeftBarButtonItem(
        QVBarButtonItem::leftBarButtonItemWithTitle(QStringLiteral("取消"), nullptr, {}));
    texts->setRightBarButtonItem(
        QVBarButtonItem::rightBarButtonItemWithTitle(QStringLiteral("保存"), nullptr, {}));
    // The bars stand at 20, 72 and 124, each 44 high with 8 between them. The last ends at 168,
    // clear of the icon table's start at 184.
    barAt(window, 20, texts);

    auto* images = new platform::NavigationItem(QStringLiteral("图书详情"));
    images->setLeftBarButtonItem(QVBarButtonItem::leftBarButtonItemWithImage(
        picture("Btn_Bar_Back@2x.png"), picture("Btn_Bar_Back@2x.png"), nullptr, {}));
    images->setRightBarButtonItem(QVBarButtonItem::rightBarButtonItemWithImage(
        picture("Btn_Bar_Close@2x.png"), picture("Btn_Bar_Close@2x.png"), nullptr, {}));
    barAt(window, 72, images);

    auto* doubles = new platform::NavigationItem(QStringLiteral("书评"));
    const platform::Image back = picture("Btn_Bar_Back@2x.png");
    const platform::Image close = picture("Btn_Bar_Close@2x.png");
    // Back comes first on the left and close first on the right, so both pictures are seen in both
    // places of a two-button item.
    doubles->setLeftBarButtonItem(
        QVBarButtonItem::leftDoubleBarButtonItemWithDelegate(nullptr, back, back, close, close));
    doubles->setRightBarButtonItem(
        QVBarButtonItem::rightDoubleBarButtonItemWithDelegate(nullptr, close, close, back, back));
    barAt(window, 124, doubles);

    // Every icon type with its number under it.
    qreal y = 184;
    caption(window, QRectF(16, y, width - 32, 16), QStringLiteral("QVIcon: every type"));
    y += 20;
    qreal x = 16;
    constexpr qreal kRowHeight = 32;
    for (const quint64 type : iconTypes()) {
        auto* icon = new QVIcon(type);
        // The text goes in before iconSize() is read, so that an icon that grows with its text is
        // measured with it.
        const QString text = iconText(type);
        if (!text.isEmpty()) {
            icon->setText(text);
        }
        // At least 24 wide plus 8 of space, which leaves room for a five-digit number under a
        // narrow icon: one 14 wide takes a cell of 32, one 50 wide a cell of 58. The template
        // argument is needed because 24 is an int.
        const qreal cell = std::max<qreal>(icon->iconSize().width(), 24) + 8;
        // Starts a new row when the cell would pass the right margin. At width 375 the limit is
        // 359: a 32 wide cell at 304 ends at 336 and fits, the next would end at 368 and moves
        // down.
        if (x + cell > width - 16) {
            x = 16;
            y += kRowHeight;
        }
        // Passes a position with no size; the number below is placed by iconSize(), not by this
        // frame.
        icon->setFrame(QRectF(x, y, 0, 0));
        window.addSubview(icon);
        // The number sits 1 below the icon and is 11 high, so an icon up to 20 high fills the row
        // height exactly: 20 + 1 + 11 = 32.
        caption(window, QRectF(x, y + icon->iconSize().height() + 1, cell, 11),
                QString::number(type))
            ->setFont(platform::systemFont(8));
        x += cell;
    }

    // A text field with the keyboard toolbar under it, where the keyboard would rise.
    const qreal toolbarTop = window.bounds().height() - 44;
    auto* field = new CustomTextField(QRectF(16, toolbarTop - 52, width - 32, 40));
    field->setBackgroundColor(Qt::white);
    field->setBorderColor(QColor(215, 215, 215));
    field->setBorderWidth(1);
    field->setPlaceholder(QStringLiteral("请输入验证码"));
    window.addSubview(field);
    window.addSubview(QVKeyboardToolbar::toolbarWithFrame(QRectF(0, toolbarTop, width, 44)));
    return screenshot::snapshot(window);
}

const screenshot::Entry kBarItemsIcons(
    "uikit-bar-items-icons",
    "Kit bar items (text, image and two-button items), every QVIcon type with a sample text "
    "where it shows one, and the keyboard toolbar over a text field",
    barItemsAndIcons);

// ---- Navigation bar items

// A screen pushed on a navigation controller with the app's bar: a back item, two right items,
// and under the bar more bars with a close item and with 1, 3 and 5 right entries.
void navigationScreen(Window& window) {
    // The root screen isn't seen in the picture. It is there so that the review screen is pushed
    // on top of something it can go back to.
    auto* shelf = new platform::ViewController();
    shelf->navigationItem()->setTitle(QStringLiteral("书架"));
    // Names the class of bar the controller is to use, so the pushed screen appears under the
    // app's own bar.
    auto* navigation = new platform::NavigationController(
        shelf, platform::NavigationController::barOfClass<PopupNavigationBar>(), &window);
    window.setRootViewController(navigation);

    auto* review = new platform::ViewController();
    platform::NavigationItem* item = review->navigationItem();
    item->setTitle(QStringLiteral("写书评"));
    // The back handler stays with the item and may run later. A QPointer turns null when the
    // controller is deleted, where a raw pointer captured by the lambda would dangle.
    QPointer<platform::ViewController> guard(review);
    ModalPopup::setupLeftBackItem(*item, review, [guard](platform::Control*, platform::Event*) {
        RXBackItemAction::backToPreviousVC(guard);
    });
    ModalPopup::addRightItem(*item, QStringLiteral("发布"), nullptr, {});
    ModalPopup::addRightItem(*item, QStringLiteral("预览"), nullptr, {});
    navigation->pushViewController(review, false);
    review->view()->setBackgroundColor(kPage);

    const qreal width = window.bounds().width();
    const QStringList rightTitles = {QStringLiteral("取消"), QStringLiteral("注册"),
                                     QStringLiteral("分享")};
    qreal y = 16;
    // Count 0 is the bar with a close item; 1 to 3 are bars with a back item and that many right
    // items.
    for (int count = 0; count <= 3; ++count) {
        // n right items take 2n - 1 entries, as a spacer stands between neighbours: 3 items and 2
        // spacers make 5.
        auto* shown = new platform::NavigationItem(
            count == 0 ? QStringLiteral("登录") : QStringLiteral("%1 项").arg(count * 2 - 1));
        if (count == 0) {
            ModalPopup::setupLeftCloseItem(*shown, nullptr, {});
            ModalPopup::addRightItem(*shown, QStringLiteral("注册"), nullptr, {});
        } else {
            ModalPopup::setupLeftBackItem(*shown, nullptr, {});
            // There are three titles, so the outer loop can't go past 3 without adding more.
            for (int i = 0; i < count; ++i) {
                ModalPopup::addRightItem(*shown, rightTitles[i], nullptr, {});
            }
        }
        caption(*review->view(), QRectF(16, y, width - 32, 16),
                count == 0   ? QStringLiteral("close item, one right item")
                : count == 1 ? QStringLiteral("right items: 1 entry")
                             : QStringLiteral("right items: %1 entries").arg(count * 2 - 1));
        // Built here and not with barAt(), which adds to the window: these bars belong to the
        // pushed screen's view. The item is parented to its bar in the same way.
        auto* bar = new PopupNavigationBar(QRectF(0, y + 20, width, 44));
        shown->setParent(bar);
        bar->pushNavigationItem(shown);
        review->view()->addSubview(bar);
        // A caption of 16, a space of 4 and a bar of 44 make 64, with 20 left before the next
        // caption. The captions start at 16, 100, 184 and 268.
        y += 84;
    }
}

// Draws the same screen in both editions side by side, personal in the left panel and enterprise
// in the right, whichever edition was current at the start.
QImage navigationItems() {
    screenshot::StillFrame still;
    const QSize panel = platform::Screen::mainScreen().bounds().size().toSize();
    const int gap = 8;
    // Two panels with a gap before, between and after them: at 390 x 844 the sheet is 804 x 860.
    QImage sheet(2 * (panel.width() + gap) + gap, panel.height() + 2 * gap,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    AppManager& manager = AppManager::sharedManager();
    // Kept so that the edition can be put back at the end.
    const bool wasTeam = manager.currentIsTeamVesion();
    for (int edition = 0; edition < 2; ++edition) {
        // reverseIsTeamVersion() flips the edition and can't set a given one, so it is called only
        // when the current one is wrong. Starting from personal, the first pass leaves it and the
        // second flips it; starting from enterprise, both passes flip.
        if (manager.currentIsTeamVesion() != (edition == 1)) {
            QEBConstants::reverseIsTeamVersion();
            // Lets work queued by the switch finish before the window is built, so that the new
            // screen doesn't mix the two editions.
            QCoreApplication::processEvents();
        }
        Window window;
        window.makeKeyAndVisible();
        navigationScreen(window);
        painter.drawImage(QPoint(gap + edition * (panel.width() + gap), gap),
                          screenshot::snapshot(window).scaled(panel, Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation));
    }
    // Needed after a start in personal, where the loop ends in enterprise. Without it the entries
    // drawn later would come out in the wrong edition.
    if (manager.currentIsTeamVesion() != wasTeam) {
        QEBConstants::reverseIsTeamVersion();
        QCoreApplication::processEvents();
    }
    return sheet;
}

// The function is passed as it is, with no edition chosen around it, because it goes through both
// itself.
const screenshot::Entry kNavigationItems(
    "uikit-navigation-items",
    "Navigation bar items on the app's bar: back and close items, right items of 1, 3 and 5 "
    "entries with their spacers; red edition left, blue right",
    navigationItems);

} // namespace

} // namespace uikittoastsandbarsentry
