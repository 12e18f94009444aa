#pragma once
// What the picker tests share: the store server and signed-in readers of the user-list tests,
// a picker pushed over a root page (or at the root of a presented navigation), the gateway
// calls the server saw, and a delegate that records what it was told.

#include "tests/community/lists/ListsTestSupport.h"

#include "src/community/posts/SelectMentionBookDelegate.h"
#include "src/community/posts/SelectMentionPersonDelegate.h"
#include "src/data/BookModel.h"

#include "app/NKNavigationController.h"

#include "platform/views/NavigationController.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <memory>
#include <vector>

namespace mentionpickertest {

// Records the picks and close requests of a picker.
struct Picks : SelectMentionPersonDelegate, SelectMentionBookDelegate {
    std::vector<std::shared_ptr<RXUser>> users;
    std::vector<std::shared_ptr<BookModel>> books;
    int closeRequests = 0;
    void didSelectUser(const std::shared_ptr<RXUser>& user) override { users.push_back(user); }
    void didSelectBook(const std::shared_ptr<BookModel>& book) override { books.push_back(book); }
    void willDismissSelectBookVC(QObject*) override { ++closeRequests; }
};

// A window whose navigation starts with a plain page; the picker goes on top of it (or, with
// `atRoot`, it is the navigation's only page).
class Stage {
public:
    explicit Stage(platform::ViewController* picker, bool atRoot = false)
        : picker_(picker) {
        root_ = atRoot ? picker : new platform::ViewController();
        navigation_ = new NKNavigationController(root_, window_.get());
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
        if (!atRoot) {
            navigation_->pushViewController(picker, false);
        }
        liststest::settle(500);
    }
    ~Stage() {
        platform::ProgressHud::dismiss();
        liststest::settle(1000);
    }
    platform::NavigationController* navigation() const { return navigation_; }
    platform::ViewController* top() const { return navigation_->topViewController(); }
    bool pickerOnTop() const { return picker_ && top() == picker_; }

private:
    std::unique_ptr<platform::Window> window_ = std::make_unique<platform::Window>();
    QPointer<platform::ViewController> picker_;
    QPointer<platform::ViewController> root_;
    QPointer<platform::NavigationController> navigation_;
};

// The ids of `items` in order, read by `id`.
template <class Items, class Id>
QList<qint64> idsOf(const Items& items, Id id) {
    QList<qint64> ids;
    for (const auto& item : items) {
        ids << ((*item).*id)();
    }
    return ids;
}

// The picker a factory entry made; the caller's window takes it.
template <class Picker>
Picker* picker(std::unique_ptr<platform::ViewController> made) {
    auto* found = qobject_cast<Picker*>(made.get());
    EXPECT_NE(found, nullptr);
    return found ? static_cast<Picker*>(made.release()) : nullptr;
}

// Types `text` into the picker's search field as a person would.
template <class Picker>
void type(Picker* picker, const QString& text) {
    picker->searchBar()->setText(text);
    picker->searchBarTextDidChange(picker->searchBar(), text);
}

class PickerTest : public liststest::ListsTest {
protected:
    // The bodies of the gateway calls of `function` the server saw, oldest first.
    QList<QVariantMap> gatewayCalls(const char* function) const {
        QList<QVariantMap> found;
        for (const QVariant& entry : server().requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("functionId")).toString() ==
                QString::fromLatin1(function)) {
                found.append(map.value(QStringLiteral("body")).toMap());
            }
        }
        return found;
    }
    // The signed-in reader `me` follows `count` new users "<prefix>f1…"; their ids, lowest first.
    QList<qint64> follow(const QString& me, int count) {
        const QList<qint64> ids =
            addFollowers(name(QStringLiteral("other")), count, QStringLiteral("f"));
        QStringList joined;
        for (const qint64 id : ids) {
            joined << QString::number(id);
        }
        signIn(me);
        if (!ids.isEmpty()) {
            const Answer answer = ask(RXRequest::POST, QStringLiteral("/follows/follow"),
                                      {{QStringLiteral("ids"), joined.join(u',')}});
            EXPECT_EQ(answer.code, 0) << answer.message.toStdString();
        }
        return ids;
    }
};

} // namespace mentionpickertest
