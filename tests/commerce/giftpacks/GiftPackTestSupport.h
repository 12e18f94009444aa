#pragma once
// What the gift-pack and lucky-draw tests share: shell managers that record the calls the
// campaign and the draw make of the points manager and the share services, and an application
// delegate that hands out a key window and, when a case wants one, the phone root.

#include "src/app/AppDelegateRoots.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/ShellManagers.h"

#include "platform/views/Application.h"
#include "platform/views/Window.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <memory>
#include <vector>

namespace giftpacktest {

inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class RecordingShell : public ShellManagers {
public:
    QStringList calls;
    std::vector<QVariantMap> shares;

    void showLoginGetScore() override { calls << QStringLiteral("showLoginGetScore"); }
    void shareToSinaWithParam(const QVariantMap& param) override {
        calls << QStringLiteral("shareToSinaWithParam");
        shares.push_back(param);
    }
    void shareToWechatWithParam(const QVariantMap& param) override {
        calls << QStringLiteral("shareToWechatWithParam");
        shares.push_back(param);
    }
};

class TestRoots : public platform::ApplicationDelegate, public AppDelegateRoots {
public:
    TestRoots() { ownedWindow->makeKeyAndVisible(); }

    std::unique_ptr<platform::Window> ownedWindow = std::make_unique<platform::Window>();
    QPointer<MainTabBarVCForiPhone> root;

    platform::Window* window() const override { return ownedWindow.get(); }
    MainTabBarVCForiPhone* tabBarVC() const override { return root; }
    platform::ViewController* leftSideTabBarVC() const override { return nullptr; }
    platform::ViewController* rootTabBarController() override {
        if (!root) {
            root = new MainTabBarVCForiPhone(ownedWindow.get());
        }
        return root;
    }
};

// Installs the recording shell and the delegate for one case, and takes them away after.
class ShellStage {
public:
    ShellStage()
        : shell(std::make_shared<RecordingShell>())
        , roots(std::make_shared<TestRoots>()) {
        ShellManagers::install(shell);
        platform::Application::shared().setDelegate(roots);
    }
    ~ShellStage() {
        platform::Application::shared().setDelegate(nullptr);
        ShellManagers::install(nullptr);
    }
    ShellStage(const ShellStage&) = delete;
    ShellStage& operator=(const ShellStage&) = delete;

    std::shared_ptr<RecordingShell> shell;
    std::shared_ptr<TestRoots> roots;
};

} // namespace giftpacktest
