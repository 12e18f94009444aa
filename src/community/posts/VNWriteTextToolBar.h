#pragma once
// The composers' 44-point tool bar: a separator strip over the button row, and from the left the
// share toggle (for composers that ask for it), the 《book》 mention button and the @-user
// mention button.

#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

namespace platform {
class Button;
}

class VNWriteTextToolBar : public platform::View {
    Q_OBJECT

public:
    using Action = std::function<void()>;

    static constexpr qreal kRowHeight = 44;
    static constexpr int kBackgroundGrey = 252;
    static constexpr int kSeparatorGrey = 191;
    static constexpr char kMentionUserImage[] = "Btn_MentionUser";
    static constexpr char kMentionBookImage[] = "Btn_MentionBook";
    static constexpr char kShareImage[] = "CircleFriends_ForwardBtn";

    explicit VNWriteTextToolBar(const QRectF& frame = QRectF());
    ~VNWriteTextToolBar() override;

    // Each makes its button once (a second call does nothing) and wires its taps to `action`.
    void setupAtUserBtnWithTarget(Action action);
    void setupInsertBookBtnWithTarget(Action action);
    void setupShareBtnWithTarget(Action action, const QString& prompt);

    // A clear system button of that frame showing the named image.
    static platform::Button* mentionBtnWithFrame(const QRectF& frame, const QString& image);
    // The share toggle: the share image and " <prompt>", grey when off and in the theme colour
    // when on.
    static platform::Button* shareBtnWithPrompt(const QString& prompt);

    platform::View* sLine() const { return sLine_; }
    platform::Button* shareBtn() const { return shareBtn_; }
    platform::Button* atBookBtn() const { return atBookBtn_; }
    platform::Button* atUserBtn() const { return atUserBtn_; }

protected:
    void layoutSubviews() override;

private:
    // Makes the mention button of `slot` once.
    void setupMentionBtn(QPointer<platform::Button>& slot, qreal width, const QString& image,
                         Action action);

    QPointer<platform::View> sLine_;
    QPointer<platform::Button> shareBtn_;
    QPointer<platform::Button> atBookBtn_;
    QPointer<platform::Button> atUserBtn_;
};
