/*
 * Styles a button by a type number; type 8 also holds a switch and type 16 a row of segment
 * buttons. setBaseType() clears the previous pictures and border, applies fonts, colours and
 * pictures from a table, then draws the look of the current state. The highlighted, selected and
 * enabled setters redraw that look and pass the state on to the base class. Title and image
 * rectangles are worked out on request, and the subtitle is placed along with the title. Size
 * changes lead to followFrame(), which refits segments, dashes or underline. Segment titles are
 * accepted only while the type is 16.
 */
#include "ui/QVButton.h"

#include "platform/views/ImageView.h"
#include "platform/views/Screen.h"
#include "platform/views/ShapeLayer.h"
#include "platform/views/Switch.h"
#include "ui/ToastStyle.h"

#include <algorithm>
#include <cmath>

using toaststyle::hex;

namespace {

constexpr char kClear[] = "clear";
constexpr char kImageFolder[] = "QVButton.bundle/%1";
constexpr char kSwitchOnTint[] = "#f23030";
constexpr char kSegmentTitle[] = "#232326";
constexpr char kRed[] = "#f23030";
constexpr char kDash[] = "#848689";
constexpr double kBorder = 0.5;
constexpr double kUnderlineHeight = 2;
constexpr double kSegmentMove = 0.1;
constexpr double kTick = 9;
constexpr double kTickHeight = 7;
constexpr double kTickGap = 5;
constexpr double kSubTitleFontSize = 8;

// "#f23030", "clear" (transparent), or nothing.
QColor colour(const char* text) {
    return qstrcmp(text, kClear) == 0 ? QColor(Qt::transparent) : hex(text);
}

// keyForState() has a key for each of these four, so the loops over them can dereference its
// result without a check. A state added here needs a key there.
const unsigned kStates[] = {platform::Control::StateNormal, platform::Control::StateHighlighted,
                            platform::Control::StateSelected, platform::Control::StateDisabled};

// What a type sets when it is applied: the title font, the title colours per state, the state
// pictures, and the few types' alignments and insets.
struct TypeStyle {
    double fontSize = 0; // 0: the font stays
    // A null colour leaves that state's title colour as it was, whereas a null picture leaves the
    // state without one, because resetUI() clears the pictures first.
    const char* normal = nullptr;
    const char* highlighted = nullptr;
    const char* disabled = nullptr;
    const char* selected = nullptr;
    const char* normalImage = nullptr;
    const char* highlightedImage = nullptr;
    const char* disabledImage = nullptr;
    const char* selectedImage = nullptr;
};

// The values follow the field order of TypeStyle, where disabled comes before selected. Type 7,
// for example, has null as its third colour, so its disabled title colour is not touched, and its
// fourth makes the selected title red.
TypeStyle styleOf(long type) {
    switch (type) {
    case 1:
    case 6:
        return {13,
                "#f23030",
                "#f23030",
                "#fcc9c9",
                nullptr,
                type == 6 ? "iButton_F_01.png" : nullptr,
                type == 6 ? "iButton_F_01.png" : nullptr};
    case 2:
        return {16, "#ffffff", "#ffffff", "#cecece"};
    case 3:
    case 4:
        return {14, "#232326", "#232326", "#c8c8c9"};
    case 5:
        return {13, "#686868", "#686868", "#d9d9d9"};
    case 7:
    case 21:
        return {13, "#232326", "#f23030", nullptr, "#f23030"};
    case 9:
        return {0,       nullptr, nullptr,           nullptr, nullptr, "iButton_I_02.png",
                nullptr, nullptr, "iButton_I_01.png"};
    case 10:
        return {0,       nullptr, nullptr,           nullptr, nullptr, "iButton_J_02.png",
                nullptr, nullptr, "iButton_J_01.png"};
    case 11:
        return {0, nullptr, nullptr, nullptr, nullptr, "iButton_K_01.png", "iButton_K_02.png"};
    case 12:
        return {0,       nullptr, nullptr,           nullptr, nullptr, "iButton_L_02.png",
                nullptr, nullptr, "iButton_L_01.png"};
    case 13:
        return {0, nullptr, nullptr, nullptr, nullptr, "iButton_M_01.png", "iButton_M_02.png"};
    case 14:
        return {0, nullptr, nullptr, nullptr, nullptr, "iButton_N_01.png", "iButton_N_02.png"};
    case 15:
        return {14, "#686868", "#686868", "#d9d9d9"};
    case 17:
        return {0,       nullptr, nullptr,           nullptr, nullptr, "iButton_Q_02.png",
                nullptr, nullptr, "iButton_Q_01.png"};
    case 18:
        return {12,      "#232326",          nullptr, nullptr, "#f23030", nullptr, nullptr,
                nullptr, "iButton_RY_03.png"};
    case 19:
        return {12, "#f23030", "#f23030", nullptr, "#ffffff"};
    case 20:
        return {14,      "#686868",          "#686868",          "#d9d9d9",
                nullptr, "iButton_T_01.png", "iButton_T_01.png", "iButton_T_03.png"};
    case 22:
        return {14,      "#232326", "#232326", nullptr,           "#f23030",
                nullptr, nullptr,   nullptr,   "iButton_V_03.png"};
    case 23:
        return {13, "#232326", nullptr, "#c8c8c9"};
    case 24:
        return {12,      "#232326", "#232326", "#c8c8c9",          "#f23030",
                nullptr, nullptr,   nullptr,   "iButton_RY_03.png"};
    default:
        return {};
    }
}

// The screen scale the state pictures are drawn for: 3 on the 1242 x 2208 pixel screen,
// otherwise 2.
qreal pictureScale() {
    const platform::Screen& screen = platform::Screen::mainScreen();
    // Points times scale gives pixels: 414 x 736 points at scale 3 is 1242 x 2208.
    const QSizeF pixels = screen.bounds().size() * screen.scale();
    return pixels == QSizeF(1242, 2208) ? 3 : 2;
}

qreal textWidth(const QFont& font, const QString& text) {
    if (text.isEmpty()) {
        return 0;
    }
    // A throwaway label does the measuring, with a limit so large that the text is neither wrapped
    // nor cut.
    platform::Label measure;
    measure.setFont(font);
    measure.setText(text);
    return measure.sizeThatFits(QSizeF(1e6, 1e6)).width();
}

} // namespace

QVButton::QVButton(const QRectF& frame)
    : platform::Button(Type::Custom, frame) {
    titleLabel()->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    titleLabel()->setTextAlignment(platform::TextAlignment::Center);
    setBackgroundColor(Qt::transparent);
}

QVButton::~QVButton() = default;

// The caller owns the result. The type is applied before a real frame is known; setFrame() later
// fits the parts that depend on the size.
std::unique_ptr<QVButton> QVButton::buttonWithQVType(long type) {
    auto button = std::make_unique<QVButton>();
    button->setBaseType(type);
    return button;
}

void QVButton::setBaseType(long type) {
    // This must run while baseType_ still holds the old type. It also clears bottomLine_, which
    // types 16 and 22 share, so that type 22 makes its own line.
    if (baseType_ == 16 && type != 16) {
        removeSegments();
    }
    const bool entersSegments = baseType_ != 16 && type == 16;
    baseType_ = type;
    // The titles outlive a change to another type, so coming back to 16 rebuilds the earlier row.
    if (entersSegments && bounds().width() > 0 && !titles_.isEmpty()) {
        creatLables();
    }
    resetUI();
    setupUI_Normal();
    // The looks are laid over each other, because the selected and disabled ones set only some
    // properties. A type 24 button that is both selected and disabled goes from border #848689 to
    // #f23030 to #e0e1e1, and keeps the width 0.5 and radius 4 of the normal look.
    if (isSelected()) {
        setupUI_Selected();
    }
    if (!isEnabled()) {
        setupUI_Disabled();
    }
}

void QVButton::setQVTitleColor(long index, unsigned state) {
    static const char* const colours[] = {"#252525", "#686868", "#F15353", "#FFFFFF"};
    // An index outside 0 to 3 leaves the colour unchanged.
    if (index >= 0 && index < 4) {
        setTitleColor(hex(colours[index]), state);
    }
}

// Brings the button to a neutral state before the new type's table values go in, so pictures,
// insets and border of the old type cannot show through. The background colour is left to the
// setupUI methods.
void QVButton::resetUI() {
    takeOffDashLayer();
    for (const unsigned state : kStates) {
        setImage(platform::Image(), state);
        setBackgroundImage(platform::Image(), state);
    }
    setContentHorizontalAlignment(ContentHorizontalAlignment::Center);
    setImageEdgeInsets(platform::EdgeInsets());
    setTitleEdgeInsets(platform::EdgeInsets());
    setBorderColor(Qt::transparent);
    setBorderWidth(0);
    setCornerRadius(0);
    setClipsToBounds(true);

    // Only type 18 has a second text line; dropping the pointer makes setTitle() build a new label
    // if the type returns.
    if (baseType_ != 18 && subTitleLabel_) {
        subTitleLabel_->removeFromSuperview();
        subTitleLabel_ = nullptr;
    }

    auto* existing = qobject_cast<platform::Switch*>(viewWithTag(kSwitchTag));
    // Looking the switch up by its tag keeps a repeated change to type 8 from adding a second one.
    if (baseType_ == 8 && !existing) {
        auto* toggle = new platform::Switch(QRectF());
        toggle->setOnTintColor(hex(kSwitchOnTint));
        toggle->setTag(kSwitchTag);
        toggle->setOn(false);
        toggle->addTarget(this, &QVButton::switchAction, ValueChanged);
        addSubview(toggle);
    } else if (baseType_ != 8 && existing) {
        existing->removeFromSuperview();
    }

    const TypeStyle style = styleOf(baseType_);
    if (style.fontSize > 0) {
        titleLabel()->setFont(platform::systemFont(style.fontSize));
    }
    const std::pair<unsigned, const char*> colours[] = {{StateNormal, style.normal},
                                                        {StateHighlighted, style.highlighted},
                                                        {StateDisabled, style.disabled},
                                                        {StateSelected, style.selected}};
    for (const auto& [state, text] : colours) {
        if (text) {
            setTitleColor(hex(text), state);
        }
    }
    QMap<QString, QString> images;
    const std::pair<unsigned, const char*> names[] = {{StateNormal, style.normalImage},
                                                      {StateHighlighted, style.highlightedImage},
                                                      {StateDisabled, style.disabledImage},
                                                      {StateSelected, style.selectedImage}};
    for (const auto& [state, name] : names) {
        if (name) {
            images.insert(*keyForState(state), QString::fromLatin1(name));
        }
    }
    // The map is replaced as a whole, so a state without a name here yields an empty string in
    // setBackgroundImage() and loses its picture.
    imagesDic_ = images;
    setBackgroundImage();

    if (baseType_ == 6) {
        setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
        setImageEdgeInsets(platform::EdgeInsets(0, 5.5, 0, 0));
        setTitleEdgeInsets(platform::EdgeInsets(0, 10.5, 0, 0));
    } else if (baseType_ == 18) {
        titleLabel()->setTextAlignment(platform::TextAlignment::Center);
    } else if (baseType_ == 20) {
        setTitleEdgeInsets(platform::EdgeInsets(0, 6, 0, 0));
    } else if (baseType_ == 22) {
        titleLabel()->setTextAlignment(platform::TextAlignment::Left);
    }
}

// A null or absent argument leaves the property alone. Type 2 passes just a background when
// disabled, so its border and radius stay as the normal look set them.
void QVButton::applyLook(const char* background, const char* border,
                         std::optional<double> borderWidth, std::optional<double> radius) {
    if (background) {
        setBackgroundColor(colour(background));
    }
    if (border) {
        setBorderColor(colour(border));
    }
    if (borderWidth) {
        setBorderWidth(*borderWidth);
    }
    if (radius) {
        setCornerRadius(*radius);
    }
}

// The one look that sets border width and corner radius. The other looks rely on it having run for
// the type before them.
void QVButton::setupUI_Normal() {
    switch (baseType_) {
    case 1:
        return applyLook("#ffffff", "#f23030", kBorder, 2);
    case 2:
        return applyLook("#f23030", "#f23030", 0, 2);
    case 3:
        return applyLook("#ffffff", "#232326", kBorder, 2);
    case 4:
    case 15:
    case 20:
        return applyLook("#ffffff", "#848689", kBorder, 2);
    case 5:
    case 7:
        return applyLook("#ffffff", "#bfbfbf", kBorder, 2);
    case 6:
        return applyLook("#ffffff", "#fde0e0", kBorder, 2);
    case 8:
        return applyLook(kClear, kClear, kBorder, 2);
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 17:
        return applyLook(kClear, kClear, kBorder, std::nullopt);
    case 18:
        applyLook("#f0f2f5", kClear, kBorder, 4);
        if (subTitleLabel_) {
            subTitleLabel_->setTextColor(hex(kSegmentTitle));
        }
        return;
    case 19:
        return applyLook("#ffe7e7", kClear, kBorder, 4);
    case 21:
        // The solid border is made transparent because the dash layer draws the outline in this
        // state.
        applyLook("#ffffff", kClear, kBorder, 2);
        return addDashLayer();
    case 22:
        applyLook(kClear, kClear, kBorder, 2);
        // The line is hidden and not removed; addBottomLine() colours the same view again on the
        // next selection.
        if (bottomLine_) {
            bottomLine_->setBackgroundColor(Qt::transparent);
        }
        return;
    case 23:
        return applyLook(kClear, kClear);
    case 24:
        return applyLook("#ffffff", "#848689", kBorder, 4);
    default:
        return;
    }
}

// Types without a case, such as the picture types 9 to 14, keep their current look when pressed
// and rely on their state pictures.
void QVButton::setupUI_Hlighted() {
    switch (baseType_) {
    case 1:
        return applyLook("#e3e5e9", "#f23030");
    case 2:
        applyLook("#ce2525");
        return setTitleColor(hex("#ffffff"), StateHighlighted);
    case 3:
        return applyLook("#e3e5e9", "#232326");
    case 4:
    case 15:
    case 20:
    case 24:
        return applyLook("#e3e5e9", "#848689");
    case 5:
        return applyLook("#e3e5e9", "#bfbfbf");
    case 6:
        return applyLook("#e3e5e9", "#fde0e0");
    case 7:
        return applyLook("#ffffff", "#f23030");
    case 18:
        return applyLook("#e3e5e9", kClear);
    case 19:
        return applyLook("#f8cece", kClear);
    case 21:
        // The red border takes the place of the dashes, so the two outlines are not drawn
        // together. The normal look puts the dashes back.
        applyLook("#ffffff", "#f23030");
        return takeOffDashLayer();
    case 22:
        applyLook("#f0f2f5", kClear);
        if (bottomLine_) {
            bottomLine_->setBackgroundColor(Qt::transparent);
        }
        return;
    default:
        return;
    }
}

void QVButton::setupUI_Disabled() {
    switch (baseType_) {
    case 1:
        return applyLook("#ffffff", "#fcc9c9");
    case 2:
        return applyLook("#eeeeee");
    case 3:
        return applyLook("#ffffff", "#c8c8c9");
    case 4:
    case 15:
    case 20:
    case 24:
        return applyLook("#ffffff", "#e0e1e1");
    case 5:
        return applyLook("#ffffff", "#efefef");
    case 6:
        return applyLook("#ffffff", "#fef7f7");
    default:
        return;
    }
}

void QVButton::setupUI_Selected() {
    switch (baseType_) {
    case 7:
    case 24:
        return applyLook("#ffffff", "#f23030");
    case 18:
        applyLook("#ffffff", "#f23030");
        if (subTitleLabel_) {
            subTitleLabel_->setTextColor(hex(kRed));
        }
        return;
    case 19:
        return applyLook("#f23030", kClear);
    case 21:
        applyLook("#ffffff", "#f23030");
        return takeOffDashLayer();
    case 22:
        applyLook(kClear, kClear);
        // Also needed after a press, since the highlighted look made an existing line transparent.
        return addBottomLine();
    default:
        return;
    }
}

// When the press ends, the look to return to depends on the other two states: disabled comes
// first, then selected, then normal. A selected type 7 button therefore gets its red border back
// and not the grey one.
void QVButton::setHighlighted(bool highlighted) {
    if (highlighted) {
        setupUI_Hlighted();
    } else if (isEnabled()) {
        isSelected() ? setupUI_Selected() : setupUI_Normal();
    } else {
        setupUI_Disabled();
    }
    platform::Button::setHighlighted(highlighted);
}

void QVButton::setSelected(bool selected) {
    selected ? setupUI_Selected() : setupUI_Normal();
    // Keeps the switch in step when the selection is set from code. After a tap, switchAction()
    // arrives here with the switch already at this value.
    if (baseType_ == 8) {
        if (auto* toggle = qobject_cast<platform::Switch*>(viewWithTag(kSwitchTag))) {
            toggle->setOn(selected, true);
        }
    }
    platform::Button::setSelected(selected);
}

void QVButton::setEnabled(bool enabled) {
    enabled ? setupUI_Normal() : setupUI_Disabled();
    platform::Button::setEnabled(enabled);
}

void QVButton::setFrame(const QRectF& frame) {
    // The base class has to take the frame first, because followFrame() reads the new bounds.
    platform::Button::setFrame(frame);
    followFrame();
}

void QVButton::layoutSubviews() {
    // Frames set through the base class, or by autoresizing, get the same follow-up.
    if (bounds().size() != laidOutSize_) {
        followFrame();
    }
    platform::Button::layoutSubviews();
}

void QVButton::followFrame() {
    // Recorded before the work starts, so the layout pass after setFrame() finds the size already
    // handled.
    laidOutSize_ = bounds().size();
    if (baseType_ == 16 && !titles_.isEmpty()) {
        layoutLables();
    } else if (baseType_ == 21) {
        addDashLayer();
    } else if (baseType_ == 22 && bottomLine_) {
        bottomLine_->setFrame(QRectF(0, bounds().height() - kBorder, bounds().width(), kBorder));
    }
}

// Does nothing unless the type is 18. The title goes to both the normal and the selected state, so
// selecting the button does not change its text.
void QVButton::setTitle(const QString& title, const QString& subTitle) {
    if (baseType_ != 18) {
        return;
    }
    platform::Button::setTitle(title, StateNormal);
    platform::Button::setTitle(title, StateSelected);
    if (!subTitleLabel_) {
        subTitleLabel_ = new platform::Label();
        subTitleLabel_->setBackgroundColor(Qt::transparent);
        subTitleLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
        subTitleLabel_->setTextAlignment(platform::TextAlignment::Center);
        subTitleLabel_->setFont(platform::systemFont(kSubTitleFontSize));
        addSubview(subTitleLabel_);
    }
    subTitleLabel_->setTextColor(hex(isSelected() ? kRed : kSegmentTitle));
    subTitleLabel_->setText(subTitle);
    // The subtitle gets its frame in titleRectForContentRect(), so a new text needs a layout pass
    // to be placed.
    setNeedsLayout();
}

void QVButton::setQVLeftSubTitle(const QString& /*text*/) {}
void QVButton::setQVRightSubTitle(const QString& /*text*/) {}

// ---- Dashes and bottom line ----

void QVButton::addDashLayer() {
    // Built once and used again; colour and dash pattern are fixed, while the outline is
    // recomputed on each call to fit the current bounds.
    if (!dashLayer_) {
        dashLayer_ = new platform::ShapeLayer();
        dashLayer_->setParent(this); // kept while off the button
        dashLayer_->setLineWidth(kBorder);
        dashLayer_->setFillColor(Qt::transparent);
        dashLayer_->setLineDashPattern({3, 2});
        dashLayer_->setStrokeColor(hex(kDash));
    }
    const QRectF box = bounds();
    dashLayer_->setBounds(QRectF(QPointF(), box.size()));
    // The layer is placed by its centre, and its path uses coordinates that start at its own zero
    // point. The corner radius 2 matches the one type 21 gives the button.
    dashLayer_->setPosition(box.center());
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(), box.size()), 2, 2);
    dashLayer_->setPath(outline);
    if (dashLayer_->superview() != this) {
        addSubview(dashLayer_);
    }
}

void QVButton::takeOffDashLayer() {
    if (dashLayer_ && dashLayer_->superview()) {
        // takeFromSuperview() hands over ownership, so the layer is released from that handle and
        // given to the button as its parent; otherwise it would be destroyed and dashLayer_ would
        // dangle.
        dashLayer_->takeFromSuperview().release()->setParent(this);
    }
}

void QVButton::addBottomLine() {
    if (!bottomLine_) {
        bottomLine_ = new platform::View();
    }
    addSubview(bottomLine_);
    // The line sits inside the lower edge: in a button 40 high it runs from 39.5 to 40.
    // followFrame() repeats this sum after a resize.
    bottomLine_->setFrame(QRectF(0, bounds().height() - kBorder, bounds().width(), kBorder));
    bottomLine_->setBackgroundColor(hex(kRed));
}

// ---- Switch ----

void QVButton::switchAction(platform::Switch* sender) {
    // The selection changes first, so targets that read isSelected() during the action see the new
    // value.
    setSelected(sender->isOn());
    // The switch reports through the button's own tap action.
    if (!allTargets().empty()) {
        sendActionsForControlEvents(TouchUpInside);
    }
}

// ---- State pictures ----

std::optional<QString> QVButton::keyForState(unsigned state) {
    // Matches single states only; a combination of state bits has no key.
    switch (state) {
    case StateNormal:
        return QStringLiteral("normal");
    case StateHighlighted:
        return QStringLiteral("highlighted");
    case StateDisabled:
        return QStringLiteral("disabled");
    case StateSelected:
        return QStringLiteral("selected");
    default:
        return std::nullopt;
    }
}

// Loads the picture of each state and decides by type whether it becomes the button's image or its
// background. A state without a name, or whose picture fails to load, has its background cleared.
void QVButton::setBackgroundImage() {
    const qreal s = pictureScale();
    for (const unsigned state : kStates) {
        const QString name = imagesDic_.value(*keyForState(state));
        const platform::Image loaded =
            name.isEmpty() ? platform::Image()
                           : utilThemedImageNamed(QString::fromLatin1(kImageFolder).arg(name));
        // The same pixels are wrapped again with the chosen scale, so their size in points follows
        // pictureScale() and not the scale they were loaded with.
        const platform::Image image =
            loaded.isNull() ? platform::Image() : platform::Image(loaded.qimage(), s);
        if (image.isNull()) {
            setBackgroundImage(image, state);
            continue;
        }
        // Caps are multiplied by the scale and rounded down: 12.5 becomes 25 at scale 2 and 37 at
        // scale 3. Type 11 is set without stretching.
        switch (baseType_) {
        case 5:
            setBackgroundImage(image.stretchableImage(int(std::floor(12.5 * s)), 0), state);
            break;
        case 18:
            setBackgroundImage(image.stretchableImage(int(std::floor(22 * s)), 0), state);
            break;
        case 11:
        case 16:
            setBackgroundImage(image, state);
            break;
        case 9:
        case 10:
        case 12:
        case 13:
        case 14:
        case 17:
        case 19:
            setImage(image, state);
            break;
        default: {
            // Both directions stretch here, with caps of 5 at scale 2 and 7 at scale 3, which
            // keeps the corners intact.
            const int cap = int(std::floor(2.5 * s));
            setBackgroundImage(image.stretchableImage(cap, cap), state);
            break;
        }
        }
    }
}

// ---- Two-line title, tick and bottom-line layouts ----

double QVButton::titleWidth() const {
    return textWidth(const_cast<QVButton*>(this)->titleLabel()->font(), currentTitle());
}

double QVButton::subTitleWidth() const {
    return subTitleLabel_ ? textWidth(subTitleLabel_->font(), subTitleLabel_->text()) : 0;
}

// Left margin that centres the tick, the gap and the wider text line as one block. With width 100
// and text 46 wide it is (100 - 46 - 9 - 5) / 2 = 20. The result is negative when the text does
// not fit.
double QVButton::tickOffset(double width) const {
    const double m = std::max(titleWidth(), subTitleWidth());
    return (width - m - kTick - kTickGap) / 2;
}

// Besides answering the title's rectangle, this moves the subtitle label for type 18, so both
// lines are placed from the same measurements.
QRectF QVButton::titleRectForContentRect(const QRectF& contentRect) const {
    const double w = contentRect.width();
    const double h = contentRect.height();
    if (baseType_ == 18 || baseType_ == 24) {
        const bool hasSubTitle = subTitleLabel_ && !subTitleLabel_->text().isEmpty();
        // The lines meet just below the middle: at height 40 the title covers 7 to 22 and the
        // subtitle 22 to 32.
        if (hasSubTitle && !isSelected()) {
            subTitleLabel_->setFrame(QRectF(2, h / 2 + 2, w - 4, 10));
            return QRectF(2, h / 2 - 13, w - 4, 15);
        }
        if (hasSubTitle) {
            const double tw = titleWidth();
            const double sw = subTitleWidth();
            const double m = std::max(tw, sw);
            const double u = tickOffset(w);
            // Too little room to centre the block. imageRectForContentRect() then holds the tick
            // at 5, and the text starts at 5 + 9 + 5 = 19 and is cut at the right edge.
            if (u < kTickGap) {
                subTitleLabel_->setFrame(QRectF(19, h / 2 + 2, w - 19, 10));
                return QRectF(19, h / 2 - 13, w - 19, 15);
            }
            // 14 is the tick's width plus the gap. With a margin of 20 the tick covers 20 to 29
            // and the text begins at 34.
            const double x0 = u + 14;
            // The wider line starts at x0 and the narrower one is centred on it: a title of 60
            // over a subtitle of 40 insets the subtitle by 10.
            if (tw >= sw) {
                subTitleLabel_->setFrame(QRectF(x0 + (m - sw) / 2, h / 2 + 2, sw, 10));
                return QRectF(x0, h / 2 - 13, tw, 15);
            }
            subTitleLabel_->setFrame(QRectF(x0, h / 2 + 2, sw, 9));
            return QRectF(x0 + (sw - tw) / 2, h / 2 - 13, tw, 15);
        }
        if (isSelected()) {
            return QRectF(16, h / 2 - 7.5, w - 19, 15);
        }
    } else if (baseType_ == 22) {
        // Measured from the button's bounds, not the content rectangle, so insets have no effect.
        // At width 100 the title covers 2 to 79 and the picture 79 to 89.
        const QRectF box = bounds();
        return QRectF(2, box.height() - 21, box.width() - 23, 14);
    }
    return platform::Button::titleRectForContentRect(contentRect);
}

QRectF QVButton::imageRectForContentRect(const QRectF& contentRect) const {
    if ((baseType_ == 18 || baseType_ == 24) && isSelected()) {
        const double u = tickOffset(contentRect.width());
        // The lower limit of 5 belongs with the narrow case of the title rectangle, where the text
        // starts at 19; change them together.
        return QRectF(std::max(u, kTickGap), (contentRect.height() - kTickHeight) / 2, kTick,
                      kTickHeight);
    }
    if (baseType_ == 22) {
        const QRectF box = bounds();
        return QRectF(box.width() - 21, box.height() - 15, 10, 8);
    }
    return platform::Button::imageRectForContentRect(contentRect);
}

// ---- Segment row ----

std::vector<platform::Button*> QVButton::segmentButtons() const {
    // Collects into a separate list, so callers can remove segments without disturbing the subview
    // list being walked. Any button added as a direct subview counts as a segment.
    std::vector<platform::Button*> segments;
    for (platform::View* view : subviews()) {
        if (auto* segment = qobject_cast<platform::Button*>(view)) {
            segments.push_back(segment);
        }
    }
    return segments;
}

void QVButton::removeSegments() {
    for (platform::Button* segment : segmentButtons()) {
        segment->removeFromSuperview();
    }
    if (bottomLine_) {
        bottomLine_->removeFromSuperview();
        bottomLine_ = nullptr;
    }
}

// An index outside the row means the last segment: with three titles, both -1 and 5 give 2.
// Without titles the result is -1, which callers treat as no selection.
long QVButton::indexInRange() const {
    const auto count = long(titles_.size());
    return index_ < 0 || index_ >= count ? count - 1 : index_;
}

void QVButton::setSegmentButtonTitles(const QStringList& titles) {
    if (titles.isEmpty() || baseType_ != 16) {
        return;
    }
    titles_ = titles;
    creatLables();
}

// Rebuilds the row from titles_. Old segments go first, since their tags would otherwise clash
// with the new ones in viewWithTag().
void QVButton::creatLables() {
    removeSegments();
    index_ = indexInRange();
    for (qsizetype i = 0; i < titles_.size(); ++i) {
        auto* segment = new platform::Button(Type::Custom);
        segment->setBackgroundColor(Qt::transparent);
        segment->setTitleColor(hex(kSegmentTitle), StateNormal);
        segment->setTitleColor(hex(kRed), StateSelected);
        // The tag is the link between a segment and its title: layout finds the view by it, and
        // buttonAction() subtracts the base to get the index back.
        segment->setTag(kSegmentTagBase + int(i));
        segment->addTarget(
            this,
            [this](platform::Control* sender, platform::Event*) {
                buttonAction(static_cast<platform::Button*>(sender));
            },
            TouchUpInside);
        addSubview(segment);
    }
    bottomLine_ = new platform::View();
    bottomLine_->setBackgroundColor(hex(kRed));
    addSubview(bottomLine_);
    layoutLables();
}

// Centres the row and gives each segment its text width plus one spacing. Titles 30 and 50 wide
// with spacing 20 need 120; in a width of 200 they cover 40 to 90 and 90 to 160.
void QVButton::layoutLables() {
    index_ = indexInRange();
    const double h = std::trunc(bounds().height());
    const QFont font = platform::systemFont(titleFontSize_);
    const double joined = textWidth(font, titles_.join(QString()));
    const auto n = double(titles_.size());
    double x = (bounds().width() - (joined + n * spacing_)) / 2;
    for (qsizetype i = 0; i < titles_.size(); ++i) {
        auto* segment = qobject_cast<platform::Button*>(viewWithTag(kSegmentTagBase + int(i)));
        // The spacing and font setters may run while no segments exist, so missing views are
        // passed over.
        if (!segment) {
            continue;
        }
        segment->titleLabel()->setFont(font);
        segment->setFrame(QRectF(x, 0, textWidth(font, titles_[i]) + spacing_, h));
        x = segment->frame().right();
        segment->setTitle(titles_[i], StateNormal);
    }
    auto* current = qobject_cast<platform::Button*>(viewWithTag(kSegmentTagBase + int(index_)));
    if (current && index_ >= 0) {
        current->setSelected(true);
        if (bottomLine_) {
            const QRectF f = current->frame();
            // Half the spacing is taken off each side, so the underline is as wide as the text: a
            // segment from 40 to 90 with spacing 20 gets a line from 50 to 80.
            bottomLine_->setFrame(QRectF(f.x() + spacing_ / 2, h - kUnderlineHeight,
                                         f.width() - spacing_, kUnderlineHeight));
        }
    }
}

void QVButton::setSegmentButtonSpacing(double spacing) {
    spacing_ = spacing;
    layoutLables();
}

void QVButton::setSegmentButtonTitlesFont(double size) {
    titleFontSize_ = size;
    layoutLables();
}

void QVButton::setSegmentButtonSelectedIndex(long index) {
    if (baseType_ != 16) {
        return;
    }
    index_ = index;
    // Without a width there are no useful frames to move between. The index is kept, and
    // layoutLables() selects that segment once the button has a size.
    if (bounds().width() > 0) {
        changeIndexAnimation();
    }
}

void QVButton::changeIndexAnimation() {
    index_ = indexInRange();
    // All segments are cleared first, so the new one turns red only when the underline has
    // arrived.
    for (platform::Button* segment : segmentButtons()) {
        segment->setSelected(false);
    }
    // A guarded pointer, because creatLables() may remove the segment before the completion runs.
    QPointer<platform::Button> target =
        qobject_cast<platform::Button*>(viewWithTag(kSegmentTagBase + int(index_)));
    if (!target || index_ < 0) {
        return;
    }
    const QRectF f = target->frame();
    const double h = bounds().height();
    QPointer<platform::View> line = bottomLine_;
    platform::View::animate(
        kSegmentMove,
        [&] {
            if (line) {
                line->setFrame(QRectF(f.x() + spacing_ / 2, h - kUnderlineHeight,
                                      f.width() - spacing_, kUnderlineHeight));
            }
        },
        [target](bool) {
            if (target) {
                target->setSelected(true);
            }
        });
}

// The delegate hears of taps only, not of changes made through setSegmentButtonSelectedIndex(),
// and is called after index_ has changed. Tapping the current segment is reported again.
void QVButton::buttonAction(platform::Button* segment) {
    const long index = segment->tag() - kSegmentTagBase;
    setSegmentButtonSelectedIndex(index);
    if (delegate_) {
        delegate_->segmentButtonDidSelectIndex(this, index);
    }
}

void QVButton::updateTitle(const QString& title, long index) {
    if (index < 0 || index >= titles_.size()) {
        return;
    }
    // A null title removes the segment, while an empty one that is not null keeps it with blank
    // text.
    if (!title.isNull()) {
        titles_[index] = title;
        layoutLables();
    } else {
        titles_.removeAt(index);
        // Later titles have moved down by one, so the tags no longer match and the row is rebuilt.
        // If index_ was 2 of three titles, it becomes 1.
        creatLables();
    }
}
