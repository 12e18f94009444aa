// Screenshot entries of the feedback form, the contact list and the customer-service chat
// page, on the device profile in use. The form: empty with its hint beside filled with a
// theme-coloured "提交"; the type list (pushed on a phone, a popover on a tablet); a refused
// submission's message. The chat page is the store server's, opened by a signed-in reader.

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/WebPageDrawn.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"
#include "tools/screenshot/entries/SignedInReader.h"

#include "data/UserPinProvider.h"
#include "settings/ContactVC.h"
#include "settings/FeedBackVC.h"
#include "settings/KolKolWebViewController.h"

#include "platform/components/WebView.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TextField.h"
#include "platform/views/TextView.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace settingsfeedbackentriesentry {

namespace {

// Draws each screen by pushing it over a plain page in a new window, driving it through its own
// methods and running the event loop between the steps. The form is filled by focusing its inputs
// and inserting text, and its empty and filled states are drawn on two stages and joined with this
// divider colour. Only the chat picture starts a store server and installs a session, which it
// removes once the picture is taken.
const QColor kDivider(191, 191, 191);
// Passed to both waits of the chat page, the one for loading and the one for its text, so a page
// that never arrives holds the entry for 20 seconds in the first wait alone.
constexpr int kLoadWaitMs = 20000;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

void runEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // A pass handles pending events for about 20 ms at most, so a steady stream of them cannot
        // keep the loop from looking at the deadline.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// A window whose navigation starts with a plain page; the screen is pushed over it.
struct Stage {
    Stage() {
        under = new platform::ViewController();
        navigation = new platform::NavigationController(under);
        window = std::make_unique<platform::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        QCoreApplication::processEvents();
    }
    void push(platform::ViewController* screen) {
        navigation->pushViewController(screen, false);
        runEventsFor(100);
    }
    QImage snapshot() {
        // Gives changes made since the push, such as inserted text or a message, time to show.
        runEventsFor(100);
        return screenshot::snapshot(*window);
    }

    // Stands first so that it is built before the window and destroyed after it.
    screenshot::StillFrame still;
    std::unique_ptr<platform::Window> window;
    platform::ViewController* under = nullptr;
    platform::NavigationController* navigation = nullptr;
};

FeedBackVC* pushForm(Stage& stage) {
    auto* form = new FeedBackVC();
    stage.push(form);
    return form;
}

// Skips an empty value or an absent field. Each input takes the focus before its text goes in, so
// the last one filled keeps it: with no QQ given, that is the phone field.
void fill(FeedBackVC* form, const QString& content, const QString& phone, const QString& qq) {
    if (platform::TextView* box = form->contentView(); box && !content.isEmpty()) {
        box->becomeFirstResponder();
        box->insertText(content);
    }
    const std::pair<platform::TextField*, QString> fields[] = {{form->phoneField(), phone},
                                                               {form->qqField(), qq}};
    for (const auto& [field, value] : fields) {
        if (field && !value.isEmpty()) {
            field->becomeFirstResponder();
            field->insertText(value);
        }
    }
}

QImage feedbackForm() {
    std::vector<QImage> panels;
    for (const bool filled : {false, true}) {
        // A stage lasts for one pass, so the empty form is gone before the filled one is built and
        // the two share no window.
        Stage stage;
        FeedBackVC* form = pushForm(stage);
        if (filled) {
            fill(form, utf8("希望能增加夜间阅读模式，晚上看书更舒服。"),
                 QStringLiteral("138 1234 5678"), QString());
            // Filling left the phone field focused; this takes the focus away before the picture.
            stage.window->endEditing(true);
        }
        panels.push_back(stage.snapshot());
    }
    return screenshot::sideBySide(panels, kDivider);
}

QImage feedbackTypes() {
    Stage stage;
    FeedBackVC* form = pushForm(stage);
    form->chooseType();
    // With the 100 ms inside snapshot, the list gets about 400 ms to come up.
    runEventsFor(300);
    return stage.snapshot();
}

QImage feedbackMessage() {
    Stage stage;
    FeedBackVC* form = pushForm(stage);
    // The picture depends on the form turning this number down. It has eleven digits, as many as
    // the one in feedbackForm, but begins with 128 instead of 138.
    fill(form, utf8("很好用"), QStringLiteral("12812345678"), QString());
    form->submitFeedback();
    return stage.snapshot();
}

QImage contactList() {
    Stage stage;
    // release() gives up the ownership make() returned, so the navigation receives this screen in
    // the same way as those made with new.
    stage.push(ContactVC::make().release());
    return stage.snapshot();
}

QImage chatPage() {
    // Declared before the stage, so the window and its web view are destroyed while the server
    // still exists.
    screenshot::LoopbackStoreServer server;
    Stage stage;
    // Without a server the picture is the plain page. Returning here is before the session is
    // installed, so there is nothing to remove.
    if (!server.isReady()) {
        return stage.snapshot();
    }
    const auto reader = std::make_shared<screenshot::SignedInReader>(server, "chatreader");
    UserPinProvider::install(reader);
    const QUrl address =
        KolKolWebViewController::chatAddress(QStringLiteral("20160000001"), QString());
    auto* chat = new KolKolWebViewController(address.toString(), utf8("Quiva客服"), nullptr);
    stage.push(chat);
    const QDeadlineTimer deadline(kLoadWaitMs);
    // Both the path and the loading state are checked, since a view still at another address may
    // also report that it is not loading. When the time runs out the loop simply ends and the
    // picture is taken of whatever is there.
    while (!deadline.hasExpired() &&
           (chat->webView()->requestURL().path() != QStringLiteral("/chat/index.action") ||
            chat->webView()->isLoading())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    screenshot::waitUntilTextDrawn(chat->webView(), kLoadWaitMs);
    const QImage image = stage.snapshot();
    UserPinProvider::install(nullptr);
    return image;
}

const bool kSettingsFeedbackEntriesRegistered = screenshot::addInBothEditions({
    {"settings-feedback",
     "The feedback form: empty with its hint; filled, with 提交 in the theme colour", feedbackForm},
    {"settings-feedback-types", "The feedback types: pushed on a phone, a popover on a tablet",
     feedbackTypes},
    {"settings-feedback-message", "The feedback form refusing a malformed phone number",
     feedbackMessage},
    {"settings-contact", "The contact list: hotline, microblog account and QQ groups", contactList},
    {"settings-chat", "The customer-service chat page of the store server, signed in", chatPage},
});

} // namespace

} // namespace settingsfeedbackentriesentry
