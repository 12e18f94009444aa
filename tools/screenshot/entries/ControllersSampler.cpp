// Screenshot entries of the controllers: a navigation stack inside tabs, an alert, an action
// sheet (a popover on a tablet), a popover from a bar button, the edit menu over a selection,
// and a page curling away in the reader's page turner.

#include "platform/views/AlertController.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Label.h"
#include "platform/views/MenuController.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/PageCurlView.h"
#include "platform/views/PageViewController.h"
#include "platform/views/PopoverPresentationController.h"
#include "platform/views/Screen.h"
#include "platform/views/TabBarController.h"
#include "platform/views/TabBarItem.h"
#include "platform/views/TextField.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace controllerssamplerentry {

namespace {

using namespace platform;

// Builds small controller scenes in code and returns each as a picture of the screen. Four of them
// start from Shelf, a tab bar with a navigation stack two deep, and present an alert, a sheet or a
// popover from its top controller, or nothing more. The other two use a reader page whose root
// view can take first-responder status. Scenes are set up without animation where one could run,
// then snapshot() settles layout and events before the screen is read.
const QColor kBackground(239, 239, 244);
const QColor kInk(40, 40, 40);

// A tab icon drawn in code (a template: only its alpha counts), 2x.
Image icon(int kind) {
    QImage pixels(60, 60, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter p(&pixels);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 4));
    p.setBrush(Qt::NoBrush);
    // Kind 0 is a book with a spine, 1 a clock face, and any other value a head above shoulders.
    if (kind == 0) {
        p.drawRoundedRect(QRectF(12, 8, 36, 44), 4, 4);
        p.drawLine(QPointF(20, 8), QPointF(20, 52));
    } else if (kind == 1) {
        p.drawEllipse(QRectF(10, 10, 40, 40));
        p.drawLine(QPointF(30, 18), QPointF(30, 30));
        p.drawLine(QPointF(30, 30), QPointF(40, 36));
    } else {
        p.drawEllipse(QRectF(18, 8, 24, 24));
        // Angles count in sixteenths of a degree, so this is the upper half of the ellipse. Its
        // box runs down to 70, past the image's 60, but the drawn half ends at 52.
        p.drawArc(QRectF(8, 34, 44, 36), 0, 180 * 16);
    }
    return Image(pixels, 2);
}

// A controller whose view lists a few lines of text, like a shelf or a settings page.
class ListController : public ViewController {
public:
    // Only stores the lines; the rows are made in viewDidLoad(), once the view exists.
    ListController(const QString& title, QStringList lines)
        : lines_(std::move(lines)) {
        setTitle(title);
    }

protected:
    void viewDidLoad() override {
        view()->setBackgroundColor(kBackground);
        // Rows start at 80 and are 44 high, so three lines fill 80 to 212. Nothing scrolls here: a
        // list longer than the view runs off its end.
        qreal y = 80;
        for (const QString& line : lines_) {
            auto* row = new View(QRectF(0, y, view()->bounds().width(), 44));
            row->setBackgroundColor(QColor(255, 255, 255));
            // The width is taken from the view as it is at load time. The flexible masks let row,
            // label and separator follow when a container resizes the view later.
            row->setAutoresizingMask(View::FlexibleWidth);
            auto* label = new Label(QRectF(16, 0, row->bounds().width() - 32, 44));
            label->setText(line);
            label->setFont(systemFont(17));
            label->setTextColor(kInk);
            label->setAutoresizingMask(View::FlexibleWidth);
            row->addSubview(label);
            // Covers the last half point of the row, one pixel at 2x. It starts at 16 to line up
            // with the text and reaches the right edge.
            auto* separator = new View(QRectF(16, 43.5, row->bounds().width() - 16, 0.5));
            separator->setBackgroundColor(QColor(200, 199, 204));
            separator->setAutoresizingMask(View::FlexibleWidth);
            row->addSubview(separator);
            view()->addSubview(row);
            y += 44;
        }
    }

private:
    QStringList lines_;
};

// Layout can post events, and handling events can ask for new layout, so the two alternate a few
// times before the screen is read. The window must still be alive when this is called.
QImage snapshot(Window& window) {
    for (int round = 0; round < 3; ++round) {
        window.layoutIfNeeded();
        QCoreApplication::processEvents();
    }
    return Screen::mainScreen().snapshot();
}

// Tabs with a navigation stack two deep: bar with back button, title and items; tab badges.
struct Shelf {
    // Held by value, so the scene lasts as long as the Shelf; a picture has to be taken before the
    // Shelf goes out of scope.
    Window window;
    TabBarController* tabs = new TabBarController();
    // The pointers below are for reaching into the scene. The controllers are handed to the window
    // and to each other, and Shelf deletes none of them.
    NavigationController* stack = nullptr;
    ListController* detail = nullptr;

    Shelf() {
        auto* books = new ListController(QStringLiteral("书架"),
                                         {QStringLiteral("红楼梦"), QStringLiteral("西游记")});
        stack = new NavigationController(books);
        // The stack, not the list inside it, is what the tab bar holds, so the tab's title and
        // icon are set on the stack.
        stack->setTitle(QStringLiteral("书架"));
        stack->tabBarItem()->setImage(icon(0));
        auto* recent = new ListController(QStringLiteral("Recent"), {QStringLiteral("Today")});
        recent->tabBarItem()->setImage(icon(1));
        recent->tabBarItem()->setBadgeValue(QStringLiteral("3"));
        auto* me = new ListController(QStringLiteral("Me"), {QStringLiteral("Settings")});
        me->tabBarItem()->setImage(icon(2));
        tabs->setViewControllers({stack, recent, me});
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        detail = new ListController(QStringLiteral("Chapters"),
                                    {QStringLiteral("第一回 灵根育孕源流出"),
                                     QStringLiteral("第二回 悟彻菩提真妙理"),
                                     QStringLiteral("第三回 四海千山皆拱伏")});
        // The empty braces stand for no action: the buttons are only there to be seen. Sort must
        // stay last, as the popovers below anchor to the last item of this list.
        detail->navigationItem()->setRightBarButtonItems(
            {new BarButtonItem(BarButtonItem::SystemItem::Edit, {}),
             new BarButtonItem(QStringLiteral("Sort"), BarButtonItem::Style::Plain, {})});
        // Pushed as the second controller, so the bar has somewhere to go back to; without
        // animation the stack is at its end state at once.
        stack->pushViewController(detail, false);
    }
};

QImage navigationSheet() {
    Shelf shelf;
    return snapshot(shelf.window);
}

QImage alertSheet() {
    Shelf shelf;
    auto* alert = new AlertController(QStringLiteral("Rename the book"),
                                      QStringLiteral("The new name shows on the shelf."),
                                      AlertController::Style::Alert);
    // The function receives the new field, which is the chance to fill it in before the alert
    // shows.
    alert->addTextField(
        [](TextField* field) { field->setText(QStringLiteral("西游记（注释本）")); });
    alert->addAction(new AlertAction(QStringLiteral("Cancel"), AlertAction::Style::Cancel));
    alert->addAction(new AlertAction(QStringLiteral("Save"), AlertAction::Style::Default));
    // Presented from the controller on top of the stack, the one whose page is visible behind the
    // alert.
    shelf.detail->presentViewController(alert, false);
    return snapshot(shelf.window);
}

QImage actionSheet() {
    Shelf shelf;
    auto* sheet = new AlertController(QStringLiteral("Sort chapters"), {},
                                      AlertController::Style::ActionSheet);
    sheet->addAction(new AlertAction(QStringLiteral("By title"), AlertAction::Style::Default));
    sheet->addAction(new AlertAction(QStringLiteral("By date"), AlertAction::Style::Default));
    sheet->addAction(
        new AlertAction(QStringLiteral("Delete all"), AlertAction::Style::Destructive));
    sheet->addAction(new AlertAction(QStringLiteral("Cancel"), AlertAction::Style::Cancel));
    // There may be no popover controller, and then no anchor is set. Where there is one, it needs
    // the anchor before the sheet is presented.
    if (PopoverPresentationController* popover = sheet->popoverPresentationController()) {
        popover->setBarButtonItem(shelf.detail->navigationItem()->rightBarButtonItems().back());
    }
    // Places the bar button first, so that a popover has a settled position to point at.
    shelf.window.layoutIfNeeded();
    shelf.detail->presentViewController(sheet, false);
    return snapshot(shelf.window);
}

QImage popoverSheet() {
    Shelf shelf;
    // Lays out the bar and handles what that posts, so the Sort button has its place before the
    // popover is anchored to it.
    shelf.window.layoutIfNeeded();
    QCoreApplication::processEvents();
    auto* content = new ListController(QStringLiteral("Fonts"),
                                       {QStringLiteral("宋体"), QStringLiteral("楷体")});
    // The style comes before the request for the popover controller, which is used right below.
    content->setModalPresentationStyle(ViewController::ModalPresentationStyle::Popover);
    // The height leaves room for the two rows, which end at 80 + 2 * 44 = 168.
    content->setPreferredContentSize(QSizeF(260, 180));
    PopoverPresentationController* popover = content->popoverPresentationController();
    popover->setBarButtonItem(shelf.detail->navigationItem()->rightBarButtonItems().back());
    shelf.detail->presentViewController(content, false);
    return snapshot(shelf.window);
}

// A reader page with a selection and the edit menu above it.
class PageController : public ViewController, public MenuResponder {
public:
    // Agrees to whatever action is asked about, so this page is no reason for an item to be left
    // out of the menu.
    bool canPerformAction(const QString&, QObject*) override { return true; }

protected:
    void viewDidLoad() override {
        view()->setBackgroundColor(QColor(250, 246, 236));
        auto* text = new Label(QRectF(24, 60, view()->bounds().width() - 48, 400));
        // Zero lifts the limit on lines, so the paragraph can wrap down the label.
        text->setNumberOfLines(0);
        text->setFont(systemFont(18));
        text->setTextColor(kInk);
        text->setText(
            QStringLiteral("诗曰：混沌未分天地乱，茫茫渺渺无人见。自从盘古破鸿蒙，开辟从兹清浊辨。"
                           "覆载群生仰至仁，发明万物皆成善。欲知造化会元功，须看西游释厄传。"));
        view()->addSubview(text);
        // A tinted rectangle at a fixed place, not a selection of real text: it does not follow
        // the font or the wrapping. An alpha of 60 out of 255 lets the characters show through.
        auto* selection = new View(QRectF(24, 96, 180, 24));
        selection->setBackgroundColor(QColor(0, 122, 255, 60));
        selection->setUserInteractionEnabled(false);
        view()->addSubview(selection);
        selection_ = selection;
    }

public:
    // Null until viewDidLoad() has run, so the page's view must be loaded before this is used.
    View* selection() const { return selection_; }
    bool becomeFirst() {
        // The page's view takes the first-responder role for the menu.
        return view()->becomeFirstResponder();
    }

private:
    // Becomes null by itself if the view is deleted, so it never dangles.
    QPointer<View> selection_;
};

// The page's root view can become first responder, so the menu has someone to ask.
class ResponderView : public View {
public:
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
};

// Swaps only the root view; the text and the selection still come from the base class's
// viewDidLoad().
class MenuPageController : public PageController {
protected:
    void loadView() override {
        // Sized to the screen from the start, because viewDidLoad() works out the label's width
        // from these bounds.
        auto* view = new ResponderView(Screen::mainScreen().bounds());
        setView(view);
    }
};

QImage menuSheet() {
    Window window;
    auto* page = new MenuPageController();
    window.setRootViewController(page);
    window.makeKeyAndVisible();
    // Done once the page is in a visible window, and before the menu is shown, since the menu asks
    // the first responder about its items.
    page->view()->becomeFirstResponder();
    MenuController& menu = MenuController::sharedMenuController();
    menu.setMenuItems({{QStringLiteral("复制"), QStringLiteral("copy:")},
                       {QStringLiteral("划线"), QStringLiteral("underline:")},
                       {QStringLiteral("笔记"), QStringLiteral("note:")},
                       {QStringLiteral("分享"), QStringLiteral("share:")}});
    // The selection is a direct child of the page's view, so its frame is already in that view's
    // coordinates.
    menu.setTargetRect(page->selection()->frame(), page->view());
    menu.setMenuVisible(true);
    const QImage image = snapshot(window);
    // The menu controller is shared by the whole process, so it is hidden again and the focus
    // given up; otherwise the state would carry over into a later entry. The picture is already
    // taken.
    menu.setMenuVisible(false);
    page->view()->resignFirstResponder();
    return image;
}

QImage pageCurlSheet() {
    Window window;
    auto* reader = new PageViewController(PageViewController::TransitionStyle::PageCurl,
                                          PageViewController::NavigationOrientation::Horizontal);
    auto* first = new MenuPageController();
    reader->setViewControllers({first}, PageViewController::NavigationDirection::Forward, false);
    window.setRootViewController(reader);
    window.makeKeyAndVisible();
    // Settles the reader's bounds, which the blank page, the curl and the bitmap below all take
    // their size from.
    window.layoutIfNeeded();
    // A page lifted four tenths of the way, drawn over a blank next page.
    auto* next = new View(reader->view()->bounds());
    // Covers the live first page, so that what shows behind the curl is the next page and not the
    // same text again.
    next->setBackgroundColor(QColor(250, 246, 236));
    reader->view()->addSubview(next);
    auto* curl = new PageCurlView(reader->view()->bounds());
    const qreal scale = Screen::mainScreen().scale();
    // The bitmap is in device pixels: bounds of 375 by 667 at a scale of 2 need 750 by 1334.
    QImage page((reader->view()->bounds().size() * scale).toSize(),
                QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so the view can draw in points and still fill the whole
    // bitmap.
    page.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels, so it is filled before the view draws over it.
    page.fill(Qt::white);
    {
        // The inner block ends the painter before the bitmap is given to the curl view.
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        first->view()->render(painter);
    }
    curl->setPage(page);
    // Sets the progress directly, so the picture shows exactly 0.4 and not a point on the way
    // there.
    View::performWithoutAnimation([&] { curl->setCurlProgress(0.4); });
    // Added after the blank page and therefore above it.
    reader->view()->addSubview(curl);
    return snapshot(window);
}

// These objects are built before main() and only take the functions; no window is made until an
// entry is drawn.
const screenshot::Entry kNavigation("controllers-navigation",
                                    "Tabs with a navigation stack: bar, back button, items, badge",
                                    navigationSheet);
const screenshot::Entry kAlert("controllers-alert", "An alert with a text field and two actions",
                               alertSheet);
const screenshot::Entry kActionSheet("controllers-action-sheet",
                                     "An action sheet (a popover on a tablet)", actionSheet);
const screenshot::Entry kPopover("controllers-popover", "A popover from a bar button item",
                                 popoverSheet);
const screenshot::Entry kMenu("controllers-menu", "The edit menu above a selection", menuSheet);
const screenshot::Entry kPageCurl("controllers-page-curl", "A page curling away", pageCurlSheet);

} // namespace

} // namespace controllerssamplerentry
