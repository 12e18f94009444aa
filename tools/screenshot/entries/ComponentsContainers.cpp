// Screenshot entries of the presenters and containers: a popover in the app's look, a
// semi-modal sheet in the flip style, the side panel container with its catalogue open, the
// vertical tab column and an open shelf folder. Animations are off, so each shows its resting
// state.

#include "platform/components/FolderOpeningView.h"
#include "platform/components/PopoverPresenter.h"
#include "platform/components/SemiModalPresenter.h"
#include "platform/components/SidePanelController.h"
#include "platform/components/VerticalTabBar.h"
#include "platform/components/VerticalTabBarController.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/TabBarItem.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <memory>

namespace componentscontainersentry {

namespace {

using screenshot::snapshot;
using screenshot::StillFrame;

using namespace platform;

const QColor kPage(252, 252, 252);
const QColor kText(51, 51, 51);
const QColor kGrey(165, 165, 165);
const QColor kTheme(241, 83, 83);

// Adds the label to the parent at once, with the frame in the parent's coordinates. The returned
// pointer is for callers that go on working with it: page() centres its title through it, and
// popover() keeps it as the anchor of the menu.
Label* text(View& parent, const QString& value, const QRectF& frame, qreal size = 16,
            const QColor& color = kText) {
    auto* label = new Label(frame);
    label->setFont(systemFont(size));
    label->setTextColor(color);
    label->setText(value);
    parent.addSubview(label);
    return label;
}

// A bar at the top with a title, and rows of chapter titles below, down to the bottom.
void page(View& view, const QString& title, qreal top = 20) {
    view.setBackgroundColor(kPage);
    // The width is read once, so the view must already have its size when page() is called. The
    // bar gets a flexible-width mask for later resizes; the rows and lines are given none.
    const qreal width = view.bounds().width();
    // The bar is the space above the title plus a 44-point title strip. With the default top of 20
    // it ends at 64, the value folder() compares against; with 0 it is the strip alone.
    auto* bar = new View(QRectF(0, 0, width, top + 44));
    bar->setBackgroundColor(Qt::white);
    bar->setAutoresizingMask(View::FlexibleWidth);
    view.addSubview(bar);
    auto* name = text(*bar, title, QRectF(0, top, width, 44), 17);
    name->setTextAlignment(TextAlignment::Center);
    // Rows are 56 high and begin 8 below the bar. A row is added as long as its top lies inside
    // the view, so the last one may run over the bottom edge: with top 20 and a height of 568,
    // nine rows are made and the ninth spans 520 to 576. A view no taller than top + 52 gets none.
    for (int i = 0; top + 52 + i * 56 < view.bounds().height(); ++i) {
        text(view, QStringLiteral("第%1章　山中岁月").arg(i + 1),
             QRectF(16, top + 52 + i * 56, width - 32, 56));
        // The hairline lies where this row ends and the next begins. It starts at the text's left
        // margin and, being width - 16 wide, runs right up to the view's right edge.
        auto* line = new View(QRectF(16, top + 52 + (i + 1) * 56, width - 16, 0.5));
        line->setBackgroundColor(QColor(191, 191, 191));
        view.addSubview(line);
    }
}

// A controller whose view is a page of rows.
class PageController : public ViewController {
public:
    // top is the space kept above the title. The sheet in semiModal() passes 0, which leaves its
    // bar 44 high instead of 64.
    explicit PageController(QString title, qreal top = 20)
        : title_(std::move(title))
        , top_(top) {}

protected:
    // The rows are built from the bounds the view has at load time, after the base class has done
    // its own part. Later size changes do not add or remove rows.
    void viewDidLoad() override {
        ViewController::viewDidLoad();
        page(*view(), title_, top_);
    }

private:
    QString title_;
    qreal top_;
};

// A plain round icon with a hole, as a template picture at 2x.
Image tabIcon(int shape) {
    QImage pixels(60, 60, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it has to be cleared before shapes are painted
    // that leave part of it uncovered.
    pixels.fill(Qt::transparent);
    QPainter p(&pixels);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The remainder lets an index past 3 start over, so 5 draws the same bars as 1. The
    // coordinates below are pixels of the 60 by 60 picture, which at scale 2 measures 30 by 30
    // points.
    switch (shape % 4) {
    case 0:
        p.drawRoundedRect(QRectF(8, 10, 44, 40), 6, 6);
        break;
    case 1:
        p.drawRect(QRectF(10, 8, 12, 44));
        p.drawRect(QRectF(25, 8, 12, 44));
        p.drawRect(QRectF(40, 14, 10, 38));
        break;
    case 2:
        p.drawEllipse(QRectF(8, 8, 44, 44));
        break;
    default: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(6, 10, 48, 32), 8, 8);
        bubble.moveTo(18, 40);
        bubble.lineTo(14, 52);
        bubble.lineTo(28, 40);
        p.drawPath(bubble);
        break;
    }
    }
    // The painter is closed before the pixels are handed on, so the picture is finished and no
    // painter is still active on it when Image receives it.
    p.end();
    return Image(pixels, 2).withRenderingMode(Image::RenderingMode::AlwaysTemplate);
}

// Locals are destroyed in reverse order, so the presenter goes first, while the window and the
// button it points at still exist, and the still frame goes last. The other entry functions also
// declare their still frame first for this order.
QImage popover() {
    StillFrame still;
    Window window;
    window.makeKeyAndVisible();
    page(window, QStringLiteral("书架"));
    const qreal width = window.bounds().width();
    auto* button = text(window, QStringLiteral("整理"), QRectF(width - 60, 20, 52, 44), 16, kTheme);
    // The app's popover look.
    PopoverAppearance& look = PopoverPresenter::defaultAppearance();
    // look refers to the presenter's shared default, not to a copy, so these values hold for
    // popovers made elsewhere too until they are reset below. They are set before the presenter is
    // constructed.
    look.contentInsets = EdgeInsets::uniform(10);
    look.outerStrokeColor = QColor(242, 242, 242);
    look.outerShadowColor = QColor(0, 0, 0, 51);
    look.outerShadowBlurRadius = 2;
    look.outerShadowOffset = QSizeF(0, 2);
    look.fillTopColor = QColor(252, 252, 252);
    look.fillBottomColor = QColor(252, 252, 252);
    look.arrowBase = 25;
    look.arrowHeight = 13;
    look.borderWidth = 0;
    look.outerCornerRadius = 5;
    look.innerCornerRadius = 0;

    auto* menu = new ViewController();
    // The height is four rows of 44 points, 176 in all, matching the loop below. The labels start
    // 16 from the left and take the remaining 144 of the width.
    menu->setPreferredContentSize(QSizeF(160, 176));
    menu->view()->setBackgroundColor(Qt::white);
    const char* items[] = {"整理书架", "搜索", "列表模式", "按时间排序"};
    for (int i = 0; i < 4; ++i) {
        text(*menu->view(), QString::fromUtf8(items[i]), QRectF(16, i * 44, 144, 44), 16);
    }
    PopoverPresenter presenter(menu);
    // The rectangle is the button's own bounds, so it is in the coordinates of the button passed
    // next to it, not in those of the window.
    presenter.presentPopoverFromRect(button->bounds(), button,
                                     PopoverPresentationController::ArrowUp, false);
    QImage shot = snapshot(window);
    // The shared look goes back to its defaults so that later entries do not inherit it. This has
    // to follow the snapshot, which is why the picture is kept in a local first.
    PopoverPresenter::defaultAppearance() = PopoverAppearance();
    return shot;
}

QImage semiModal() {
    StillFrame still;
    Window window;
    window.makeKeyAndVisible();
    auto* host = new PageController(QStringLiteral("书评"));
    window.setRootViewController(host);
    // The host is laid out in the window before the sheet is presented over it, so the page behind
    // already has its place and size.
    window.layoutIfNeeded();
    auto* composer = new PageController(QStringLiteral("写书评"), 0);
    composer->setPreferredContentSize(QSizeF(window.bounds().width(), 360));
    SemiModalPresenter::presentModalControllerInFlipStyle(host, composer);
    return snapshot(window);
}

QImage sidePanel() {
    StillFrame still;
    Window window;
    window.makeKeyAndVisible();
    // A window of exactly 500 points still counts as narrow. The flag picks the offset passed when
    // the panel opens: 200 for a width of 768, 60 for a width of 375.
    const bool tablet = window.bounds().width() > 500;
    auto* reader = new PageController(QStringLiteral("山中岁月"));
    auto* container = new SidePanelController(reader);
    // setOptions() is given one combined value, so the defaults are repeated here and the extra
    // flag is joined to them.
    container->setOptions(SidePanelController::OptionsDefault |
                          SidePanelController::OptionResizeSideView);
    window.setRootViewController(container);
    window.layoutIfNeeded();
    auto* catalogue = new PageController(QStringLiteral("目录"));
    // The push below names a side and no controller, so the catalogue has to be registered for the
    // left side beforehand.
    container->preloadViewController(catalogue, SidePanelController::Side::Left);
    container->pushOldViewControllerOnDirection(SidePanelController::Side::Left, tablet ? 200 : 60,
                                                false);
    return snapshot(window);
}

QImage verticalTabs() {
    StillFrame still;
    Window window;
    window.makeKeyAndVisible();
    auto* tabs = new VerticalTabBarController();
    std::vector<ViewController*> controllers;
    const char* titles[] = {"书城", "书架", "社区", "消息"};
    for (int i = 0; i < 4; ++i) {
        auto* controller = new PageController(QString::fromUtf8(titles[i]));
        // The icon comes from the loop index, which gives the four tabs four different shapes. The
        // second picture is left empty.
        controller->setTabBarItem(
            new TabBarItem(QString::fromUtf8(titles[i]), tabIcon(i), Image(), controller));
        controllers.push_back(controller);
    }
    window.setRootViewController(tabs);
    tabs->setViewControllers(controllers);
    tabs->tabBar()->setBackgroundColor(QColor(38, 38, 38));
    // The column starts 20 below the window's top and is shortened by the same 20, so it still
    // ends at the bottom edge: a window 568 high gives a column of 548.
    tabs->tabBar()->setFrame(QRectF(0, 20, tabs->tabBarWidth(), window.bounds().height() - 20));
    // Indexes start at 0, so this selects the second tab. It comes after the controllers are set,
    // when there is something to select.
    tabs->setSelectedIndex(1);
    return snapshot(window);
}

// Book covers in a grid, as the shelf and the folder show them.
void covers(View& view, qreal top, int rows, const QColor& label) {
    const QColor colors[] = {QColor(241, 83, 83), QColor(255, 204, 0),  QColor(76, 217, 100),
                             QColor(0, 122, 255), QColor(175, 82, 222), QColor(90, 200, 250)};
    const qreal width = view.bounds().width();
    // The view must have its width before the call, since columns and cover sizes follow from it.
    // At 375 there are three cells of 125, each with a cover 77.5 wide and about 107 high, leaving
    // 23.75 on either side.
    const int columns = width > 500 ? 5 : 3;
    const qreal cell = width / columns;
    const qreal coverW = cell * 0.62;
    const qreal coverH = coverW * 1.38;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Books are numbered along each row and then downwards; with three columns, row 1 and
            // column 2 give index 5, shown as book 6. The remainder of 6 below must match the
            // number of colours.
            const int i = r * columns + c;
            auto* cover = new View(
                QRectF(c * cell + (cell - coverW) / 2, top + r * (coverH + 44), coverW, coverH));
            cover->setBackgroundColor(colors[i % 6]);
            view.addSubview(cover);
            text(view, QStringLiteral("第%1本书").arg(i + 1),
                 QRectF(c * cell + (cell - coverW) / 2, cover->frame().bottom() + 6, coverW, 20),
                 12, label);
        }
    }
}

QImage folder() {
    StillFrame still;
    Window window;
    window.makeKeyAndVisible();
    auto* shelf = new View(window.bounds());
    page(*shelf, QStringLiteral("书架"));
    for (View* row : shelf->subviews()) {
        // page() ends its bar at 64 and starts its rows at 72, so this hides the chapter rows and
        // lines and keeps the bar. Hiding leaves the list of subviews unchanged while the loop
        // walks it.
        if (row->frame().top() > 64) {
            row->setHidden(true);
        }
    }
    // The covers are added after the loop above because they start at 84 and would otherwise be
    // hidden with the rows.
    covers(*shelf, 84, 6, kText);
    window.addSubview(shelf);
    auto* screen = new View(window.bounds());
    screen->setBackgroundColor(QColor(0, 0, 0, 166));
    window.addSubview(screen);
    // The picture of the shelf the folder splits.
    window.layoutIfNeeded();
    const qreal scale = Screen::mainScreen().scale();
    // The picture is sized in device pixels, and the painter is scaled to match so the shelf can
    // draw in points. A 375 by 667 window at scale 2 gives 750 by 1334 pixels.
    QImage pixels(int(window.bounds().width() * scale), int(window.bounds().height() * scale),
                  QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::white);
    QPainter painter(&pixels);
    painter.scale(scale, scale);
    // The shelf is rendered alone, so the dimming of the screen view above it does not get into
    // the picture.
    shelf->render(painter);
    painter.end();

    // A folder of two rows opening a little above the middle, so the shelf shows on both sides.
    auto* content =
        new View(QRectF(0, 0, window.bounds().width(), window.bounds().height() * 0.42));
    content->setBackgroundColor(Qt::white);
    covers(*content, 24, 2, kText);
    auto* folderView = new FolderOpeningView();
    folderView->setContentView(content);
    folderView->setContainerView(screen);
    folderView->setPosition(
        QPointF(screen->bounds().center().x(), screen->bounds().height() * 0.4));
    folderView->setDirection(FolderOpeningView::Direction::Down);
    folderView->setContentBackgroundColor(QColor(0, 0, 0, 128));
    folderView->setShowsShadows(false);
    folderView->setDarkensBackground(true);
    // The scale must be the one the pixels were drawn at, or the picture would not measure the
    // same in points as the window it stands for.
    folderView->setScreenshot(Image(pixels, scale));
    folderView->setShowsNotch(false);
    folderView->setTransparentPane(true);
    // Opening comes last, after the content, container, position, picture and looks are set.
    folderView->open(false);
    return snapshot(window);
}

// These constants are not used again here: constructing them during static initialisation is what
// matters. Each ties a name and a description to the function that draws the picture.
const screenshot::Entry kPopover("components-popover",
                                 "A popover menu in the app's look under a bar button", popover);
const screenshot::Entry kSemiModal("components-semi-modal",
                                   "A semi-modal sheet in the flip style over a pushed-back page",
                                   semiModal);
const screenshot::Entry kSidePanel("components-side-panel",
                                   "The side panel container with its left panel open", sidePanel);
const screenshot::Entry kVerticalTabs("components-vertical-tabs",
                                      "The vertical tab column with the second tab selected",
                                      verticalTabs);
const screenshot::Entry kFolder("components-folder",
                                "An open shelf folder: the split shelf and the pane between",
                                folder);

} // namespace

} // namespace componentscontainersentry
