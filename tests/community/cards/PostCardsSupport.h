#pragma once
// What the post-card tests share: the timeline tests' store server, reader, request log,
// faults and notification postings; a page shown in a window of its own; the dialog on the
// window; and likes made from the server's answers.

#include "src/community/people/RXRecommendInfo.h"
#include "src/ui/QVOptionalToastView.h"

#include "platform/views/ViewController.h"

#include "tests/community/timeline/TimelineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace postcardstest {

using liststest::hudText;
using liststest::Posts;
using liststest::settle;
using liststest::utf8;

// A controller at the root of a navigation controller in a window, shown.
template <typename Page>
struct ShownPage {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<Page> page;
    explicit ShownPage(Page* shown)
        : page(shown) {
        auto* navigation = new NKNavigationController(shown, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    ~ShownPage() {
        platform::ProgressHud::dismiss();
        settle(1000);
    }
    // The page's current request was answered.
    bool answered() {
        return testsupport::waitUntil([this] { return page && !page->request(); }, 15000);
    }
};

// The two-button dialog shown on `window`, if any.
inline QVOptionalToastView* shownDialog(platform::Window& window) {
    QVOptionalToastView* found = nullptr;
    for (platform::View* view : window.subviews()) {
        if (auto* toast = qobject_cast<QVOptionalToastView*>(view); toast && toast->superview()) {
            found = toast;
        }
    }
    return found;
}

inline void tap(platform::Control* control) {
    control->sendActionsForControlEvents(platform::Control::TouchUpInside);
}

class PostCardsTest : public timelinetest::TimelineTest {
protected:
    // The likes of a post as the server lists them, newest first.
    static QList<std::shared_ptr<RXRecommendInfo>> likesOf(const QString& guid, int count,
                                                           qint64 beforeID = 0) {
        QVariantMap fields{{QStringLiteral("entity_guid"), guid}, {QStringLiteral("count"), count}};
        if (beforeID > 0) {
            fields.insert(QStringLiteral("before_id"), beforeID);
        }
        const QVariantMap reply =
            replyOf(ask(RXRequest::GET, QStringLiteral("/entities/recommends"), fields));
        QList<std::shared_ptr<RXRecommendInfo>> likes;
        for (const QVariant& like : reply.value(QStringLiteral("recommends")).toList()) {
            likes.append(std::make_shared<RXRecommendInfo>(like.toMap(), guid));
        }
        return likes;
    }
    // The "before_id" of every likers request since the log was cleared, in order ("" for a
    // first page).
    QStringList likerPages() const {
        QStringList pages;
        for (const QVariantMap& fields : requestsTo(QStringLiteral("/entities/recommends"))) {
            pages << fields.value(QStringLiteral("before_id")).toString();
        }
        return pages;
    }
};

} // namespace postcardstest
