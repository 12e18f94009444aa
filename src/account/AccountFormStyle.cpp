/*
 * Builds the controls the account forms share, fully styled. Both builders return a new object
 * with no parent set here, so the caller has to place it in a view tree. The button's look is
 * registered per state, so enabling or disabling it is enough to change its colours.
 */
#include "src/account/AccountFormStyle.h"

#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"

qreal AccountFormStyle::formFontSize() {
    return platform::DeviceProfile::current().isPad() ? 18 : 16;
}

platform::Button* AccountFormStyle::submitButton(const QString& title, qreal fontSize) {
    auto* button = new platform::Button(platform::Button::Type::System);
    button->setTitle(title);
    button->titleLabel()->setFont(platform::systemFont(fontSize));
    const QColor disabled(kDisabledGrey, kDisabledGrey, kDisabledGrey);
    // Background and title colours are set for the same two states; a new state colour needs both,
    // or the title may not suit its background.
    button->setBackgroundImage(platform::Image::filled(disabled), platform::Control::StateDisabled);
    button->setBackgroundImage(platform::Image::filled(QEBConstants::themeMainColor()),
                               platform::Control::StateNormal);
    button->setTitleColor(QColor(kDisabledTitleGrey, kDisabledTitleGrey, kDisabledTitleGrey),
                          platform::Control::StateDisabled);
    button->setTitleColor(QColor(kEnabledTitleGrey, kEnabledTitleGrey, kEnabledTitleGrey),
                          platform::Control::StateNormal);
    button->setCornerRadius(kCornerRadius);
    // Clips what the button draws to its bounds, so the corner radius also applies to the filled
    // background.
    button->setClipsToBounds(true);
    // The form has to enable the button itself once its input allows submitting.
    button->setEnabled(false);
    return button;
}

platform::RichTextLabel*
AccountFormStyle::customerServiceLabel(const QString& text, const QString& linkText,
                                       const QString& phoneNumber,
                                       platform::RichTextLabelDelegate* delegate) {
    auto* label = new platform::RichTextLabel;
    label->setFont(platform::systemFont(kHelpFontSize));
    label->setTextColor(QColor(kHintGrey, kHintGrey, kHintGrey));
    label->setTextAlignment(platform::TextAlignment::Center);
    // The link's range below counts characters of this same string, so the two must stay in step.
    label->setText(text);
    platform::RichTextAttributes link;
    link.foregroundColor = QColor(kLinkGrey, kLinkGrey, kLinkGrey);
    link.underline = true;
    platform::RichTextAttributes active;
    active.foregroundColor = QEBConstants::themeMainColor();
    active.underline = true;
    label->setLinkAttributes(link);
    label->setActiveLinkAttributes(active);
    // Links the first occurrence of `linkText`, which must be part of `text`, since indexOf
    // answers -1 otherwise. With "遇到问题？您可以联系客服。" and "联系客服" the range starts at 8 and is 4 long.
    label->addLinkToPhoneNumber(phoneNumber,
                                platform::TextRange{text.indexOf(linkText), linkText.size()});
    // The link can be tapped only if the label takes touches.
    label->setUserInteractionEnabled(true);
    label->setDelegate(delegate);
    return label;
}
