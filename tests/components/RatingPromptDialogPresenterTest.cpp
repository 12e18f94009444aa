// The rating prompt on the desktop: the question as a dialog whose buttons give the choices,
// and the app's page opened through the application.

#include "platform/components/RatingPromptDialogPresenter.h"
#include "platform/components/BlockAlertView.h"

#include "platform/views/Application.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

namespace ratingpromptdialogpresentertest {

namespace {

using platform::RatingPromptChoice;

// Looks only at the direct subviews of the window and returns the first alert, or null when there
// is none.
platform::BlockAlertView* shownAlert(platform::Window& window) {
    for (platform::View* view : window.subviews()) {
        if (auto* alert = qobject_cast<platform::BlockAlertView*>(view)) {
            return alert;
        }
    }
    return nullptr;
}

// Presents the prompt once for each button and checks which choice comes back. The buttons are
// found by title, so their order in the dialog is left open.
TEST(RatingPromptDialogPresenterTest, EachButtonGivesItsChoice) {
    const platform::RatingPromptTexts texts{QStringLiteral("给一个评价"), QStringLiteral("message"),
                                            QStringLiteral("现在就去"), QStringLiteral("以后再说"),
                                            QStringLiteral("残忍滴拒绝")};
    const struct {
        const char* button;
        RatingPromptChoice choice;
    } cases[] = {{"现在就去", RatingPromptChoice::Rate},
                 {"以后再说", RatingPromptChoice::RemindLater},
                 {"残忍滴拒绝", RatingPromptChoice::Decline}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Created anew for each case, so the alert that is found belongs to this case's presenter.
        platform::Window window;
        window.makeKeyAndVisible();
        // No store page is opened here, so an empty address will do.
        platform::RatingPromptDialogPresenter presenter([] { return QUrl(); });
        // Empty until the callback runs, which tells a missing answer apart from a wrong one.
        std::optional<RatingPromptChoice> chosen;
        presenter.presentRatingPrompt(texts, [&](RatingPromptChoice choice) { chosen = choice; });
        platform::BlockAlertView* alert = shownAlert(window);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), texts.title);
        ASSERT_EQ(alert->numberOfButtons(), 3);
        // Stays at -1 when no title matches, and the ASSERT below then stops the test before an
        // invalid index is used.
        int index = -1;
        for (int i = 0; i < alert->numberOfButtons(); ++i) {
            if (alert->buttonTitleAtIndex(i) == QString::fromUtf8(c.button)) {
                index = i;
            }
        }
        ASSERT_GE(index, 0);
        alert->dismissWithClickedButtonIndex(index, false);
        // The choice may be delivered through the event loop, so pending events are processed
        // before it is read.
        testsupport::processEvents();
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, c.choice);
    }
}

TEST(RatingPromptDialogPresenterTest, TheStorePageOpensTheAddressOfTheMoment) {
    QList<QUrl> opened;
    // Catches the addresses instead of handing them to the system. The opener belongs to the
    // shared application and refers to a local list.
    platform::Application::shared().setExternalURLOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    QUrl address;
    // The presenter is given a function, not an address, and asks it on each call. That is why the
    // address assigned after construction is the one that opens.
    platform::RatingPromptDialogPresenter presenter([&] { return address; });
    presenter.openRatingPage(QStringLiteral("zozuru"));
    EXPECT_TRUE(opened.isEmpty()) << "no address set: nothing opens";
    address = QUrl(QStringLiteral("https://example.org/app"));
    presenter.openRatingPage(QStringLiteral("zozuru"));
    EXPECT_EQ(opened, QList<QUrl>{address});
    // Needed before the list goes out of scope, as a later open would otherwise write to a dead
    // object. The test uses EXPECT throughout, so no early return can skip this line.
    platform::Application::shared().setExternalURLOpener({});
}

} // namespace

} // namespace ratingpromptdialogpresentertest
