/*
 * An icon view whose type number decides its size, picture, colours and whether it carries a text
 * label. setIconType() stores the type, clears the previous look and applies the new one, handing
 * types above kLastOldType to setIconNewType(). setText() then fills the label, lets setFrame()
 * widen the icon to fit and places the text by the type's TextRule. A type change deletes the
 * label, so setText() has to be called again after it.
 */
#include "src/ui/QVIcon.h"

#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "src/ui/ToastStyle.h"

#include <cmath>

namespace {

// The screen height whose pictures are the @3x ones.
constexpr qreal kLargeScreenHeight = 736;
// Types up to this one are styled by setIconType(), the others by setIconNewType().
constexpr quint64 kLastOldType = 100;

constexpr char kRed[] = "#f15353";
constexpr char kBlue[] = "#4c9afa";
constexpr char kTagRed[] = "#f23030";
constexpr char kPurple[] = "#863077";
constexpr char kGrey[] = "#686868";
constexpr char kWhite[] = "#ffffff";
constexpr char kNewBlue[] = "#4b9bfb";
constexpr char kOrange[] = "#ff901a";
constexpr char kPale[] = "#f0f2f5";
constexpr qreal kBoxRadius = 1.5;
constexpr qreal kLargeBoxRadius = 3;
constexpr qreal kBorderWidth = 0.5;

bool within(quint64 type, quint64 first, quint64 last) {
    return type >= first && type <= last;
}

int pictureScale() {
    // The match is exact: any other height, a larger one included, uses scale 2.
    return platform::Screen::mainScreen().bounds().height() == kLargeScreenHeight ? 3 : 2;
}

} // namespace

QVIcon::QVIcon(quint64 iconType)
    : ImageView(QRectF()) {
    setIconType(iconType);
}

QVIcon* QVIcon::iconWithQVIconType(quint64 iconType) {
    return new QVIcon(iconType);
}

// The size a type has without text. The groups do not overlap, so their order is free; a type not
// listed gets an empty size.
QSizeF QVIcon::iconSizeWithType(quint64 t) {
    if (within(t, 1, 6) || within(t, 25, 27) || t == 3004 || within(t, 10001, 10006)) {
        return {13, 13};
    }
    if (within(t, 7, 10) || t == 12 || t == 21 || t == 22) {
        return {60, 13};
    }
    if (t == 11 || t == 13 || t == 19 || t == 2015) {
        return {50, 13};
    }
    if (t == 14 || t == 20) {
        return {50, 17};
    }
    if (t == 15 || t == 17 || t == 18) {
        return {30, 13};
    }
    if (t == 16) {
        return {35, 13};
    }
    if (t == 23) {
        return {70, 13};
    }
    if (t == 24) {
        return {53, 13};
    }
    if (t == 1001 || t == 1002) {
        return {17, 13};
    }
    if (within(t, 2001, 2006)) {
        return {22, 11};
    }
    if (within(t, 2007, 2012)) {
        return {26, 13};
    }
    if (t == 2013) {
        return {41, 11};
    }
    if (t == 2014 || t == 3001) {
        return {48, 13};
    }
    if (t == 3002 || t == 3003) {
        return {48, 17};
    }
    if (within(t, 10007, 10010)) {
        return {11, 11};
    }
    if (t == 10011) {
        return {23, 23};
    }
    return {0, 0};
}

// Says how far the label widens the icon and where it sits. For the At types the margin covers the
// space on both sides of the text: type 13 starts its text at 18 with margin 22, so a label 20
// wide makes the icon 42 wide and leaves 4 on the right.
std::optional<QVIcon::TextRule> QVIcon::textRule(quint64 t) {
    using Place = TextRule::Place;
    if (t == 13) {
        return TextRule{Place::At, 18, false, 22, true};
    }
    if (t == 16) {
        return TextRule{Place::At, 5, false, 9, true};
    }
    if (t == 25 || t == 26) {
        return TextRule{Place::CentreOnCentre, 0, false, 7, false};
    }
    if (t == 10011) {
        return TextRule{Place::Centred, 0, false, 20, false};
    }
    if (t == 1001 || t == 1002 || within(t, 10001, 10006)) {
        return TextRule{Place::Centred, 0, false, 4, false};
    }
    if (within(t, 10007, 10010)) {
        return TextRule{Place::At, 1, false, 2, false};
    }
    if (within(t, 2001, 2006)) {
        return TextRule{Place::At, 12, false, 14, false};
    }
    if (within(t, 2007, 2012)) {
        return TextRule{Place::At, 14, true, 16, false};
    }
    if (t == 2013) {
        return TextRule{Place::At, 31, false, 33, false};
    }
    if (t == 2014) {
        return TextRule{Place::At, 36, true, 38, false};
    }
    if (t == 2015) {
        return TextRule{Place::At, 38, true, 40, false};
    }
    return std::nullopt;
}

platform::Image QVIcon::bundleImage() const {
    // The type number and the scale fill the name's two places, so iconType_ must be set before
    // this is called.
    return utilThemedImageNamed(
        QString::fromLatin1(kImageFormat).arg(iconType_).arg(pictureScale()));
}

platform::Image QVIcon::stretched(int leftCap, int topCap) const {
    const platform::Image picture = bundleImage();
    // A missing picture is handed back as it is, without trying to stretch it.
    if (picture.isNull()) {
        return picture;
    }
    // The pixels are wrapped again with pictureScale(), the same scale that chose the picture's
    // name.
    return platform::Image(picture.qimage(), pictureScale()).stretchableImage(leftCap, topCap);
}

void QVIcon::resetLook(bool newType) {
    // The label has to go before the setFrame() call below, which would otherwise still widen the
    // icon for the old text.
    if (textLable_) {
        textLable_->setText(QString());
        delete textLable_.data();
    }
    // A width of 0 is enough to drop an old border; its colour may stay, because the types with a
    // border set both.
    setBorderWidth(0);
    if (newType) {
        setCornerRadius(0);
    }
    setBackgroundColor(Qt::transparent);
    setFrame(QRectF(frame().topLeft(), iconSizeWithType(iconType_)));
}

void QVIcon::addLabel(qreal fontSize, const char* color) {
    auto* label = new platform::Label();
    label->setFont(platform::systemFont(fontSize));
    label->setTextColor(toaststyle::hex(color));
    label->setBackgroundColor(Qt::transparent);
    addSubview(label);
    textLable_ = label;
}

void QVIcon::setIconType(quint64 iconType) {
    // Stored first, because resetLook(), bundleImage() and setIconNewType() all read iconType_.
    iconType_ = iconType;
    if (iconType > kLastOldType) {
        setIconNewType();
        return;
    }
    resetLook(false);
    platform::Image picture;
    switch (iconType) {
    case 13:
        picture = stretched(13, 6);
        addLabel(10, kRed);
        break;
    case 16:
        setBorderColor(toaststyle::hex(kRed));
        setBorderWidth(kBorderWidth);
        addLabel(10, kRed);
        break;
    case 25:
        setBackgroundColor(toaststyle::hex(kRed));
        addLabel(10.5, kWhite);
        break;
    case 26:
        setBackgroundColor(toaststyle::hex(kBlue));
        addLabel(10.5, kWhite);
        break;
    default:
        picture = bundleImage();
        break;
    }
    // Also runs for types that only have a coloured box. Their picture is null here and replaces
    // the one set for the previous type.
    setImage(picture);
}

void QVIcon::setIconNewType() {
    const quint64 t = iconType_;
    resetLook(true);
    platform::Image picture;
    // A filled or outlined box with a rounded corner and a label.
    const auto box = [this](const char* fill, qreal radius, qreal fontSize, const char* color) {
        setBackgroundColor(fill ? toaststyle::hex(fill) : QColor(Qt::transparent));
        setCornerRadius(radius);
        addLabel(fontSize, color);
    };
    // The single types 1001, 1002 and 2013 to 2015 lie inside the range 101 to 2999, so they must
    // be tested before it. Otherwise that branch would take them with its own caps and colour.
    if (t == 1001 || t == 1002) {
        picture = stretched(13, 6);
        addLabel(11, t == 1001 ? kWhite : kGrey);
    } else if (t == 2013) {
        picture = stretched(31, 5);
        addLabel(9, kTagRed);
    } else if (t == 2014) {
        picture = stretched(36, 5);
        addLabel(11, kTagRed);
    } else if (t == 2015) {
        picture = stretched(38, 5);
        addLabel(11, kPurple);
    } else if (within(t, 101, 2999)) {
        picture = stretched(14, 5);
        // The font follows the icon's height: types 2001 to 2006 are 11 high and get 9 points,
        // types 2007 to 2012 are 13 high and get 11.
        addLabel(t > 2006 ? 11 : 9, kTagRed);
    } else if (t == 10001 || t == 10010) {
        // Types 10001 to 10005 share their colours with 10010, 10007, 10008, 10009 and 10011 in
        // turn; the second of each pair differs in size and font.
        box(kTagRed, kBoxRadius, t == 10001 ? 11 : 9, kWhite);
    } else if (t == 10002 || t == 10007) {
        box(nullptr, kBoxRadius, t == 10002 ? 11 : 9, kTagRed);
        setBorderColor(toaststyle::hex(kTagRed));
        setBorderWidth(kBorderWidth);
    } else if (t == 10003 || t == 10008) {
        box(kNewBlue, kBoxRadius, t == 10003 ? 11 : 9, kWhite);
    } else if (t == 10004 || t == 10009) {
        box(kOrange, kBoxRadius, t == 10004 ? 11 : 9, kWhite);
    } else if (t == 10005 || t == 10011) {
        box(kPale, t == 10005 ? kBoxRadius : kLargeBoxRadius, t == 10005 ? 11 : 12, kGrey);
    } else if (t == 10006) {
        box(kPurple, kBoxRadius, 11, kWhite);
    } else {
        picture = bundleImage();
    }
    setImage(picture);
}

// Only the top-left of `frame` is used; the size comes from the type and its label. Unless the
// rule says always, the icon widens only for a label wider than it is high. Type 10001 with margin
// 4 stays 13 wide for a 6 x 13 label, but becomes 26 wide for a 22 x 13 one.
void QVIcon::setFrame(const QRectF& frame) {
    const QSizeF size = iconSizeWithType(iconType_);
    qreal width = size.width();
    const std::optional<TextRule> rule = textRule(iconType_);
    if (rule && textLable_ && !textLable_->text().isEmpty()) {
        const QSizeF label = textLable_->bounds().size();
        if (rule->always || label.width() > label.height()) {
            width = label.width() + rule->margin;
        }
    }
    ImageView::setFrame(QRectF(frame.topLeft(), QSizeF(width, size.height())));
}

void QVIcon::setText(const QString& text) {
    // Kept even when the type has no label to show it.
    text_ = text;
    if (!textLable_) {
        return;
    }
    // Clearing the frame first lets sizeToFit() measure the new text without the old label's size
    // or position.
    textLable_->setFrame(QRectF());
    textLable_->setText(text);
    textLable_->sizeToFit();
    const std::optional<TextRule> rule = textRule(iconType_);
    // Without a rule the label stays where sizeToFit() left it and the icon keeps its size.
    if (!rule) {
        return;
    }
    // Passing the icon's own frame looks idle, but setFrame() works out the width anew from the
    // label just measured. It must come before placeLabel(), which reads the resulting bounds.
    setFrame(frame());
    placeLabel(*rule);
}

void QVIcon::placeLabel(const TextRule& rule) {
    const QSizeF label = textLable_->bounds().size();
    const QSizeF icon = bounds().size();
    const qreal half = (icon.height() - label.height()) / 2;
    QPointF origin;
    switch (rule.place) {
    case TextRule::Place::At:
        // Truncating goes towards zero: a label 14 high in an icon 13 high gives -0.5, which
        // becomes 0, so the text starts at the top edge and not half a point above it.
        origin = QPointF(rule.x, rule.wholeHalf ? std::trunc(half) : half);
        break;
    case TextRule::Place::Centred:
        origin = QPointF(std::trunc((icon.width() - label.width()) / 2), std::trunc(half));
        break;
    case TextRule::Place::CentreOnCentre:
        // Left unrounded, unlike Centred: a label 20 wide in an icon 27 wide starts at 3.5 here
        // and at 3 there.
        origin = QPointF((icon.width() - label.width()) / 2, half);
        break;
    }
    textLable_->setFrame(QRectF(origin, label));
}
