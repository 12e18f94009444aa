#pragma once
// A small bordered button: the border picture drawn as a template in the colour of its type
// (0 the theme colour, 1 dark grey, 2 light grey) in a centred box of 48 x 24 points on a
// phone and 54 x 26 on a tablet; a larger button keeps a larger touch area around the box.
// The colours follow an edition switch.

#include "platform/views/Button.h"

#include <QtGui/QColor>

#include <map>
#include <memory>

class RoundCornerButton : public platform::Button {
    Q_OBJECT

public:
    static constexpr const char* kBorderImageName = "Border_ListBtn_Red_S24";

    explicit RoundCornerButton(Type type = Type::Custom, const QRectF& frame = QRectF());

    // A button of `type` with a title font of 14 points on a tablet and 12 on a phone.
    static std::unique_ptr<RoundCornerButton> buttonWithType(Type type);

    // Type to colour, built on each call; subclasses may answer their own.
    virtual std::map<int, QColor> colorScheme() const;
    int cType() const { return cType_; }
    void setCType(int type);
    // Sets the normal title (the state is not used) and lays out at once, without animation.
    void setTitle(const QString& title, unsigned state = StateNormal);

    // The drawn border box.
    static QSizeF borderBoxSize();
    QRectF backgroundRectForBounds(const QRectF& bounds) const override;

protected:
    void layoutSubviews() override;
    // Tints the button with the scheme's colour of its type.
    void applySchemeColor();

private:
    platform::EdgeInsets boxInsets(const QRectF& bounds) const;

    int cType_ = 0;
};
