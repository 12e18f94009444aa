#pragma once
// The in-app banner of a push that arrives while the app is in front: the app icon, a bold
// title and two lines of the notice on black at 0.9, sliding down from above the screen's top
// edge and back up. A tap anywhere runs the confirm closure and slides the banner out. The
// banner adds itself to the app's window. Main thread only.

#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

namespace platform {
class GestureRecognizer;
class ImageView;
class Label;
class RichTextLabel;
} // namespace platform

class QVNewsView : public platform::View {
    Q_OBJECT

public:
    using Block = std::function<void()>;

    static constexpr qreal kIconX = 20;
    static constexpr qreal kIconY = 16;
    static constexpr qreal kIconSize = 20;
    static constexpr qreal kIconCornerRadius = 4;
    static constexpr qreal kTitleGap = 8;
    static constexpr qreal kTitleTopOffset = 3;
    static constexpr qreal kRightInset = 20;
    static constexpr qreal kTitleHeight = 14;
    static constexpr qreal kContentHeight = 28;
    static constexpr int kContentLines = 2;
    static constexpr qreal kFontSize = 12;
    static constexpr qreal kContentLineHeight = 14;
    static constexpr double kBackgroundAlpha = 0.9;
    // Sliding in or out takes this long, whatever the caller asks.
    static constexpr double kSlideSeconds = 0.5;
    static constexpr char kIconImage[] = "Icon-114.png";

    QVNewsView(const QRectF& frame, const QString& title, const QString& content, Block sureBlock,
               Block cancelBlock);
    ~QVNewsView() override;

    // Slides to the screen's top edge over kSlideSeconds and marks itself shown at the end;
    // nothing when already shown. `seconds` is not used.
    void showWithTime(double seconds);
    // Slides up out of the screen over kSlideSeconds; the shown mark stays.
    void disMissWithTime(double seconds);
    // The tap: the confirm closure, then the slide out.
    void sureBtnMethod(platform::GestureRecognizer* recognizer);

    bool isShowAlready() const { return isShowAlready_; }
    void setIsShowAlready(bool shown) { isShowAlready_ = shown; }
    platform::ImageView* iconImageView() const;
    platform::Label* titlelabel() const;
    platform::RichTextLabel* contentlabel() const;
    Block sureBlock() const { return sureBlock_; }
    void setSureBlock(Block block) { sureBlock_ = std::move(block); }
    Block cancelBlock() const { return cancelBlock_; }
    void setCancelBlock(Block block) { cancelBlock_ = std::move(block); }

private:
    void slideTo(qreal y, bool markShown);

    bool isShowAlready_ = false;
    QPointer<platform::ImageView> iconImageView_;
    QPointer<platform::Label> titlelabel_;
    QPointer<platform::RichTextLabel> contentlabel_;
    Block sureBlock_;
    Block cancelBlock_;
};
