#pragma once
// What the tests of the sharing screens share: the user-list tests' device of a case, clock
// turning and HUD text, the messaging platform's stand-in, posts made by hand, and a screen at
// the root of a navigation controller in a window, which on a tablet is also the app's root, so
// that screens presented over the top of the app land on it.

#include "tests/community/lists/ListsTestSupport.h"

#include "src/app/AppDelegateRoots.h"
#include "src/app/NKNavigationController.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/Codable.h"
#include "platform/core/DeviceProfile.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/Application.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace screenstest {

using liststest::Device;
using liststest::hudText;
using liststest::settle;
using liststest::utf8;

// The messaging platform's app stood in for (or not).
inline void setMessagingInstalled(bool installed) {
    platform::MessagingPlatformClient& client = platform::MessagingPlatformClient::shared();
    client.registerApp(QStringLiteral("wxzozuruscreens"));
    client.setAppPresence(installed, installed);
}

inline const std::vector<platform::MessagingPlatformClient::SendMessageRequest>& sentMessages() {
    return platform::MessagingPlatformClient::shared().sentRequests();
}

// ---- Posts made by hand ----

inline std::shared_ptr<RXTweetInfo> post(qint32 type,
                                         const QString& author = QStringLiteral("Ann")) {
    auto tweet = std::make_shared<RXTweetInfo>();
    tweet->setGuid(QStringLiteral("g1"));
    tweet->setType(type);
    auto user = std::make_shared<RXUser>();
    user->setNickName(author);
    tweet->setUser(user);
    auto book = std::make_shared<BookModel>();
    book->setTitle(QStringLiteral("Book"));
    tweet->setBook(book);
    return tweet;
}

inline std::shared_ptr<RXTweetInfo> review(qint64 rating, const QString& text = {},
                                           qint32 type = RXTweetInfo::TypeBookReview) {
    auto tweet = post(type);
    const QJsonObject object{{QStringLiteral("rating"), rating}, {QStringLiteral("content"), text}};
    tweet->setContent(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    return tweet;
}

inline std::shared_ptr<RXTweetInfo> note(const QString& noteText, const QString& passage,
                                         qint32 type = RXTweetInfo::TypeNote) {
    auto tweet = post(type);
    auto item = std::make_shared<BookNoteItem>();
    item->setNoteContent(noteText);
    item->setDigest(passage);
    tweet->setContent(platform::Codable::wrap(item));
    return tweet;
}

inline std::shared_ptr<RXTweetInfo> say(const QString& html) {
    auto tweet = post(RXTweetInfo::TypeUserTweet);
    tweet->setContent(html);
    return tweet;
}

inline std::shared_ptr<RXTweetInfo> comment(const QString& text) {
    auto tweet = say(QStringLiteral("the post commented on"));
    tweet->setIsCommentTweet(true);
    tweet->setCommentContent(text);
    return tweet;
}

// ---- A screen in the app's window ----

// The application's delegate handing out the window and the stage's root as the root of the
// device's idiom.
class StageRoots : public platform::ApplicationDelegate, public AppDelegateRoots {
public:
    platform::Window* window() const override { return window_; }
    MainTabBarVCForiPhone* tabBarVC() const override { return nullptr; }
    platform::ViewController* leftSideTabBarVC() const override { return root_; }
    platform::ViewController* rootTabBarController() override { return root_; }

    QPointer<platform::Window> window_;
    QPointer<platform::ViewController> root_;
};

// `screen` at the root of a navigation controller in a window; on a tablet that navigation
// controller is also the app's root, so the app's top presents over it.
struct Stage {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<platform::ViewController> screen;
    QPointer<NKNavigationController> navigation;
    std::shared_ptr<StageRoots> roots = std::make_shared<StageRoots>();

    explicit Stage(platform::ViewController* shown = new platform::ViewController())
        : screen(shown) {
        platform::Screen::mainScreen().show();
        navigation = new NKNavigationController(shown, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        roots->window_ = window.get();
        roots->root_ = navigation;
        platform::Application::shared().setDelegate(roots);
        settle();
    }
    ~Stage() {
        platform::ProgressHud::dismiss();
        if (navigation && navigation->presentedViewController()) {
            navigation->dismissViewControllerAnimated(false);
        }
        settle(1000);
        platform::Application::shared().setDelegate(nullptr);
        window.reset();
        testsupport::processEvents();
    }

    // The screen presented over the stage, if any.
    platform::ViewController* presented() const {
        return navigation ? navigation->presentedViewController() : nullptr;
    }
    // The root of what is presented, when it is a navigation controller.
    template <class T>
    T* presentedRoot() const {
        auto* presentedNavigation = qobject_cast<platform::NavigationController*>(presented());
        if (!presentedNavigation || presentedNavigation->viewControllers().empty()) {
            return nullptr;
        }
        return qobject_cast<T*>(presentedNavigation->viewControllers().front());
    }
};

} // namespace screenstest
