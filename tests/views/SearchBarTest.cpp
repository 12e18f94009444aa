/*
 * Checks a search bar in a shown window: typing, searching, cancelling, refused changes and the
 * room the cancel button takes. The fixture builds the bar anew for each test, and its delegate
 * writes what it hears to a log in order. Text goes in through the bar's own field, so it takes
 * the path of typed text, while setText is the program's path past the delegate.
 */
#include "platform/views/SearchBar.h"

#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <memory>

namespace searchbartest {

namespace {

using platform::EventInjector;
using platform::SearchBar;
using platform::TextRange;
using platform::Window;

// A refusal leaves no entry of its own in the log. It shows by the text entry that does not come.
class RecordingDelegate : public platform::SearchBarDelegate {
public:
    QStringList log;
    bool allowChange = true;

    void searchBarTextDidBeginEditing(SearchBar*) override { log << QStringLiteral("begin"); }
    void searchBarTextDidEndEditing(SearchBar*) override { log << QStringLiteral("end"); }
    void searchBarTextDidChange(SearchBar*, const QString& text) override {
        log << QStringLiteral("text ") + text;
    }
    bool searchBarShouldChangeTextInRange(SearchBar*, const TextRange&, const QString&) override {
        return allowChange;
    }
    void searchBarSearchButtonClicked(SearchBar* bar) override {
        log << QStringLiteral("search ") + bar->text();
    }
    void searchBarCancelButtonClicked(SearchBar*) override { log << QStringLiteral("cancel"); }
};

class SearchBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Time moves on between tests, so that a tap in one is not counted together with a tap in
        // the one before.
        EventInjector::advance(1000);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        bar = new SearchBar(QRectF(0, 64, 375, 44));
        bar->setDelegate(&delegate);
        bar->setPlaceholder(QStringLiteral("搜索"));
        window->addSubview(bar);
        window->layoutIfNeeded();
    }
    // The keyboard is shared by the whole process, so it is hidden here, while the window still
    // exists.
    void TearDown() override { platform::KeyboardEvents::shared().hide(); }

    // Declared before the window, so it is destroyed after it and outlives the bar that points to
    // it.
    RecordingDelegate delegate;
    std::unique_ptr<Window> window;
    SearchBar* bar = nullptr;
};

TEST_F(SearchBarTest, TypingSearchingAndCancelling) {
    bar->setShowsCancelButton(true);
    // Showing the button changes the field's frame, so the layout is brought up to date before a
    // tap is aimed at it. The tap's height of 86 is the middle of the bar: 64 + 44 / 2.
    window->layoutIfNeeded();
    EventInjector in(window.get());
    in.tap(QPointF(100, 86));
    ASSERT_TRUE(bar->isEditing());
    EXPECT_TRUE(bar->cancelButton()->isEnabled());
    bar->searchTextField()->insertText(QStringLiteral("三体"));
    bar->searchTextField()->pressReturn();
    EXPECT_TRUE(bar->isEditing()); // searching does not end editing by itself

    EventInjector::advance(1000);
    // The injector takes window points, so the button's middle is converted with a null target
    // view.
    const QPointF cancel =
        bar->cancelButton()->convertPointToView(bar->cancelButton()->bounds().center(), nullptr);
    in.tap(cancel);
    // There is no "end" yet: pressing cancel just tells the delegate, and editing goes on until
    // the bar resigns.
    EXPECT_EQ(delegate.log, (QStringList{"begin", "text 三体", "search 三体", "cancel"}));
    ASSERT_TRUE(bar->resignFirstResponder());
    EXPECT_FALSE(bar->cancelButton()->isEnabled());
    EXPECT_EQ(delegate.log.last(), QStringLiteral("end"));
}

TEST_F(SearchBarTest, DelegateCanRefuseChanges) {
    ASSERT_TRUE(bar->becomeFirstResponder());
    delegate.allowChange = false;
    bar->searchTextField()->insertText(QStringLiteral("x"));
    EXPECT_TRUE(bar->text().isEmpty());
    // The program's own text is neither put to the delegate for permission nor reported as a
    // change.
    bar->setText(QStringLiteral("set"));
    EXPECT_EQ(bar->text(), QStringLiteral("set"));
    EXPECT_FALSE(delegate.log.contains(QStringLiteral("text set")));
}

TEST_F(SearchBarTest, CancelButtonTakesRoomFromTheField) {
    const qreal wide = bar->searchTextField()->frame().width();
    EXPECT_TRUE(bar->cancelButton()->isHidden());
    bar->setShowsCancelButton(true, true);
    // The button comes in with an animation, so the frames are compared after it has had time to
    // finish.
    EventInjector::advance(500);
    EXPECT_FALSE(bar->cancelButton()->isHidden());
    EXPECT_LT(bar->searchTextField()->frame().width(), wide);
    EXPECT_LE(bar->searchTextField()->frame().right(), bar->cancelButton()->frame().left());
    EXPECT_EQ(bar->cancelButton()->currentTitle(), QString::fromUtf8(SearchBar::kCancelTitle));
}

} // namespace

} // namespace searchbartest
