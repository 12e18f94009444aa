/*
 * Stacks two centred labels and up to two full-width buttons, taking the distances from one table
 * per device kind. The labels are made with the view, while a button comes into being when its
 * accessor is first called, which also requests a new layout. The height calculation and the
 * layout add up the same measures, so a change to one must be matched in the other.
 */
#include "src/reader-tools/ReadEndHeaderView.h"

#include "src/ui/SingleLine.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/EdgeInsets.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"

namespace {

// The header's measures on one kind of device.
struct Metrics {
    qreal promptTop;       // y of the prompt's glyph top
    qreal summaryStep;     // prompt to summary, glyph tops
    qreal firstButtonStep; // summary to the first button, both steps together
    qreal buttonPitch;     // top to top, also the height each button adds
    qreal sideMargin;
    qreal labelFontSize;
    qreal buttonFontSize;
};

constexpr Metrics kPhone{48, 22, 14 + 24, 60, 32, 14, 16};
constexpr Metrics kPad{64, 24, 16 + 32, 68, 72, 16, 18};
constexpr qreal kButtonHeight = 44;
const QColor kLabelColor(165, 165, 165);
const QColor kFilledTitleColor(252, 252, 252);
constexpr qreal kCapWidth = 10;

const Metrics& metrics() {
    return platform::DeviceProfile::current().isPad() ? kPad : kPhone;
}

platform::Label* addLabel(platform::View& parent) {
    auto* label = new platform::Label();
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::systemFont(metrics().labelFontSize));
    label->setTextColor(kLabelColor);
    label->setBackgroundColor(Qt::transparent);
    parent.addSubview(label);
    return label;
}

} // namespace

void setReadEndbuttonType(platform::Button& button, qint64 type) {
    const QColor tint = QEBConstants::themeMainColor();
    button.setTintColor(tint);
    QString name = QString::fromLatin1(ReadEndHeaderView::kBorderImage);
    // Other types set no title colour here, so the system button takes it from the tint.
    if (type == 0) {
        button.setTitleColor(kFilledTitleColor, platform::Control::StateNormal);
        name = QString::fromLatin1(ReadEndHeaderView::kFilledImage);
    }
    // Only the 10-point ends keep their width while the middle stretches to the button. Template
    // rendering draws the shape in the tint colour set above, whatever colours the picture itself
    // has.
    const platform::Image image =
        platform::Image::named(name)
            .resizableImage(platform::EdgeInsets(0, kCapWidth, 0, kCapWidth))
            .withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate);
    button.setBackgroundImage(image, platform::Control::StateNormal);
}

ReadEndHeaderView::ReadEndHeaderView(const QRectF& frame)
    : platform::View(frame)
    , readEndPrompt_(addLabel(*this))
    , readingDataSummary_(addLabel(*this)) {}

ReadEndHeaderView::~ReadEndHeaderView() = default;

// Counts a whole pitch for each button, so the gap after the last one is included. On a phone two
// buttons give 48 + 22 + 38 + 2 * 60 = 228, and the lower button ends at 212.
qreal ReadEndHeaderView::heightWithBtnCount(qint64 count) {
    const Metrics& m = metrics();
    return m.promptTop + m.summaryStep + m.firstButtonStep + m.buttonPitch * qreal(count);
}

platform::Button* ReadEndHeaderView::buyBookBtn() {
    // The guarded pointer is null before the first call and again if the button is destroyed, so
    // either case makes a new one.
    if (!buyBookBtn_) {
        buyBookBtn_ = makeButton();
    }
    return buyBookBtn_;
}

platform::Button* ReadEndHeaderView::shareBookBtn() {
    if (!shareBookBtn_) {
        shareBookBtn_ = makeButton();
    }
    return shareBookBtn_;
}

platform::Button* ReadEndHeaderView::makeButton() {
    auto* button = new platform::Button(platform::Button::Type::System);
    button->titleLabel()->setFont(platform::systemFont(metrics().buttonFontSize));
    addSubview(button);
    // The new button has no frame yet, and a buy button also pushes the share button down.
    setNeedsLayout();
    return button;
}

void ReadEndHeaderView::layoutSubviews() {
    platform::View::layoutSubviews();
    const Metrics& m = metrics();
    const qreal width = bounds().width();
    const qreal promptTop = m.promptTop;
    const qreal summaryTop = promptTop + m.summaryStep;
    SingleLine::setVisualFrame(*readEndPrompt_, QRectF(0, promptTop, width, 0));
    SingleLine::setVisualFrame(*readingDataSummary_, QRectF(0, summaryTop, width, 0));
    // The buttons are placed only when the share button exists, since it closes the stack.
    if (!shareBookBtn_) {
        return;
    }
    qreal y = summaryTop + m.firstButtonStep;
    const qreal buttonWidth = width - 2 * m.sideMargin;
    // With a buy button on a phone, it sits at 108 and the share button at 168; without one, the
    // share button moves up to 108.
    if (buyBookBtn_) {
        buyBookBtn_->setFrame(QRectF(m.sideMargin, y, buttonWidth, kButtonHeight));
        y += m.buttonPitch;
    }
    shareBookBtn_->setFrame(QRectF(m.sideMargin, y, buttonWidth, kButtonHeight));
}
