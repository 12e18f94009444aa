// The account cell: its one button takes the title and passes taps on to the delegate.

#include "src/settings/SwitchAccountCell.h"
#include "src/settings/SwitchAccountDelegate.h"

#include "platform/views/Button.h"

#include <gtest/gtest.h>

namespace switchaccountcelltest {

namespace {

// Keeps the sender of each tap in order, so one comparison can check both how many taps arrived
// and which button sent them.
struct Recorder : SwitchAccountDelegate {
    std::vector<platform::Button*> taps;
    void OnDidClickLogout(platform::Button* sender) override { taps.push_back(sender); }
};

} // namespace

TEST(SwitchAccountCell, TheButtonFillsTheRowAndTellsTheDelegate) {
    SwitchAccountCell cell(platform::TableViewCell::CellStyle::Value1);
    // The cell was built with Value1 and still reports Default, so the style handed to the
    // constructor has no effect on the one it ends up with.
    EXPECT_EQ(cell.style(), platform::TableViewCell::CellStyle::Default);
    EXPECT_EQ(cell.reuseIdentifier(), QStringLiteral("SwitchAccountCell"));
    cell.setBtnTitle(QString::fromUtf8("切换账号"));
    EXPECT_EQ(cell.btnLogout()->titleForState(platform::Control::StateNormal),
              QString::fromUtf8("切换账号"));
    EXPECT_EQ(cell.btnLogout()->titleForState(platform::Control::StateHighlighted),
              QString::fromUtf8("切换账号"));
    cell.setFrame(QRectF(0, 0, 320, 44));
    // Marks the layout as stale first, because layoutIfNeeded only lays out a view that is waiting
    // for it.
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.btnLogout()->frame(), QRectF(0, 0, 320, 44));
    // Without a delegate a tap does nothing.
    cell.btnLogout()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    Recorder recorder;
    cell.setDelegate(&recorder);
    cell.btnLogout()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    // Comparing the whole vector fails on a missing tap, a doubled tap or a wrong sender alike.
    EXPECT_EQ(recorder.taps, std::vector<platform::Button*>{cell.btnLogout()});
}

} // namespace switchaccountcelltest
