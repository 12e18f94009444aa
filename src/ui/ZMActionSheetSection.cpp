/*
 * Builds a sheet section from optional labels plus either buttons or a content view, and stacks
 * them from the top down for a given width. The constructors only create and bind the parts; their
 * places come from layoutForWidth, which is needed again whenever the width or the height of a
 * part changes. Labels and themed buttons register in changeableObjs and get their colours when
 * the section is themed, while the fixed styles are coloured at once. A press runs from the button
 * through buttonPressed to the stored block.
 */
#include "ui/ZMActionSheetSection.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/Label.h"
#include "ui/FlatUI.h"
#include "ui/ReaderThemeProvider.h"
#include "ui/ZMButton.h"

#include <limits>

namespace {

constexpr char kCancelKey[] = "Cancel";

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

struct StyleLook {
    QFont font;
    QColor title;
    QColor normal;
    QColor highlighted;
};

// The fixed looks of the styles other than the themed one.
std::optional<StyleLook> fixedLook(qint64 style) {
    switch (style) {
    case ZMActionSheetSection::ButtonStyleCancel:
        return StyleLook{platform::boldSystemFont(15), Qt::black,
                         QColor::fromRgbF(0.95, 0.95, 0.95), QColor::fromRgbF(0.9, 0.9, 0.9)};
    case ZMActionSheetSection::ButtonStyleRed:
        return StyleLook{platform::systemFont(15), Qt::white, QColor(231, 76, 60),
                         QColor(192, 57, 43)};
    case ZMActionSheetSection::ButtonStyleGreen:
        return StyleLook{platform::systemFont(15), Qt::white, QColor(46, 204, 113),
                         QColor(39, 174, 96)};
    case ZMActionSheetSection::ButtonStyleBlue:
        return StyleLook{platform::systemFont(15), Qt::white, QColor(52, 152, 219),
                         QColor(41, 128, 185)};
    default:
        return std::nullopt;
    }
}

} // namespace

ZMActionSheetSection* ZMActionSheetSection::sectionWithTitle(const QString& title,
                                                             const QString& message,
                                                             const QStringList& buttonTitles,
                                                             qint64 style) {
    return new ZMActionSheetSection(title, message, buttonTitles, style);
}

ZMActionSheetSection* ZMActionSheetSection::sectionWithTitle(const QString& title,
                                                             const QString& message,
                                                             platform::View* contentView) {
    return new ZMActionSheetSection(title, message, contentView);
}

ZMActionSheetSection* ZMActionSheetSection::withView(platform::View* contentView) {
    return new ZMActionSheetSection(QString(), QString(), contentView);
}

ZMActionSheetSection* ZMActionSheetSection::cancelSection() {
    const auto& table = platform::LocalizedStrings::mainTable();
    const QString key = QString::fromLatin1(kCancelKey);
    // When the table lacks the key, the title is a null string rather than the key itself; the
    // section still gets its one button.
    const QString title = table.contains(key) ? table.localizedString(key) : QString();
    return new ZMActionSheetSection(QString(), QString(), QStringList{title}, ButtonStyleCancel);
}

ZMActionSheetSection::ZMActionSheetSection(const QString& title, const QString& message,
                                           const QStringList& buttonTitles, qint64 style) {
    makeLabels(title, message);
    for (const QString& buttonTitle : buttonTitles) {
        ZMButton* button = makeButtonWithTitle(buttonTitle, style);
        // The row is the count before the button is appended, so the first button gets 0, the
        // second 1. It has to match the position in `buttons_`, because a press reports it, and
        // row 0 is also what turns on the hairline.
        button->setRow(unsigned(buttons_.size()));
        addSubview(button);
        buttons_.push_back(button);
    }
}

ZMActionSheetSection::ZMActionSheetSection(const QString& title, const QString& message,
                                           platform::View* contentView) {
    makeLabels(title, message);
    contentView_ = contentView;
    // A null content view is allowed: the section then holds just its labels, and layoutForWidth
    // skips the absent view.
    if (contentView) {
        addSubview(contentView);
    }
}

void ZMActionSheetSection::makeLabels(const QString& title, const QString& message) {
    // The test is for a null string, not an empty one, so a caller that wants no label has to pass
    // QString(). The label pointer then stays null and takes no height in the layout.
    if (!title.isNull()) {
        auto* label = new platform::Label();
        label->setBackgroundColor(QColor());
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setFont(platform::boldSystemFont(14));
        label->setTextColor(Qt::black);
        label->setNumberOfLines(1);
        label->setText(title);
        addSubview(label);
        titleLabel_ = label;
        bindTextColor(label);
    }
    if (!message.isNull()) {
        auto* label = new platform::Label();
        label->setBackgroundColor(QColor());
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setFont(platform::systemFont(12));
        label->setTextColor(Qt::black);
        label->setNumberOfLines(0);
        label->setText(message);
        addSubview(label);
        messageLabel_ = label;
        bindTextColor(label);
    }
}

void ZMActionSheetSection::bindTextColor(platform::Label* label) {
    // Black text would vanish on the night theme's black panel: the labels take the theme's
    // text colour with the buttons.
    changeableObjs()->push_back(VNThemeObj::target(label, &platform::Label::setTextColor,
                                                   ReaderThemeProvider::ReaderColorKeyText));
}

ZMButton* ZMActionSheetSection::makeButtonWithTitle(const QString& title, qint64 style) {
    auto* button = new ZMButton();
    button->setTitle(title, platform::Control::StateNormal);
    // The handler keeps the button rather than its row, so the row may be set after the button is
    // made, as the constructor does.
    button->addTarget(
        this, [this, button](platform::Control*, platform::Event*) { buttonPressed(button); },
        platform::Control::TouchUpInside);
    setButtonStyle(style, button);
    return button;
}

void ZMActionSheetSection::setButtonStyleForButtonAtIndex(qint64 style, qint64 index) {
    // Negative indexes are turned away as well, so the cast to size_t below cannot wrap round to a
    // huge position. The size is cast to qint64 to keep the comparison signed.
    if (index < 0 || index >= qint64(buttons_.size())) {
        return;
    }
    setButtonStyle(style, buttons_[std::size_t(index)]);
}

void ZMActionSheetSection::setButtonStyle(qint64 style, ZMButton* button) {
    using platform::Control;
    if (style == ButtonStyleThemed) {
        button->titleLabel()->setFont(platform::systemFont(isPad() ? 18 : 16));
        // The colours come with the section's theming, when it is shown and on theme changes.
        changeableObjs()->push_back(VNThemeObj::target(button, &ZMButton::setupThemeColor, 0));
        return;
    }
    const std::optional<StyleLook> look = fixedLook(style);
    // A style outside the enum, such as 7, clears both background images and leaves the font and
    // title colour as they were.
    if (!look) {
        button->setBackgroundImage(platform::Image(), Control::StateNormal);
        button->setBackgroundImage(platform::Image(), Control::StateHighlighted);
        return;
    }
    button->titleLabel()->setFont(look->font);
    button->setTitleColor(look->title, Control::StateNormal);
    button->setBackgroundImage(FlatUI::resizableImageWithColor(look->normal), Control::StateNormal);
    button->setBackgroundImage(FlatUI::resizableImageWithColor(look->highlighted),
                               Control::StateHighlighted);
}

void ZMActionSheetSection::buttonPressed(ZMButton* button) {
    if (buttonPressedBlock_) {
        // Both numbers are read at the time of the press, so setIndex may be called after
        // construction. The second button of a section with index 2 reports (2, 1); without a
        // block the press goes nowhere.
        buttonPressedBlock_(platform::IndexPath(int(index_), int(button->row())));
    }
}

void ZMActionSheetSection::setUpForContinuous(bool continuous) {
    setBackgroundColor(QColor());
    // With false, corners and shadow keep whatever was set before; this call does not restore them
    // after an earlier true.
    if (continuous) {
        setCornerRadius(0);
        setShadowOpacity(0);
    }
}

// `h` is the running bottom edge: each part is placed at `h` and then adds its height. On a phone,
// a title 17 points high with two buttons and no message puts the buttons at 17 and 61 and makes
// the section 105 high.
QRectF ZMActionSheetSection::layoutForWidth(qreal width) {
    qreal h = 0;
    if (titleLabel_) {
        titleLabel_->sizeToFit();
        const qreal height = titleLabel_->bounds().height();
        // sizeToFit serves only to find the height; the label then spans the whole width so that
        // its centred text sits in the middle of the section.
        titleLabel_->setFrame(QRectF(0, 0, width, height));
        h = height;
    }
    if (messageLabel_) {
        const qreal height = messageLabel_->sizeThatFits(QSizeF(width, width)).height();
        messageLabel_->setFrame(QRectF(0, h, width, height));
        h += height;
    }
    const qreal buttonHeight = isPad() ? 48 : 44;
    for (ZMButton* button : buttons_) {
        button->setFrame(QRectF(0, h, width, buttonHeight));
        h += buttonHeight;
    }
    if (contentView_) {
        // The content view keeps its own height and only its width is changed, so the caller has
        // to give it the right height before layout; a height of 0 takes no room.
        const qreal height = contentView_->frame().height();
        contentView_->setFrame(QRectF(0, h, width, height));
        h += height;
    }
    // This resets the origin to (0, 0), so whoever stacks sections has to position this one after
    // the call, not before.
    setFrame(QRectF(0, 0, width, h));
    return frame();
}
