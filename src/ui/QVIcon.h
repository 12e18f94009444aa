#pragma once
// A small tag icon chosen by a type number: a picture of the kit's icon set, or a filled or
// outlined box, some types with a text that widens the icon to fit it. Sizes come from the
// type; types the kit does not know are 0 x 0.

#include "platform/views/ImageView.h"

#include <QtCore/QPointer>

#include <optional>

namespace platform {
class Label;
} // namespace platform

class QVIcon : public platform::ImageView {
    Q_OBJECT

public:
    // The picture of a type: "QVIcon.bundle/<type>@2x.png", "@3x" on a 736-point-high screen.
    static constexpr char kImageFormat[] = "QVIcon.bundle/%1@%2x.png";

    explicit QVIcon(quint64 iconType = 0);
    // The same, for a caller that does not keep it.
    static QVIcon* iconWithQVIconType(quint64 iconType);

    // Points; 0 x 0 for a type outside the size table.
    static QSizeF iconSizeWithType(quint64 iconType);
    QSizeF iconSize() const { return frame().size(); }

    quint64 iconType() const { return iconType_; }
    // Stores the type and styles the icon for it (types above 100 through setIconNewType()).
    void setIconType(quint64 iconType);
    void setIconNewType();

    QString text() const { return text_; }
    // Puts the text in the icon's label and places it; the icon widens for it where its type
    // says so.
    void setText(const QString& text);

    // The origin is the argument's; the height the type's; the width the type's, or the text's
    // width plus the type's margin.
    void setFrame(const QRectF& frame);

    platform::Label* textLable() const { return textLable_; }

private:
    // How the label of a type sits and how much room the icon keeps around it.
    struct TextRule {
        enum class Place { At, Centred, CentreOnCentre };
        Place place = Place::At;
        qreal x = 0;
        bool wholeHalf = false;
        qreal margin = 0;
        bool always = false;
    };
    static std::optional<TextRule> textRule(quint64 iconType);

    void resetLook(bool newType);
    void addLabel(qreal fontSize, const char* color);
    platform::Image bundleImage() const;
    // The bundle picture made stretchable with those caps.
    platform::Image stretched(int leftCap, int topCap) const;
    void placeLabel(const TextRule& rule);

    quint64 iconType_ = 0;
    QString text_;
    QPointer<platform::Label> textLable_;
};
