/*
 * Shows the voices of the manager's current voice type as a row of buttons and stores the one that
 * is tapped. Each of the four types has its own scroll view; changeVoiceBtnContainer attaches the
 * matching one, detaches the others and has addVoiceBtnAtScrollView rebuild its buttons. The voice
 * type picks both the scroll view and an entry of kVoiceLists, and a button's tag leads back to
 * its key. The chosen voice is kept in user defaults and shown by the button's title colour, which
 * TapButton reads back.
 */
#include "controller/bookshelf/read/audioplay/VoiceContainerScrollView.h"

#include "controller/bookshelf/read/audioplay/DownLoadMoreVoiceBtn.h"
#include "controller/bookshelf/read/audioplay/ReadAloudPanelStyle.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"
#include "util/QEBConstants.h"

#include <cmath>

namespace {

constexpr char kVoiceRowTitle[] = "声音：";
constexpr char kNoModeText[] = "未设置朗读模式";
constexpr qreal kDownloadWidth = 60;

// What each voice type lists: its names and keys on the controller, the stored key, the tag
// base of its buttons, its empty text and whether it ends with the download icon.
struct VoiceList {
    const QStringList& (ReadVoiceSettingManager::*names)() const;
    const QStringList& (ReadVoiceSettingManager::*keys)() const;
    const char* defaultsKey;
    int tagBase;
    const char* emptyText;
    bool downloadMore;
};

// Indexed by voice type minus 1, so the order is fixed: 1 offline Chinese, 2 offline English, 3
// online Chinese, 4 online English. lists_ uses the same index. The tag bases lie 100 apart, so up
// to 100 voices per type keep separate tags.
const VoiceList kVoiceLists[] = {
    {&ReadVoiceSettingManager::offlineChineseVoiceAllValues,
     &ReadVoiceSettingManager::offlineChineseVoiceAllKeys,
     ReadVoiceSettingManager::kOfflineChineseVoiceKey, 400, "暂无离线汉语发音人", true},
    {&ReadVoiceSettingManager::offlineEnglishVoiceAllValues,
     &ReadVoiceSettingManager::offlineEnglishVoiceAllKeys,
     ReadVoiceSettingManager::kOfflineEnglishVoiceKey, 500, "暂无离线英语发音人", true},
    {&ReadVoiceSettingManager::onlineChineseVoiceAllValues,
     &ReadVoiceSettingManager::onlineChineseVoiceAllKeys,
     ReadVoiceSettingManager::kOnlineChineseVoiceKey, 200, "暂无在线汉语发音人", false},
    {&ReadVoiceSettingManager::onlineEnglishVoiceAllValues,
     &ReadVoiceSettingManager::onlineEnglishVoiceAllKeys,
     ReadVoiceSettingManager::kOnlineEnglishVoiceKey, 300, "暂无在线英语发音人", false},
};

// Null for types outside 1 to 4. The bounds match containerOfType, so a type has both a table
// entry and a scroll view, or neither.
const VoiceList* listOfType(qint64 voiceType) {
    return voiceType >= 1 && voiceType <= 4 ? &kVoiceLists[voiceType - 1] : nullptr;
}

// Width of the name on one line, rounded up so that a fractional measure does not make the button
// too narrow.
qreal voiceNameWidth(const QString& text) {
    platform::Label measure;
    measure.setFont(platform::systemFont(ReadAloudPanelStyle::kTextSize));
    measure.setText(text);
    return std::ceil(measure.sizeThatFits(QSizeF(1e6, ReadAloudPanelStyle::kRowHeight)).width());
}

} // namespace

VoiceContainerScrollView::VoiceContainerScrollView(const QRectF& frame)
    : LeftLabelScrollView(frame, QString::fromUtf8(kVoiceRowTitle)) {
    noDataLabel_ = new platform::Label();
    noDataLabel_->setTextAlignment(platform::TextAlignment::Center);
    noDataLabel_->setTextColor(ReadAloudPanelStyle::noDataText());
    noDataLabel_->setFont(platform::systemFont(ReadAloudPanelStyle::kTextSize));
    addSubview(noDataLabel_);
    for (platform::ScrollView*& list : lists_) {
        // Each list is made once and parented here without being a subview, so Qt deletes it with
        // the row even if it is never shown.
        list = new platform::ScrollView(scrollFrame());
        list->setShowsHorizontalScrollIndicator(false);
        list->setShowsVerticalScrollIndicator(false);
        list->setBackgroundColor(Qt::transparent);
        // Shown by changeVoiceBtnContainer only.
        list->setParent(this);
    }
    layoutSubviews();
}

void VoiceContainerScrollView::layoutSubviews() {
    LeftLabelScrollView::layoutSubviews();
    const QSizeF size = bounds().size();
    // Spans the full row width, title included, from 1 below the top edge, where the panel puts
    // its separator.
    noDataLabel_->setFrame(QRectF(0, 1, size.width(), size.height() - 1));
}

platform::ScrollView* VoiceContainerScrollView::containerOfType(qint64 voiceType) const {
    return voiceType >= 1 && voiceType <= 4 ? lists_[voiceType - 1] : nullptr;
}

void VoiceContainerScrollView::changeVoiceBtnContainer() {
    const qint64 type = ReadVoiceSettingManager::sharedInstance().voiceType();
    platform::ScrollView* shown = containerOfType(type);
    // An unknown type changes nothing: the list attached before stays.
    if (!shown) {
        return;
    }
    for (platform::ScrollView* list : lists_) {
        if (list != shown && list->superview() == this) {
            list->removeFromSuperview();
            // Made a child again after detaching, so the list still has an owner and can be shown
            // again later.
            list->setParent(this);
        }
    }
    if (shown->superview() != this) {
        addSubview(shown);
    }
    // Runs even if the list was already attached, so a changed set of voices, stored choice or
    // theme colour shows up.
    addVoiceBtnAtScrollView(shown, type);
}

void VoiceContainerScrollView::addVoiceBtnAtScrollView(platform::ScrollView* list,
                                                       qint64 voiceType) {
    const VoiceList* kind = listOfType(voiceType);
    if (!list || !kind) {
        return;
    }
    ReadVoiceSettingManager& manager = ReadVoiceSettingManager::sharedInstance();
    // 1. Nothing of an earlier build stays.
    const QStringList& names = (manager.*kind->names)();
    const QStringList& keys = (manager.*kind->keys)();
    for (platform::View* view : list->subviews()) {
        // The indicators belong to the scroll view itself and must survive; the voice buttons and
        // the download item are deleted and built anew below.
        if (view != list->horizontalScrollIndicator() && view != list->verticalScrollIndicator()) {
            delete view;
        }
    }
    // 2.
    const QString chosen =
        platform::UserDefaults::standard().stringForKey(QString::fromLatin1(kind->defaultsKey));
    const QColor theme = QEBConstants::themeMainColor();
    const qreal height = ReadAloudPanelStyle::kRowHeight;
    qreal x = 0;
    // The tag holds the position: with base 200 the third name gets 202, and TapButton subtracts
    // the base again. Names and keys are matched by index.
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new platform::Button(platform::Button::Type::Custom);
        button->setTag(kind->tagBase + i);
        button->setTitle(names[i]);
        button->titleLabel()->setFont(platform::systemFont(ReadAloudPanelStyle::kTextSize));
        // A name beyond the end of keys is still shown, in the normal colour.
        button->setTitleColor(
            i < keys.size() && keys[i] == chosen ? theme : ReadAloudPanelStyle::normalText());
        button->setBackgroundColor(Qt::transparent);
        button->setFrame(QRectF(x, 0, voiceNameWidth(names[i]), height));
        button->addTarget(this, &VoiceContainerScrollView::TapButton,
                          platform::Control::TouchUpInside);
        list->addSubview(button);
        x = button->frame().right() + ReadAloudPanelStyle::kItemGap;
    }
    // 3.
    if (manager.readModelType() == ReadVoiceSettingManager::ReadModelNone) {
        // An unset mode takes precedence over the other texts, even when there are names.
        noDataLabel_->setText(QString::fromUtf8(kNoModeText));
    } else if (!names.isEmpty()) {
        noDataLabel_->setText(QString());
        if (kind->downloadMore) {
            // Placed at x, one gap after the last voice; x then moves on so that the content width
            // includes it.
            auto* more = new DownLoadMoreVoiceBtn(QRectF(x, 0, kDownloadWidth, height));
            more->downLoadButton()->addTarget(
                &manager,
                [](platform::Control*, platform::Event*) {
                    ReadVoiceSettingManager::sharedInstance().downloadMoreVoiceLibrary();
                },
                platform::Control::TouchUpInside);
            list->addSubview(more);
            x = more->frame().right() + ReadAloudPanelStyle::kItemGap;
        }
    } else {
        noDataLabel_->setText(QString::fromUtf8(kind->emptyText));
    }
    // 4.
    list->setContentSize(QSizeF(x, 0));
    list->setShowsHorizontalScrollIndicator(false);
    list->setShowsVerticalScrollIndicator(false);
    list->setBackgroundColor(Qt::transparent);
}

void VoiceContainerScrollView::TapButton(platform::Button* sender) {
    ReadVoiceSettingManager& manager = ReadVoiceSettingManager::sharedInstance();
    const qint64 type = manager.voiceType();
    const VoiceList* kind = listOfType(type);
    platform::ScrollView* list = containerOfType(type);
    if (kind && list && sender) {
        // 2.
        const QColor grey = ReadAloudPanelStyle::normalText();
        // The other voices go back to normal first; the sender keeps its colour because the test
        // below depends on it.
        for (platform::View* view : list->subviews()) {
            auto* button = qobject_cast<platform::Button*>(view);
            if (button && button != sender && button->tag() >= kind->tagBase) {
                button->setTitleColor(grey);
            }
        }
        // 3. Only a voice that was not chosen is stored.
        if (sender->titleColorForState(platform::Control::StateNormal).rgb() == grey.rgb()) {
            // Reached when the sender still has the normal colour; rgb() leaves alpha out of that
            // comparison. A second tap on the chosen voice therefore skips the write.
            sender->setTitleColor(QEBConstants::themeMainColor());
            const QStringList& keys = (manager.*kind->keys)();
            const int index = sender->tag() - kind->tagBase;
            // Type 3 with tag 202 gives index 2, so keys[2] is stored under the online Chinese
            // key.
            if (index >= 0 && index < keys.size()) {
                platform::UserDefaults& defaults = platform::UserDefaults::standard();
                defaults.setString(keys[index], QString::fromLatin1(kind->defaultsKey));
                defaults.synchronize();
            }
        }
    }
    // 4.
    manager.setVoiceTypeAndVoiceNameAndSpeed();
    // Both manager calls run after a tap in any case, even when nothing was stored.
    manager.resumeSynBtnHandler();
}
