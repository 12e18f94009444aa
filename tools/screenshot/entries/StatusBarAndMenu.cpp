// Screenshot entries of the status bar (dark content over a light bar, light content over a
// dark bar, and one sliding away half way) and of an edit menu with more items than fit, its
// first page with the arrow towards the selection and the button to the next page.

#include "platform/core/Clock.h"
#include "platform/views/Application.h"
#include "platform/views/Label.h"
#include "platform/views/MenuController.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/StatusBar.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtGui/QPainter>

#include <memory>

namespace statusbarandmenuentry {

namespace {

using namespace platform;

const QColor kPaper(250, 246, 236);
const QColor kInk(40, 40, 40);
// Points of each screen's top shown in the status-bar sheet.
constexpr qreal kStripHeight = 110;

// A page of a book: a title and a paragraph on paper.
class PageController : public ViewController {
public:
    explicit PageController(QString title)
        : title_(std::move(title)) {
        // Reads the member, not the parameter, which was moved from in the initialiser list and
        // may be empty by now.
        setTitle(title_);
    }

protected:
    void viewDidLoad() override {
        view()->setBackgroundColor(kPaper);
        // Leaves 20 points on either side: a view 375 points wide gives a label of 335.
        auto* text = new Label(QRectF(20, 76, view()->bounds().width() - 40, 300));
        text->setNumberOfLines(0);
        text->setFont(systemFont(17));
        text->setTextColor(kInk);
        text->setText(QStringLiteral("诗曰：混沌未分天地乱，茫茫渺渺无人见。自从盘古破鸿蒙，"
                                     "开辟从兹清浊辨。覆载群生仰至仁，发明万物皆成善。"));
        text->setAutoresizingMask(View::FlexibleWidth);
        view()->addSubview(text);
    }

private:
    QString title_;
};

// One screen: a navigation stack two deep under the status bar in `style`.
struct Screenful {
    Window window;
    NavigationController* stack = nullptr;

    // Builds the stack and colours its bar before the window shows it, then sets the status bar.
    // The status bar's style and visibility belong to the shared Application, not to this window,
    // so a second Screenful alive at the same time would overwrite the first one's;
    // statusBarSheet() keeps each in its own block for that reason.
    Screenful(Application::StatusBarStyle style, const QColor& barColor, const QColor& tint) {
        auto* shelf = new PageController(QStringLiteral("书架"));
        stack = new NavigationController(shelf);
        // With a second page on the stack the bar has a page to go back to; no animation, so the
        // push is not caught half done.
        stack->pushViewController(new PageController(QStringLiteral("西游记")), false);
        NavigationBar* bar = stack->navigationBar();
        bar->setBarTintColor(barColor);
        bar->setTintColor(tint);
        bar->setTitleColor(tint);
        window.setRootViewController(stack);
        window.makeKeyAndVisible();
        Application::shared().setStatusBarStyle(style);
        Application::shared().setStatusBarHidden(false);
    }
};

// Draws three screens one after another and keeps only the top strip of each, stacked with a gap.
// Clock, animation switch and status bar are shared by the whole program, so they are set back
// before the sheet is returned.
QImage statusBarSheet() {
    const screenshot::StillFrame still;
    // The slide runs on a clock the sheet moves by hand.
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 4), QTime(9, 41)));
    Clock::install(clock);
    const qreal scale = Screen::mainScreen().scale();
    const qreal width = Screen::mainScreen().bounds().width();
    const qreal gap = 8;
    // Sizes are points times the screen's scale. The height is 3 * 110 + 2 * 8 = 346 points, so
    // 692 pixels at a scale of 2.
    QImage sheet(QSize(qRound(width * scale), qRound((3 * kStripHeight + 2 * gap) * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(200, 200, 205));
    QPainter painter(&sheet);
    // Copies the top 110 points of `shot` to its row. Rows are 118 points apart: row 2 starts at
    // 236 and ends at 346, exactly the sheet's lower edge.
    const auto place = [&](int row, const QImage& shot) {
        const QRect source(0, 0, shot.width(), qRound(kStripHeight * scale));
        painter.drawImage(QPointF(0, row * (kStripHeight + gap) * scale), shot, source);
    };
    {
        Screenful light(Application::StatusBarStyle::Default, QColor(247, 247, 247),
                        QColor(0, 122, 255));
        place(0, screenshot::snapshot(light.window));
    }
    {
        Screenful dark(Application::StatusBarStyle::LightContent, QColor(38, 92, 160),
                       QColor(255, 255, 255));
        place(1, screenshot::snapshot(dark.window));
    }
    {
        Screenful sliding(Application::StatusBarStyle::Default, QColor(247, 247, 247),
                          QColor(0, 122, 255));
        // The picture is dropped; the call has the screen drawn once with its bar in place before
        // the slide starts.
        screenshot::snapshot(sliding.window);
        // Animations are switched on just for the slide; without them the bar would have no
        // half-way state to draw.
        View::setAnimationsEnabled(true);
        Application::shared().setStatusBarHidden(true, Application::StatusBarAnimation::Slide);
        // The duration is in seconds and the clock moves in milliseconds, so a factor of 500 is
        // half the slide: 0.4 s would give 200 ms.
        clock->advance(static_cast<qint64>(StatusBar::kAnimationDuration * 500));
        place(2, Screen::mainScreen().snapshot());
        View::setAnimationsEnabled(false);
        // Moves the clock on so that the slide can run out before the bar is shown again for
        // whatever is drawn next.
        clock->advance(1000);
        Application::shared().setStatusBarHidden(false);
    }
    // Ends painting first, so that no painter is still active on the image being returned.
    painter.end();
    Application::shared().setStatusBarStyle(Application::StatusBarStyle::Default);
    Clock::install(nullptr);
    return sheet;
}

// A page whose root view takes the first-responder role and can do every menu action.
class SelectionPage : public ViewController, public MenuResponder {
public:
    bool canPerformAction(const QString&, QObject*) override { return true; }
    // Null until viewDidLoad() has run, and null again once the view is destroyed, as QPointer
    // tracks it.
    View* selection() const { return selection_; }

protected:
    class Root : public View {
    public:
        using View::View;
        bool canBecomeFirstResponder() const override { return true; }
    };

    // Replaces the default root view, because becomeFirstResponder() is called on page->view() and
    // needs a view that accepts the role.
    void loadView() override { setView(new Root(Screen::mainScreen().bounds())); }
    void viewDidLoad() override {
        view()->setBackgroundColor(kPaper);
        auto* text = new Label(QRectF(24, 60, view()->bounds().width() - 48, 400));
        text->setNumberOfLines(0);
        text->setFont(systemFont(18));
        text->setTextColor(kInk);
        text->setText(QStringLiteral(
            "却说那孙悟空，自从得了金箍棒，回至花果山，与众猴日日饮宴。一日忽然思量，"
            "欲往海外寻访仙道，长生不老。于是辞别众猴，独自驾筏，飘洋过海而去。"));
        view()->addSubview(text);
        // A plain rectangle at a fixed place stands for the selection; its alpha of 60 out of 255
        // keeps the text under it readable. Moving the label or changing its font means adjusting
        // this frame by hand.
        auto* selection = new View(QRectF(60, 186, 160, 24));
        selection->setBackgroundColor(QColor(0, 122, 255, 60));
        selection->setUserInteractionEnabled(false);
        view()->addSubview(selection);
        selection_ = selection;
    }

private:
    QPointer<View> selection_;
};

QImage menuOverflowSheet() {
    const screenshot::StillFrame still;
    Window window;
    auto* page = new SelectionPage();
    window.setRootViewController(page);
    window.makeKeyAndVisible();
    // The page takes the role before the menu is shown and gives it up after the menu is hidden.
    page->view()->becomeFirstResponder();
    MenuController& menu = MenuController::sharedMenuController();
    std::vector<MenuItem> items;
    for (const char* title :
         {"复制", "划线", "笔记", "分享", "查词", "百科", "纠错", "朗读", "搜索", "翻译"}) {
        // The action name is the title plus a colon, as in "复制:". No handler is needed, since the
        // page accepts any action and none is triggered here.
        items.push_back({QString::fromUtf8(title), QString::fromUtf8(title) + u':'});
    }
    menu.setMenuItems(items);
    // The selection is a direct child of the page's view, so its frame is already in the
    // coordinates of the view passed along.
    menu.setTargetRect(page->selection()->frame(), page->view());
    menu.setMenuVisible(true);
    const QImage image = screenshot::snapshot(window);
    // The controller is shared and outlives this window, so the menu is closed before the window
    // goes.
    menu.setMenuVisible(false);
    page->view()->resignFirstResponder();
    return image;
}

const screenshot::Entry kStatusBar("status-bar",
                                   "The status bar: dark content, light content, sliding away",
                                   statusBarSheet);
const screenshot::Entry kMenuOverflow("edit-menu-overflow",
                                      "An edit menu with more items than fit, on pages",
                                      menuOverflowSheet);

} // namespace

} // namespace statusbarandmenuentry
