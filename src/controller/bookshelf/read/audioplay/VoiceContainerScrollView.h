#pragma once
// The read-aloud panel's voice row: the voices of the controller's voice type as buttons, the
// chosen one in the theme colour, an icon for more voices after an offline list, and a text
// when there is nothing to choose. Each of the four lists is its own horizontal scroll view.

#include "controller/bookshelf/read/audioplay/LeftLabelScrollView.h"

namespace platform {
class Button;
} // namespace platform

class VoiceContainerScrollView : public LeftLabelScrollView {
    Q_OBJECT

public:
    explicit VoiceContainerScrollView(const QRectF& frame);

    platform::Label* noDataLabel() const { return noDataLabel_; }
    platform::ScrollView* offlineChineseVoiceBtnContainer() const { return lists_[0]; }
    platform::ScrollView* offlineEnglishVoiceBtnContainer() const { return lists_[1]; }
    platform::ScrollView* onlineChineseVoiceBtnContainer() const { return lists_[2]; }
    platform::ScrollView* onlineEnglishVoiceBtnContainer() const { return lists_[3]; }
    // The list of a voice type (1 to 4); null for another.
    platform::ScrollView* containerOfType(qint64 voiceType) const;

    // Shows and rebuilds the list of the controller's voice type.
    void changeVoiceBtnContainer();
    void addVoiceBtnAtScrollView(platform::ScrollView* list, qint64 voiceType);
    void TapButton(platform::Button* sender);

protected:
    void layoutSubviews() override;

private:
    platform::Label* noDataLabel_ = nullptr;
    platform::ScrollView* lists_[4] = {};
};
