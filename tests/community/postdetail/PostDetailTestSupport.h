#pragma once
// What the post detail tests share: the timeline tests' store server, readers, request log,
// faults and HUD text, and a detail page shown in a window, pushed over a first page or at the
// root of its navigation controller.

#include "src/app/ScreenFactory.h"
#include "src/community/posts/DynamicDetailsVC.h"
#include "src/data/RXCommentInfo.h"
#include "src/data/RXTweetInfo.h"

#include "app/NKNavigationController.h"
#include "app/RXRightSlide.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"

#include "tests/community/timeline/TimelineTestSupport.h"

#include <memory>

namespace postdetailtest {

using liststest::Device;
using liststest::hudText;
using liststest::Posts;
using liststest::settle;
using liststest::utf8;

// A detail page in a window: opened over an empty first page as the lists open it (pushed on
// a phone, in the slide-in panel on a tablet, `navigation` then being the panel's), or the
// navigation's root.
struct ShownPage {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<DynamicDetailsVC> page;
    QPointer<platform::NavigationController> navigation;

    explicit ShownPage(DynamicDetailsVC* shown, bool pushed = true)
        : page(shown) {
        platform::ViewController* root = shown;
        std::unique_ptr<platform::ViewController> first;
        if (pushed) {
            first = ScreenFactory::makeEmptyPage("first", QStringLiteral("first"));
            root = first.get();
        }
        platform::ViewController* host = first.get();
        auto* stack = new NKNavigationController(first ? first.release() : root, window.get());
        navigation = stack;
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
        if (!pushed) {
            return;
        }
        if (platform::DeviceProfile::current().isPad()) {
            RXRightSlide::revealSlideVC(*host, shown);
            settle(600);
            navigation = shown->navigationController();
        } else {
            stack->pushViewController(shown, false);
        }
        window->layoutIfNeeded();
        settle();
    }
    ~ShownPage() {
        platform::ProgressHud::dismiss();
        window.reset();
        settle(1000);
    }
    // Every request of the page has been answered (their time-outs run on the test clock).
    bool loaded() {
        return testsupport::waitUntil(
            [this] {
                return page && !page->request() && !page->commentsRequest() &&
                       !page->recommendsRequest();
            },
            20000);
    }
    // The body was measured by the web engine.
    bool measured() {
        return testsupport::waitUntil([this] { return page && page->tweetContentHeight() >= 0; },
                                      20000);
    }
    platform::ViewController* top() const {
        return navigation ? navigation->topViewController() : nullptr;
    }
};

class PostDetailTest : public timelinetest::TimelineTest {
protected:
    // The comment ids the page holds, in order.
    static QList<qint64> commentIds(const DynamicDetailsVC& page) {
        QList<qint64> ids;
        for (const auto& comment : page.allComments()) {
            ids << comment->commentID();
        }
        return ids;
    }
    // The id of a new comment of the signed-in reader on `guid`.
    static qint64 addComment(const QString& guid, const QString& text) {
        const Answer answer = ask(RXRequest::POST, QStringLiteral("/entity_comments"),
                                  {{QStringLiteral("entity_comment[entity_guid]"), guid},
                                   {QStringLiteral("entity_comment[content]"), text},
                                   {QStringLiteral("entity_comment[repost]"), 0}});
        return platform::Json::parseObject(answer.body.toUtf8())
            .value.value(QStringLiteral("entity_comment"))
            .toMap()
            .value(QStringLiteral("id"))
            .toLongLong();
    }
    // The server id of a note the signed-in reader may see as a post (a seeded reader's public
    // note); 0 when there is none.
    static qint64 publicNoteId() {
        for (qint64 id = 1; id <= 40; ++id) {
            if (ask(RXRequest::POST, QStringLiteral("/notes/show_as_entity"),
                    {{QStringLiteral("id"), id}})
                    .code == 0) {
                return id;
            }
        }
        return 0;
    }
    // The number of requests to `path` in the log.
    int countOf(const QString& path) const { return int(requestsTo(path).size()); }
};

} // namespace postdetailtest
