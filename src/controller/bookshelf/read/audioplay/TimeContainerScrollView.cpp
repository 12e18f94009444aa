/*
 * Fills the timer row with one TimeSettingBtn for each entry of the manager's list and turns taps
 * into choosing or cancelling a timer. The constructor reads the list once, sizes each choice to
 * its text and tags it with its index. TapButton goes back from the tapped button to its choice
 * and, by the tag, to the list entry. The chosen view is then handed to the manager.
 */
#include "controller/bookshelf/read/audioplay/TimeContainerScrollView.h"

#include "controller/bookshelf/read/audioplay/ReadAloudPanelStyle.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingManager.h"
#include "controller/bookshelf/read/audioplay/TimeSettingBtn.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"

#include <cmath>

namespace {
constexpr char kTimerTitle[] = "定时：";
constexpr char kChoiceFormat[] = "%1分钟";
constexpr int kTimerTagBase = 100;
constexpr qreal kExtraWidth = 2;
} // namespace

TimeContainerScrollView::TimeContainerScrollView(const QRectF& frame)
    : LeftLabelScrollView(frame, QString::fromUtf8(kTimerTitle)) {
    setBackgroundColor(Qt::transparent);
    const QStringList& minutes = ReadVoiceSettingManager::sharedInstance().timeSettingArray();
    const qreal height = ReadAloudPanelStyle::kRowHeight;
    qreal x = 0;
    for (int i = 0; i < minutes.size(); ++i) {
        const QString text = QString::fromUtf8(kChoiceFormat).arg(minutes[i]);
        platform::Label measure;
        measure.setFont(platform::systemFont(ReadAloudPanelStyle::kTextSize));
        measure.setText(text);
        // The measuring width of 1e6 keeps the text on one line. A width of 41.3 is rounded up to
        // 42 and becomes 44 with the extra.
        const qreal width =
            std::ceil(measure.sizeThatFits(QSizeF(1e6, height)).width()) + kExtraWidth;
        auto* choice = new TimeSettingBtn(QRectF(x, 0, width, height), text);
        choice->setTag(kTimerTagBase + i);
        choice->setBackgroundColor(Qt::transparent);
        choice->timebutton()->addTarget(this, &TimeContainerScrollView::TapButton,
                                        platform::Control::TouchUpInside);
        scrollView()->addSubview(choice);
        // QRectF::right() is x plus width, so a choice at 0 that is 44 wide puts the next at 44
        // plus the gap. The gap after the last choice stays in the content width.
        x = choice->frame().right() + ReadAloudPanelStyle::kItemGap;
    }
    scrollView()->setContentSize(QSizeF(x, height));
}

std::vector<TimeSettingBtn*> TimeContainerScrollView::timeButtons() const {
    std::vector<TimeSettingBtn*> buttons;
    for (platform::View* view : scrollView()->subviews()) {
        if (auto* choice = qobject_cast<TimeSettingBtn*>(view)) {
            buttons.push_back(choice);
        }
    }
    return buttons;
}

void TimeContainerScrollView::TapButton(platform::Button* sender) {
    // The sender is the inner button; its superview is the choice that carries the tag.
    auto* choice = sender ? qobject_cast<TimeSettingBtn*>(sender->superview()) : nullptr;
    if (!choice) {
        return;
    }
    // Clears the earlier choice and puts the countdown texts back to their start, so at most one
    // choice is highlighted afterwards.
    makeAllTapButtonUnselect();
    ReadVoiceSettingManager& manager = ReadVoiceSettingManager::sharedInstance();
    const QStringList& minutes = manager.timeSettingArray();
    const int index = choice->tag() - kTimerTagBase;
    if (index < 0 || index >= minutes.size()) {
        return;
    }
    // Compares the minutes text, not the view: tapping "15" while "15" is set cancels the timer.
    if (manager.regularTime() == minutes[index]) {
        choice->unSelectedTimeSettingBtn();
        manager.closeTimer();
        return;
    }
    manager.setRegularTime(minutes[index]);
    choice->selectedTimeSettingBtn();
    manager.setTimeSettingBtn(choice);
}

void TimeContainerScrollView::makeAllTapButtonUnselect() {
    for (TimeSettingBtn* choice : timeButtons()) {
        choice->unSelectedTimeSettingBtn();
    }
}
