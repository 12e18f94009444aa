#pragma once
// What push routing asks of the store tab's root screen (the store's segmented page container):
// select the page a payload names and route inside it, and its list of pages. The store
// implements it; a store root without it cannot take a payload, and the router then removes its
// cover itself.

#include <QtCore/QVariantMap>

#include <vector>

namespace platform {
class ViewController;
}

class StorePushTarget {
public:
    virtual ~StorePushTarget() = default;
    // Selects page "area" (modulo the page count) and calls the push manager's dealWithInfo,
    // or removes the push manager's cover when the pages do not exist.
    virtual void selectSegmentActionWithUserInfo(const QVariantMap& payload) = 0;
    // The store's pages.
    virtual std::vector<platform::ViewController*> rootViewControllers() const = 0;
};
