// Screenshot entries of the tablet's root: the tab column with its foot tabs and unread dots,
// a page slid in over the store tab, and the settings tab split into its menu and a detail
// page; each in the personal and the enterprise edition, always in the tablet profile.

#include "src/app/MainTabBarController.h"
#include "src/app/QVSplitViewController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RightSlideTableViewController.h"
#include "src/app/ScreenFactory.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"
#include "platform/views/TabBarItem.h"
#include "platform/views/TableViewCell.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <functional>

namespace shelltabletentry {

namespace {

// A titled list page with the given rows.
class Rows : public RightSlideTableViewController {
public:
    Rows(const QString& title, QStringList rows)
        : rows_(std::move(rows)) {
        setTitle(title);
    }
    int numberOfRows(platform::TableView*, int) override { return int(rows_.size()); }
    platform::TableViewCell* cellForRow(platform::TableView*,
                                        const platform::IndexPath& indexPath) override {
        auto* cell = new platform::TableViewCell;
        cell->textLabel()->setText(rows_.value(indexPath.row()));
        return cell;
    }

private:
    QStringList rows_;
};

// The default screens, with a settings menu that has rows to show.
class SampleScreens : public ScreenFactory {
public:
    std::unique_ptr<platform::ViewController> makeSettingVC() override {
        auto menu = std::make_unique<Rows>(
            QString(), QStringList{QStringLiteral("阅读设置"), QStringLiteral("消息提醒"),
                                   QStringLiteral("清除缓存"), QStringLiteral("关于我们")});
        MainTabBarVCForiPhone::applyTabItem(menu.get(), MainTabBarController::kSettingsItem);
        menu->setTitle(menu->tabBarItem()->title());
        return menu;
    }
};

void settle() {
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::processEvents();
    }
}

// Shows the tablet root in a window, lets `arrange` set it up, and draws the window.
QImage tabletRoot(const std::function<void(MainTabBarController&)>& arrange) {
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    QEBConstants::forgetDeviceType();
    ScreenFactory::install(std::make_shared<SampleScreens>());
    screenshot::StillFrame still;
    QImage image;
    {
        platform::Window window;
        auto* root = new MainTabBarController(&window);
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        // As the app's launch does: the root decides the status bar over its dark band.
        root->setNeedsStatusBarAppearanceUpdate();
        settle();
        arrange(*root);
        settle();
        image = screenshot::snapshot(window);
    }
    ScreenFactory::install(nullptr);
    QEBConstants::forgetDeviceType();
    return image;
}

QImage withDots() {
    return tabletRoot([](MainTabBarController& root) {
        for (const int tab : {MainTabBarController::CommunityTab, MainTabBarController::MessagesTab,
                              MainTabBarController::ProfileTab}) {
            root.showIndicatorAtTabBar(tab, 1);
        }
    });
}

QImage panelOverStore() {
    return tabletRoot([](MainTabBarController& root) {
        root.setSelectedIndex(MainTabBarController::StoreTab);
        settle();
        RXRightSlide::revealSlideVC(
            *root.selectedViewController(),
            new Rows(QStringLiteral("图书详情"),
                     QStringList{QStringLiteral("作者"), QStringLiteral("出版社"),
                                 QStringLiteral("目录"), QStringLiteral("书评")}));
    });
}

QImage settingsSplit() {
    return tabletRoot([](MainTabBarController& root) {
        root.setSelectedIndex(MainTabBarController::SettingsTab);
        settle();
        root.splitAt(MainTabBarController::SettingsTab)
            ->changeDetailVCWithSubVC(
                std::make_unique<Rows>(QStringLiteral("阅读设置"),
                                       QStringList{QStringLiteral("字号"), QStringLiteral("行距"),
                                                   QStringLiteral("翻页方式")}),
                QString::fromLatin1(QVSplitViewController::kMustChange));
    });
}

const bool kRegistered = screenshot::addInBothEditions({
    {"shell-tablet-root",
     "The tablet's root: four tabs down the column and profile and settings at its foot, shelf "
     "selected, unread dots on the community, messages and profile tabs",
     withDots},
    {"shell-tablet-panel", "The tablet's root with a page slid in over the store tab",
     panelOverStore},
    {"shell-split", "The tablet's settings tab: its menu column and a detail page beside it",
     settingsSplit},
});

} // namespace

} // namespace shelltabletentry
