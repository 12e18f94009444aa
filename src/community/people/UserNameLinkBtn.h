#pragma once
// A community user's nick name on one line, cut with an ellipsis at a maximum width; the cell
// that owns it sets the tap action. The role code is taken and not drawn: badges belong to
// the avatar.

#include "platform/views/Button.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

class UserNameLinkBtn : public platform::Button {
    Q_OBJECT

public:
    static constexpr int kTextGrey = 51;
    static constexpr char kFontFamily[] = "HelveticaNeue";
    // The width a name may take when none was set, phone / tablet.
    static constexpr qreal kPhoneMaxWidth = 180;
    static constexpr qreal kTabletMaxWidth = 360;

    // The name label is centred vertically in the frame, in the font of the post authors.
    explicit UserNameLinkBtn(const QRectF& frame = QRectF());
    // As laid out in a layout file: the label at the top, in the font of the post texts.
    static UserNameLinkBtn* fromLayoutFile(const QRectF& frame);

    platform::Label* nameLbl() const { return nameLbl_; }
    qreal maxWidth() const { return maxWidth_; }
    void setMaxWidth(qreal width) { maxWidth_ = width; }

    // Shows `name` and sizes the button to it, no wider than `maxWidth` (the device's default
    // when none was set, kept for later calls).
    void setNameAndRole(const QString& name, qint64 roleType);

protected:
    void layoutSubviews() override;

private:
    UserNameLinkBtn(const QRectF& frame, bool fromLayoutFile);

    QPointer<platform::Label> nameLbl_;
    qreal maxWidth_ = 0;
};
