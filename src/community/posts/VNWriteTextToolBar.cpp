/*
 * Builds the row of buttons under a composer's text and keeps it on the bar's bottom edge. Each
 * setup method creates its button on the first call, wires the tap and asks for a layout;
 * layoutSubviews then places the buttons from left to right. The bar may be made taller than its
 * row, which leaves space above the buttons for an extra view.
 */
#include "src/community/posts/VNWriteTextToolBar.h"

#include "src/ui/HorizontalSeperatorLine.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"

#include <QtGui/QFontMetricsF>

#include <cmath>

namespace {

constexpr qreal kAtUserWidth = 46;
constexpr qreal kAtBookWidth = 70;
constexpr qreal kFirstX = 12;
constexpr qreal kButtonGap = 20;
constexpr qreal kShareInsetY = 12;
// Added to the measured title and the image, so the button is wider than its content.
constexpr qreal kShareExtraWidth = 24;
constexpr int kShareTitleGrey = 191;

QColor grey(int level) {
    return QColor(level, level, level);
}

// A button never made and a hidden one are treated alike: neither takes room in the row.
bool shows(const platform::Button* button) {
    return button != nullptr && !button->isHidden();
}

// Wires a tap of `button` to `action`.
void wire(platform::Button* button, VNWriteTextToolBar::Action action) {
    // The action is moved into the handler. The test inside matters because calling an empty
    // std::function throws.
    button->addAction(
        [action = std::move(action)](platform::Control*, platform::Event*) {
            if (action) {
                action();
            }
        },
        platform::Control::TouchUpInside);
}

} // namespace

VNWriteTextToolBar::VNWriteTextToolBar(const QRectF& frame)
    : platform::View(frame) {
    auto* line = new HorizontalSeperatorLine(QRectF(QPointF(0, 0), frame.size()));
    line->setSeperatorColor(grey(kSeparatorGrey));
    line->setLinePositionIsTop(true);
    line->setAutoresizingMask(platform::View::FlexibleWidth);
    line->setBackgroundColor(grey(kBackgroundGrey));
    // At index 0 the strip stays behind the buttons, which are added later.
    insertSubview(line, 0);
    sLine_ = line;
}

VNWriteTextToolBar::~VNWriteTextToolBar() = default;

void VNWriteTextToolBar::setupAtUserBtnWithTarget(Action action) {
    setupMentionBtn(atUserBtn_, kAtUserWidth, QString::fromLatin1(kMentionUserImage),
                    std::move(action));
}

void VNWriteTextToolBar::setupInsertBookBtnWithTarget(Action action) {
    setupMentionBtn(atBookBtn_, kAtBookWidth, QString::fromLatin1(kMentionBookImage),
                    std::move(action));
}

// `slot` is the member that remembers the button. Once it is filled, a second call drops its
// action and the first one stays wired. The frame given here counts for its size only, as
// layoutSubviews sets the position.
void VNWriteTextToolBar::setupMentionBtn(QPointer<platform::Button>& slot, qreal width,
                                         const QString& image, Action action) {
    if (slot) {
        return;
    }
    platform::Button* button = mentionBtnWithFrame(QRectF(0, 0, width, kRowHeight), image);
    wire(button, std::move(action));
    addSubview(button);
    slot = button;
    setNeedsLayout();
}

void VNWriteTextToolBar::setupShareBtnWithTarget(Action action, const QString& prompt) {
    if (shareBtn_) {
        return;
    }
    platform::Button* button = shareBtnWithPrompt(prompt);
    wire(button, std::move(action));
    addSubview(button);
    shareBtn_ = button;
    setNeedsLayout();
}

platform::Button* VNWriteTextToolBar::mentionBtnWithFrame(const QRectF& frame,
                                                          const QString& image) {
    auto* button = new platform::Button(platform::Button::Type::System, frame);
    button->setImage(platform::Image::named(image));
    button->setBackgroundColor(Qt::transparent);
    return button;
}

platform::Button* VNWriteTextToolBar::shareBtnWithPrompt(const QString& prompt) {
    auto* button = new platform::Button(platform::Button::Type::Custom);
    button->setContentEdgeInsets(platform::EdgeInsets{kShareInsetY, 0, kShareInsetY, 0});
    const platform::Image image = platform::Image::named(QString::fromLatin1(kShareImage));
    button->setImage(image);
    // The leading space keeps the title off the image, and it is measured with the title below.
    const QString title = QStringLiteral(" ") + prompt;
    const QFont font = platform::systemFont(QEBConstants::labelFontSize());
    button->setTitle(title);
    button->titleLabel()->setFont(font);
    // The theme colour is read inside the block, so each run of it takes the colour of that
    // moment. The untinted image is captured, so tinting starts from the original every time.
    QEBThemeColor::qeb_updateColorWithBlock<platform::Button>(
        button, [image](platform::Button* shown) {
            const QColor theme = QEBConstants::themeMainColor();
            shown->setTitleColor(grey(kShareTitleGrey), platform::Control::StateNormal);
            shown->setTitleColor(theme, platform::Control::StateSelected);
            shown->setImage(image.tinted(theme), platform::Control::StateSelected);
        });
    const qreal x = platform::DeviceProfile::current().isPad() ? 24 : 16;
    // The text width is rounded up so that the title is not cut: 80.3 for the title, 20 for the
    // image and 24 extra give 125. The x set here is replaced in layoutSubviews.
    const qreal width = std::ceil(QFontMetricsF(font).horizontalAdvance(title)) +
                        image.size().width() + kShareExtraWidth;
    button->setFrame(QRectF(x, 0, width, kRowHeight));
    button->setBackgroundColor(Qt::transparent);
    return button;
}

void VNWriteTextToolBar::layoutSubviews() {
    platform::View::layoutSubviews();
    // A bar of 44 has its row at 0; one grown to 84 by an accessory has it at 40.
    const qreal rowY = bounds().height() - kRowHeight;
    if (sLine_) {
        sLine_->setFrame(QRectF(0, rowY, bounds().width(), kRowHeight));
    }
    // `x` is where the next button starts. A share button 100 wide ends at 112, so the book button
    // goes to 132 and the user button to 132 + 70 + 20 = 222. Without the share button the book
    // button starts at 12.
    qreal x = kFirstX;
    if (shows(shareBtn_)) {
        shareBtn_->setFrame(QRectF(QPointF(kFirstX, rowY), shareBtn_->frame().size()));
        x = shareBtn_->frame().right() + kButtonGap;
    }
    if (shows(atBookBtn_)) {
        atBookBtn_->setFrame(QRectF(QPointF(x, rowY), atBookBtn_->frame().size()));
        x = atBookBtn_->frame().right() + kButtonGap;
    }
    // The last button in the row, so `x` is not advanced after it.
    if (atUserBtn_) {
        atUserBtn_->setFrame(QRectF(QPointF(x, rowY), atUserBtn_->frame().size()));
    }
}
