#pragma once
// What the phone's and the tablet's root tab controllers do alike with the app-wide events: the
// observers of a table of notifications, the checks before a login screen comes up, book links
// that arrived during the splash, the book an open-book event names, and the orientations a
// root allows.

#include "platform/core/NotificationCenter.h"

#include <initializer_list>
#include <memory>
#include <utility>

class BookModel;

namespace platform {
class NavigationController;
class ViewController;
} // namespace platform

class RootTabEvents {
public:
    template <class Root>
    using Handler = void (Root::*)(const platform::Notification&);

    // Observes each notification of `table` (any sender) with its handler, for `root`'s life.
    template <class Root>
    static void observe(Root* root,
                        std::initializer_list<std::pair<const char*, Handler<Root>>> table) {
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
        for (const auto& [name, handler] : table) {
            center.addObserver(
                QString::fromUtf8(name), nullptr,
                [root, handler](const platform::Notification& n) { (root->*handler)(n); }, root);
        }
    }

    // Whether a need-login event stops before a login screen: one is already up over `root`
    // (the first child of its top-most presented controller), a silent login was started
    // instead, or a code-3 event came within `throttleSeconds` of `lastLoginTime` (the HUD then
    // asks the user to retry).
    static bool needLoginHeldBack(platform::ViewController& root,
                                  const platform::Notification& notification, double lastLoginTime,
                                  double throttleSeconds);
    // The book of a "zozuru://books…/<id>" link in the event's "url", opened by `target` when it
    // is a tab screen; nothing for other links or the id 0.
    static void openBookLink(platform::ViewController* target,
                             const platform::Notification& notification);
    // The book an open-book event names: its object, else the one under its user information's
    // book key; null for neither.
    static std::shared_ptr<BookModel> bookToRead(const platform::Notification& notification);
    // What a root allows: a controller it presents decides (every orientation for an alert),
    // else the selected tab; `fallback` without either.
    static unsigned supportedInterfaceOrientations(const platform::ViewController& root,
                                                   const platform::ViewController* selected,
                                                   unsigned fallback);
    // Pops to the root without animation when a page is on top.
    static void popToRoot(platform::NavigationController* navigation);
};
