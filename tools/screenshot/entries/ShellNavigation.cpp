// Screenshot entries of the shell's navigation: a slide-in panel (on a phone as wide as the
// screen, on a tablet over a controller presented full screen) and a page dragged half-way
// back over the picture of the page under it, in the personal and the enterprise edition.

#include "src/app/NKNavigationController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RightSlideTableViewController.h"
#include "src/util/QEBConstants.h"

#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/TableViewCell.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QCoreApplication>

namespace shellnavigationentry {

namespace {

// A titled list page whose rows name the page and their number.
class SampleList : public RightSlideTableViewController {
public:
    SampleList(const QString& title, int rows)
        : rows_(rows) {
        setTitle(title);
    }
    int numberOfRows(platform::TableView*, int) override { return rows_; }
    platform::TableViewCell* cellForRow(platform::TableView*,
                                        const platform::IndexPath& indexPath) override {
        auto* cell = new platform::TableViewCell;
        cell->textLabel()->setText(QStringLiteral("%1 %2").arg(title()).arg(indexPath.row() + 1));
        return cell;
    }

private:
    int rows_;
};

void settle() {
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::processEvents();
    }
}

QImage panel() {
    screenshot::StillFrame still;
    QEBConstants::forgetDeviceType();
    platform::Window window;
    auto* root = new NKNavigationController(new SampleList(QStringLiteral("书架"), 12));
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    settle();
    auto* host = new SampleList(QStringLiteral("阅读"), 12);
    root->presentViewController(host, false);
    settle();
    auto* first = new SampleList(QStringLiteral("详情"), 6);
    RXRightSlide::revealSlideVC(*host, first);
    settle();
    // A second page inside the panel shows its back item.
    RXRightSlide::revealSlideVC(*first, new SampleList(QStringLiteral("评论"), 4));
    settle();
    const QImage image = screenshot::snapshot(window);
    QEBConstants::forgetDeviceType();
    return image;
}

QImage dragBack() {
    screenshot::StillFrame still;
    platform::Window window;
    auto* navigation = new NKNavigationController(new SampleList(QStringLiteral("书架"), 12));
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    settle();
    navigation->pushViewController(new SampleList(QStringLiteral("详情"), 8), false);
    settle();
    platform::EventInjector touches(&window);
    const int id = touches.touchDown(QPointF(40, 300));
    touches.touchMove(id, QPointF(60, 300));
    const qreal start = navigation->startTouch().x();
    touches.touchMove(id, QPointF(start + window.frame().width() / 2, 300));
    const QImage image = screenshot::snapshot(window);
    touches.touchCancel(id);
    return image;
}

QImage bothEditions(QImage (*draw)()) {
    return screenshot::sideBySide(
        {screenshot::inEdition(false, draw), screenshot::inEdition(true, draw)},
        QColor(200, 200, 200));
}

const screenshot::Entry kPanel(
    "shell-panel",
    "A slide-in panel with a second page pushed inside it: on a phone as wide as the screen, "
    "on a tablet over a controller presented full screen; personal edition (left) and "
    "enterprise edition (right)",
    [] { return bothEditions(panel); });

const screenshot::Entry kDragBack(
    "shell-drag-back",
    "A page dragged half-way back over the picture of the page under it: personal edition "
    "(left) and enterprise edition (right)",
    [] { return bothEditions(dragBack); });

} // namespace

} // namespace shellnavigationentry
