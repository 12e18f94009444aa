/*
 * Builds the read-aloud sheet out of a mode row, three labelled rows and an exit row, and passes
 * taps on to the shared ReadVoiceSettingManager. The constructor creates the rows and wires the
 * buttons, then layoutSubviews gives them their frames. A slider change goes through
 * sliderDidChangeValue, which stores the speed after a short delay and then has the manager apply
 * it. Theme changes are handled by applyThemeColor, which finds chosen items by their present
 * colour, as no selection is kept here.
 */
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingView.h"

#include "controller/bookshelf/read/audioplay/ReadAloudPanelStyle.h"
#include "controller/bookshelf/read/audioplay/ReadModelSettingBtn.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingManager.h"
#include "controller/bookshelf/read/audioplay/SpeedViewContainerScrollView.h"
#include "controller/bookshelf/read/audioplay/TimeContainerScrollView.h"
#include "controller/bookshelf/read/audioplay/VoiceCloseBtn.h"
#include "controller/bookshelf/read/audioplay/VoiceContainerScrollView.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"
#include "reader-tools/VNSlider.h"
#include "ui/QEBThemeColor.h"
#include "util/QEBConstants.h"

namespace {

constexpr char kOfflineTitle[] = "离线朗读";
constexpr char kOnlineTitle[] = "在线朗读";
constexpr char kOfflineIcon[] = "sheng_liu_liang_hui";
constexpr char kOnlineIcon[] = "gao_yin_zhi_hui";
constexpr qint64 kSpeedStoreDelayMs = 100;
// Turns a slider position into the stored speed: 0.375 is written as "37.500000".
// storedSliderValue divides by the same 100, so the two must change together.
constexpr double kSpeedScale = 100;

// Returns the line unattached and without a frame; the constructor attaches it and layoutSubviews
// sizes it.
platform::View* separatorLine() {
    auto* line = new platform::View();
    line->setBackgroundColor(ReadAloudPanelStyle::separator());
    return line;
}

// Recolours by control type. A slider track takes the theme in any case, while a label or button
// takes it only if its present colour counts as a theme colour, so items in another colour stay as
// they are. A TimeSettingBtn is a plain view and matches no branch.
void recolourThemed(platform::View* view, const QColor& theme) {
    if (auto* slider = qobject_cast<VNSlider*>(view)) {
        slider->setMinimumTrackTintColor(theme);
    } else if (auto* label = qobject_cast<platform::Label*>(view)) {
        if (ReadAloudPanelStyle::isThemeColor(label->textColor())) {
            label->setTextColor(theme);
        }
    } else if (auto* button = qobject_cast<platform::Button*>(view)) {
        if (ReadAloudPanelStyle::isThemeColor(
                button->titleColorForState(platform::Control::StateNormal))) {
            button->setTitleColor(theme);
        }
    }
}

} // namespace

ReadVoiceSettingView::ReadVoiceSettingView(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(ReadAloudPanelStyle::sheetBackground());
    const qreal w = frame.width();
    const qreal row = ReadAloudPanelStyle::kRowHeight;
    // Mode row.
    readModelSettingContainer_ =
        new platform::View(QRectF(0, 0, w, ReadAloudPanelStyle::kModeRowHeight));
    readModelSettingContainer_->setBackgroundColor(Qt::transparent);
    addSubview(readModelSettingContainer_);
    offlineReadBtn_ =
        new ReadModelSettingBtn(QRectF(), QString::fromUtf8(kOfflineTitle),
                                platform::Image::named(QString::fromLatin1(kOfflineIcon)));
    onlineReadBtn_ =
        new ReadModelSettingBtn(QRectF(), QString::fromUtf8(kOnlineTitle),
                                platform::Image::named(QString::fromLatin1(kOnlineIcon)));
    readModelSettingContainer_->addSubview(offlineReadBtn_);
    readModelSettingContainer_->addSubview(onlineReadBtn_);
    ReadVoiceSettingManager& manager = ReadVoiceSettingManager::sharedInstance();
    for (ReadModelSettingBtn* mode : {offlineReadBtn_, onlineReadBtn_}) {
        mode->modelButton()->addTarget(&manager, &ReadVoiceSettingManager::changeReadModel,
                                       platform::Control::TouchUpInside);
    }
    // Slot 0 is the line along the top, slot 1 the upright one between the two modes, and slots 2
    // to 5 go to the four rows below in order.
    for (platform::View*& line : lineview_) {
        line = separatorLine();
    }
    readModelSettingContainer_->addSubview(lineview_[0]);
    readModelSettingContainer_->addSubview(lineview_[1]);
    // Labelled rows and the exit row.
    speedScrollView_ = new SpeedViewContainerScrollView(QRectF(0, 44, w, row));
    // The slider got its stored start value inside the row's constructor, before this target is
    // added, so restoring the speed does not write it back.
    speedScrollView_->slider()->addTarget(this, &ReadVoiceSettingView::sliderDidChangeValue,
                                          platform::Control::ValueChanged);
    voiceScrollView_ = new VoiceContainerScrollView(QRectF(0, 94, w, row));
    timeScrollView_ = new TimeContainerScrollView(QRectF(0, 144, w, row));
    // The fixed y positions of these rows are provisional; layoutSubviews recomputes them from the
    // row constants.
    closeBtn_ = new VoiceCloseBtn(QRectF(0, 194, w, row));
    closeBtn_->closeButton()->addTarget(
        &manager,
        [](platform::Control*, platform::Event*) {
            ReadVoiceSettingManager::sharedInstance().closeReading();
        },
        platform::Control::TouchUpInside);
    int line = 2;
    // The list type is spelled out because the four pointers have different classes, so none could
    // be deduced. Each line becomes a child of its row, so its frame is in the row's own
    // coordinates.
    for (platform::View* rowView : std::initializer_list<platform::View*>{
             speedScrollView_, voiceScrollView_, timeScrollView_, closeBtn_}) {
        addSubview(rowView);
        rowView->addSubview(lineview_[line++]);
    }
    layoutSubviews();
    QEBThemeColor::qeb_updateColorWithBlock<ReadVoiceSettingView>(
        this, [](ReadVoiceSettingView* sheet) { sheet->applyThemeColor(); });
}

void ReadVoiceSettingView::layoutSubviews() {
    const qreal w = bounds().width();
    const qreal modeHeight = ReadAloudPanelStyle::kModeRowHeight;
    const qreal row = ReadAloudPanelStyle::kRowHeight;
    const qreal hair = ReadAloudPanelStyle::kSeparatorWidth;
    readModelSettingContainer_->setFrame(QRectF(0, 0, w, modeHeight));
    offlineReadBtn_->setFrame(QRectF(0, 0, w / 2, modeHeight));
    onlineReadBtn_->setFrame(QRectF(w / 2, 0, w / 2, modeHeight));
    lineview_[0]->setFrame(QRectF(0, 0, w, hair));
    lineview_[1]->setFrame(QRectF(w / 2, 0, hair, modeHeight));
    // Rows stack from below the mode row: with a mode height of 44 and a row height of 50 they
    // start at 44, 94, 144 and 194.
    qreal y = modeHeight;
    for (platform::View* rowView : std::initializer_list<platform::View*>{
             speedScrollView_, voiceScrollView_, timeScrollView_, closeBtn_}) {
        rowView->setFrame(QRectF(0, y, w, row));
        y += row;
    }
    for (int line = 2; line < 6; ++line) {
        lineview_[line]->setFrame(QRectF(0, 0, w, hair));
    }
}

// Takes the value now and writes it later. Each change event schedules its own write, so a drag
// leads to several, and the last one scheduled holds the final position.
void ReadVoiceSettingView::sliderDidChangeValue() {
    const float value = speedScrollView_->slider()->value();
    platform::Clock::current().schedule(
        kSpeedStoreDelayMs,
        [value] {
            platform::UserDefaults& defaults = platform::UserDefaults::standard();
            defaults.setString(QString::asprintf("%f", double(value) * kSpeedScale),
                               QString::fromLatin1(ReadVoiceSettingManager::kVoiceSpeedKey));
            defaults.synchronize();
            ReadVoiceSettingManager& manager = ReadVoiceSettingManager::sharedInstance();
            // Stored first, applied second, the same order as the voice row's TapButton uses for a
            // new choice.
            manager.setVoiceTypeAndVoiceNameAndSpeed();
            manager.resumeSynBtnHandler();
        },
        this);
}

void ReadVoiceSettingView::applyThemeColor() {
    const QColor theme = QEBConstants::themeMainColor();
    // The chosen mode's label.
    for (ReadModelSettingBtn* mode : {offlineReadBtn_, onlineReadBtn_}) {
        if (ReadAloudPanelStyle::isThemeColor(mode->modelLabel()->textColor())) {
            mode->modelLabel()->setTextColor(theme);
        }
    }
    // Views directly in each labelled row's scroll views; deeper ones keep their colours.
    for (platform::View* rowView : std::initializer_list<platform::View*>{
             speedScrollView_, voiceScrollView_, timeScrollView_}) {
        // Reaches attached views only. The voice lists of the other types are detached from their
        // row and get the new colour when changeVoiceBtnContainer shows and rebuilds them.
        for (platform::View* child : rowView->subviews()) {
            if (auto* scroll = qobject_cast<platform::ScrollView*>(child)) {
                for (platform::View* view : scroll->subviews()) {
                    recolourThemed(view, theme);
                }
            }
        }
    }
}
