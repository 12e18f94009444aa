/*
 * Presents alerts and action sheets from a root controller in a test window, then checks where
 * their parts land and which handlers run. A test adds actions and fields first, presents, calls
 * settle() where the layout or a dismissal has to come to rest, and then measures or taps.
 * Handlers write into local lists or counters, so an exact comparison shows both that the right
 * one ran and that no other did. The phone tests measure against a 375 by 667 screen; the tablet
 * tests put a device override in place before the window is made.
 */
#include "platform/views/AlertController.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/PopoverPresentationController.h"
#include "platform/views/TextField.h"
#include "platform/views/View.h"
#include "tests/views/ViewControllerTestSupport.h"

#include <gtest/gtest.h>

namespace alertcontrollertest {

namespace {

using controllertest::LoggingController;
using controllertest::settle;
using controllertest::showWindow;
using platform::AlertAction;
using platform::AlertController;
using platform::EventInjector;
using platform::PopoverPresentationController;
using platform::View;

// The views compared here sit in different subtrees, so their own frames do not compare. The null
// target gives one common space, the same one the injector's taps use.
QRectF onScreen(const View* view) {
    return view->convertRectToView(view->bounds(), nullptr);
}

TEST(AlertControllerTest, AnActionDismissesThenRunsItsHandler) {
    auto* root = new LoggingController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    auto* alert = new AlertController(QStringLiteral("Delete book?"),
                                      QStringLiteral("It leaves this device."),
                                      AlertController::Style::Alert);
    QStringList ran;
    // Starts as true, so the check at the end fails as well when the handler did not run at all.
    bool stillPresented = true;
    auto* cancel = new AlertAction(QStringLiteral("Cancel"), AlertAction::Style::Cancel,
                                   [&](AlertAction*) { ran << "cancel"; });
    auto* remove = new AlertAction(QStringLiteral("Delete"), AlertAction::Style::Destructive,
                                   [&](AlertAction*) {
                                       ran << "delete";
                                       // Read inside the handler, because after the test's own
                                       // settle() the alert would be gone whichever came first,
                                       // the handler or the dismissal.
                                       stillPresented = root->presentedViewController() != nullptr;
                                   });
    // Delete goes in before Cancel on purpose: Cancel's place on the left then comes from its
    // style and not from the order of adding.
    ASSERT_TRUE(alert->addAction(remove));
    ASSERT_TRUE(alert->addAction(cancel));
    ASSERT_TRUE(root->presentViewController(alert, true));
    settle();

    const QRectF box = onScreen(alert->view());
    EXPECT_DOUBLE_EQ(box.width(), AlertController::kAlertWidth);
    // Half of 375 by 667: the box is centred on the screen.
    EXPECT_NEAR(box.center().x(), 187.5, 0.01);
    EXPECT_NEAR(box.center().y(), 333.5, 0.01);
    ASSERT_NE(alert->titleLabel(), nullptr);
    ASSERT_NE(alert->messageLabel(), nullptr);
    const QRectF cancelButton = onScreen(alert->buttonForAction(cancel));
    const QRectF deleteButton = onScreen(alert->buttonForAction(remove));
    EXPECT_LT(cancelButton.left(), deleteButton.left()) << "two buttons: cancel on the left";
    EXPECT_DOUBLE_EQ(cancelButton.top(), deleteButton.top());
    // The button row is flush with the lower edge of the box, with no margin beneath it.
    EXPECT_DOUBLE_EQ(deleteButton.bottom(), box.bottom());
    EXPECT_GT(cancelButton.top(), onScreen(alert->messageLabel()).bottom());

    EventInjector touches(window.get());
    touches.tap(deleteButton.center());
    settle();
    // Comparing the whole list also shows that the cancel handler stayed silent when the alert
    // went away.
    EXPECT_EQ(ran, QStringList({"delete"}));
    EXPECT_FALSE(stillPresented) << "the handler runs once the alert is gone";
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST(AlertControllerTest, RefusesASecondCancelAndTextFieldsInSheets) {
    AlertController alert(QStringLiteral("T"), {}, AlertController::Style::Alert);
    EXPECT_TRUE(alert.addAction(new AlertAction(QStringLiteral("No"), AlertAction::Style::Cancel)));
    EXPECT_FALSE(
        alert.addAction(new AlertAction(QStringLiteral("Never"), AlertAction::Style::Cancel)));
    // A null action is refused like the second cancel, and neither leaves an entry behind: the
    // count stays at the one accepted action.
    EXPECT_FALSE(alert.addAction(nullptr));
    EXPECT_EQ(alert.actions().size(), 1u);
    QString placeholder;
    // The configuration callback runs inside addTextField(), before it returns. The placeholder
    // copied out there can therefore be compared straight away.
    platform::TextField* field = alert.addTextField([&](platform::TextField* f) {
        f->setPlaceholder(QStringLiteral("Name"));
        placeholder = f->placeholder();
    });
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(placeholder, QStringLiteral("Name"));
    EXPECT_EQ(alert.textFields().size(), 1u);

    AlertController sheet(QStringLiteral("T"), {}, AlertController::Style::ActionSheet);
    EXPECT_EQ(sheet.addTextField(), nullptr);
}

TEST(AlertControllerTest, DisabledActionsDoNothingAndFieldsSitAboveTheButtons) {
    auto* root = new LoggingController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    auto* alert = new AlertController(QStringLiteral("Rename"), {}, AlertController::Style::Alert);
    int saved = 0;
    auto* save = new AlertAction(QStringLiteral("Save"), AlertAction::Style::Default,
                                 [&](AlertAction*) { ++saved; });
    // Disabled before it is added, so the button has to take the state over when it is made.
    // Enabling the action further down, with the alert on screen, checks that an existing button
    // follows too.
    save->setEnabled(false);
    alert->addAction(save);
    alert->addAction(new AlertAction(QStringLiteral("Cancel"), AlertAction::Style::Cancel));
    platform::TextField* field = alert->addTextField();
    root->presentViewController(alert, false);
    settle();
    // The field was added after both actions and still lies above their buttons, so the order of
    // the calls does not decide the layout.
    EXPECT_LT(onScreen(field).bottom(), onScreen(alert->buttonForAction(save)).top());
    EXPECT_FALSE(alert->buttonForAction(save)->isEnabled());
    // Goes past the button, so the refusal has to come from the controller itself. A refused
    // action must also leave the alert presented.
    alert->performAction(save);
    settle();
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(root->presentedViewController(), alert);
    save->setEnabled(true);
    EXPECT_TRUE(alert->buttonForAction(save)->isEnabled());
    EventInjector(window.get()).tap(onScreen(alert->buttonForAction(save)).center());
    settle();
    EXPECT_EQ(saved, 1);
}

TEST(AlertControllerTest, ActionSheetOnAPhoneRisesFromTheBottomWithCancelApart) {
    auto* root = new LoggingController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    auto* sheet = new AlertController({}, {}, AlertController::Style::ActionSheet);
    auto* share = new AlertAction(QStringLiteral("Share"), AlertAction::Style::Default);
    auto* cancel = new AlertAction(QStringLiteral("Cancel"), AlertAction::Style::Cancel);
    // Cancel is added first and must still end up lowest, in its own card.
    sheet->addAction(cancel);
    sheet->addAction(share);
    root->presentViewController(sheet, true);
    settle();
    const QRectF box = onScreen(sheet->view());
    // The sheet keeps the margin on three sides: its bottom is 667 less one margin, its width 375
    // less two.
    EXPECT_DOUBLE_EQ(box.bottom(), 667 - AlertController::kSheetMargin);
    EXPECT_DOUBLE_EQ(box.width(), 375 - 2 * AlertController::kSheetMargin);
    const QRectF cancelButton = onScreen(sheet->buttonForAction(cancel));
    const QRectF shareButton = onScreen(sheet->buttonForAction(share));
    EXPECT_DOUBLE_EQ(cancelButton.bottom(), box.bottom());
    // The gap that sets Cancel apart is the same margin as the one to the screen's edges.
    EXPECT_DOUBLE_EQ(cancelButton.top() - shareButton.bottom(), AlertController::kSheetMargin);
}

TEST(AlertControllerTest, ActionSheetOnATabletIsAPopoverEvenWithoutASource) {
    // Declared first, so the window is made under the override and, as locals are destroyed in
    // reverse order, the override also outlasts it.
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    auto* root = new LoggingController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    auto* sheet =
        new AlertController(QStringLiteral("Sort"), {}, AlertController::Style::ActionSheet);
    sheet->addAction(new AlertAction(QStringLiteral("By title"), AlertAction::Style::Default));
    ASSERT_TRUE(root->presentViewController(sheet, false));
    PopoverPresentationController* popover = sheet->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    // With no source to point at there is no arrow direction, and the sheet is centred across the
    // screen: 384 is half of 768.
    EXPECT_EQ(popover->arrowDirection(), PopoverPresentationController::ArrowUnknown);
    EXPECT_NEAR(onScreen(sheet->view()).center().x(), 384, 0.01);
}

TEST(AlertControllerTest, TextFieldsAreRoundedInsetBoxes) {
    auto* root = new LoggingController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    auto* alert = new AlertController(QStringLiteral("Rename"), {}, AlertController::Style::Alert);
    alert->addAction(new AlertAction(QStringLiteral("OK"), AlertAction::Style::Default));
    platform::TextField* field = alert->addTextField();
    root->presentViewController(alert, false);
    settle();
    // The field's own border style is off. The box comes from background, corner radius and border
    // width, which the next lines check.
    EXPECT_EQ(field->borderStyle(), platform::TextField::BorderStyle::None);
    EXPECT_EQ(field->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(field->cornerRadius(), AlertController::kTextFieldCornerRadius);
    EXPECT_GT(field->borderWidth(), 0);
    EXPECT_LT(field->borderWidth(), 1) << "a hairline";
    // The text rectangle is asked for in the field's own coordinates, so its left edge is the
    // inset itself.
    EXPECT_GE(field->textRectForBounds(field->bounds()).left(), AlertController::kTextFieldPadding)
        << "the text keeps off the edge";
    const QRectF box = onScreen(field);
    const QRectF panel = onScreen(alert->view());
    EXPECT_GT(box.left(), panel.left());
    EXPECT_LT(box.right(), panel.right());
}

TEST(AlertControllerTest, APopoverSheetHasNoCancelCardAndATapOutsideCancels) {
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    auto* root = new LoggingController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    auto* sheet =
        new AlertController(QStringLiteral("Sort"), {}, AlertController::Style::ActionSheet);
    QStringList ran;
    auto* byTitle = new AlertAction(QStringLiteral("By title"), AlertAction::Style::Default,
                                    [&](AlertAction*) { ran << "title"; });
    auto* cancel = new AlertAction(QStringLiteral("Cancel"), AlertAction::Style::Cancel,
                                   [&](AlertAction*) { ran << "cancel"; });
    sheet->addAction(byTitle);
    sheet->addAction(cancel);
    ASSERT_TRUE(root->presentViewController(sheet, false));
    settle();
    EXPECT_TRUE(sheet->isPopoverSheet());
    // A popover sheet makes no button for the cancel action, so a caller must be ready for null
    // here. The action itself stays and its handler is still reachable, as the tap below shows.
    EXPECT_EQ(sheet->buttonForAction(cancel), nullptr);
    ASSERT_NE(sheet->buttonForAction(byTitle), nullptr);
    EXPECT_DOUBLE_EQ(onScreen(sheet->buttonForAction(byTitle)).bottom(),
                     onScreen(sheet->view()).bottom())
        << "the list ends with its last choice";

    // Near the lower left corner, clear of the sheet. Such a tap dismisses the popover and runs
    // the cancel handler in place of the missing button.
    EventInjector(window.get()).tap(QPointF(30, 1000));
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(ran, QStringList({"cancel"}));
}

TEST(AlertControllerTest, AChoiceInAPopoverSheetDoesNotAlsoCancel) {
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    auto* root = new LoggingController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    auto* sheet = new AlertController({}, {}, AlertController::Style::ActionSheet);
    QStringList ran;
    auto* share = new AlertAction(QStringLiteral("Share"), AlertAction::Style::Default,
                                  [&](AlertAction*) { ran << "share"; });
    sheet->addAction(share);
    sheet->addAction(new AlertAction(QStringLiteral("Cancel"), AlertAction::Style::Cancel,
                                     [&](AlertAction*) { ran << "cancel"; }));
    root->presentViewController(sheet, false);
    settle();
    EventInjector(window.get()).tap(onScreen(sheet->buttonForAction(share)).center());
    settle();
    // Choosing also closes the popover, and that closing must not count as a tap outside. A second
    // entry here would mean it did.
    EXPECT_EQ(ran, QStringList({"share"}));
}

} // namespace

} // namespace alertcontrollertest
