#pragma once
// The look the login and registration forms share: the system font size of their fields and
// buttons, their submit buttons (grey while disabled, the theme colour when enabled) and the
// help line that links to the customer-service hotline.

#include <QtCore/QString>

namespace platform {
class Button;
class RichTextLabel;
class RichTextLabelDelegate;
} // namespace platform

class AccountFormStyle {
public:
    static constexpr int kDisabledGrey = 229;
    static constexpr int kDisabledTitleGrey = 165;
    static constexpr int kEnabledTitleGrey = 252;
    static constexpr int kHintGrey = 165;
    static constexpr int kLinkGrey = 115;
    static constexpr qreal kCornerRadius = 3;
    static constexpr qreal kHelpFontSize = 12;

    // 18 on a tablet, 16 on a phone.
    static qreal formFontSize();
    // A system button titled `title` in the system font of `fontSize`, disabled at first.
    static platform::Button* submitButton(const QString& title, qreal fontSize);
    // "遇到问题？您可以联系客服。" with "联系客服" a telephone link to `phoneNumber`.
    static platform::RichTextLabel* customerServiceLabel(const QString& text,
                                                         const QString& linkText,
                                                         const QString& phoneNumber,
                                                         platform::RichTextLabelDelegate* delegate);
};
