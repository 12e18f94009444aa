/*
 * Builds, updates and lays out one row of a table: a content view with labels and an image made on
 * demand, selection backgrounds beneath it, an accessory at the right, and the edit control,
 * reorder grip and delete button of editing. A change of edit mode or of the delete confirmation
 * stores a flag and goes through changeState(), which saves the new state mask, creates or removes
 * the affected views and then lays the row out, inside an animation if asked. Layout reads the
 * saved mask as well as the flags, so setting those flags without changeState() would leave views
 * and frames out of step. Taps and drags on the controls are handed to the table, looked up as the
 * direct superview at that moment.
 */
#include "platform/views/TableViewCell.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/Control.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/ReplaceKeptView.h"
#include "platform/views/TableView.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace platform {

namespace {

constexpr double kEditingSeconds = 0.3;
// Between an accessory and the content view.
constexpr qreal kAccessoryGap = 11;
constexpr qreal kControlDiameter = 22;
constexpr qreal kDeleteButtonPadding = 15;
// Short titles still get a button this wide; layoutSubviews() takes the larger of this and the
// padded title.
constexpr qreal kDeleteButtonMinimumWidth = 74;
// Value2 cells use fixed columns, so the titles of neighbouring rows end at the same x whatever
// their text.
constexpr qreal kValue2TitleWidth = 77;
constexpr qreal kValue2Gap = 6;

const QColor kSelectionGray(217, 217, 217);
const QColor kDetailGray(142, 142, 147);
const QColor kChevronGray(199, 199, 204);
const QColor kDeleteRed(255, 59, 48);
const QColor kInsertGreen(76, 217, 100);

qreal screenScale() {
    return DeviceProfile::current().scale();
}

// One device pixel in points: 0.5 at scale 2, 1 at scale 1.
qreal hairline() {
    return 1 / screenScale();
}

// Draws one of the round edit-control pictures at the screen's scale.
Image controlImage(TableViewCell::EditingStyle style, bool circle, bool checked,
                   const QColor& tint) {
    const qreal scale = screenScale();
    // Rounded up so that a fractional scale does not cut the disc's edge: 22 points are 44 pixels
    // at scale 2.
    const int pixels = int(std::ceil(kControlDiameter * scale));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are in points, not pixels.
    p.scale(scale, scale);
    // The half-point inset keeps the 1-point outline of the empty circle inside the picture: the
    // disc runs from 0.5 to 21.5 and its stroke from 0 to 22.
    const QRectF disc(0.5, 0.5, kControlDiameter - 1, kControlDiameter - 1);
    const QPointF c = disc.center();
    if (circle) {
        if (checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawEllipse(disc);
            QPen pen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            QPainterPath tick;
            // Offsets from the centre (11, 11): the tick runs from (6, 11) down to (9.5, 14.5) and
            // up to (16, 7.5).
            tick.moveTo(c + QPointF(-5, 0));
            tick.lineTo(c + QPointF(-1.5, 3.5));
            tick.lineTo(c + QPointF(5, -3.5));
            p.drawPath(tick);
        } else {
            p.setPen(QPen(kChevronGray, 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(disc);
        }
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(style == TableViewCell::EditingStyle::Insert ? kInsertGreen : kDeleteRed);
        p.drawEllipse(disc);
        p.setBrush(Qt::white);
        // The horizontal bar alone is the minus of delete; insert adds the vertical one to make a
        // plus.
        p.drawRoundedRect(QRectF(c.x() - 6, c.y() - 1.1, 12, 2.2), 1, 1);
        if (style == TableViewCell::EditingStyle::Insert) {
            p.drawRoundedRect(QRectF(c.x() - 1.1, c.y() - 6, 2.2, 12), 1, 1);
        }
    }
    // Painting has to be finished before the image is passed on.
    p.end();
    return Image(image, scale);
}

// The delete or insert control, or the selection circle of multiple selection: a control with
// one image view, as the platform's is.
class EditControl : public Control {
public:
    EditControl() {
        image_ = new ImageView();
        image_->setContentMode(ContentMode::Center);
        // Lets touches land on the control itself rather than on its picture.
        image_->setUserInteractionEnabled(false);
        addSubview(image_);
    }
    ImageView* imageView() const { return image_; }

protected:
    // The image view fills the whole control, and its Center content mode keeps the picture at its
    // own size in the middle, so the tappable area can be larger than the disc.
    void layoutSubviews() override { image_->setFrame(bounds()); }

private:
    ImageView* image_;
};

// Draws the disclosure chevron or the checkmark.
class AccessoryGlyph : public View {
public:
    explicit AccessoryGlyph(TableViewCell::AccessoryType type)
        : type_(type) {
        // The glyph takes no touches of its own; among the built-in accessories just the detail
        // button reacts to taps.
        setUserInteractionEnabled(false);
        setBounds(QRectF(QPointF(), glyphSize(type)));
    }
    // Static so that BuiltInAccessory can measure a glyph when placing it. Types other than
    // Checkmark count as the chevron.
    static QSizeF glyphSize(TableViewCell::AccessoryType type) {
        return type == TableViewCell::AccessoryType::Checkmark ? QSizeF(14, 11) : QSizeF(8, 13);
    }

protected:
    void draw(QPainter& painter, const QRectF&) override {
        const QRectF b = bounds();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The end points stay 1 to 1.5 points inside the bounds so that the 2-point round strokes
        // are not clipped. In the 14 by 11 checkmark the path goes (1, 6.05), (5.04, 10), (13, 1).
        if (type_ == TableViewCell::AccessoryType::Checkmark) {
            painter.setPen(QPen(tintColor(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            path.moveTo(b.left() + 1, b.top() + b.height() * 0.55);
            path.lineTo(b.left() + b.width() * 0.36, b.bottom() - 1);
            path.lineTo(b.right() - 1, b.top() + 1);
        } else {
            painter.setPen(QPen(kChevronGray, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            path.moveTo(b.left() + 1.5, b.top() + 1);
            path.lineTo(b.right() - 1.5, b.center().y());
            path.lineTo(b.left() + 1.5, b.bottom() - 1);
        }
        painter.drawPath(path);
    }
    // The checkmark is drawn in the tint colour, so it has to be redrawn; the chevron's gray does
    // not depend on it.
    void tintColorDidChange() override { setNeedsDisplay(); }

private:
    TableViewCell::AccessoryType type_;
};

// The built-in accessory: a glyph, a detail button, or both.
class BuiltInAccessory : public View {
public:
    // Creates and places its parts once, here, and sets its own bounds to enclose them; a change
    // of type needs a new object, which updateAccessory() makes. With both parts the button covers
    // x 0 to 22, the chevron starts at 22 + 12 = 34 and the result is 42 by 22.
    BuiltInAccessory(TableViewCell::AccessoryType type, std::function<void()> onDetail)
        : type_(type) {
        using Type = TableViewCell::AccessoryType;
        const bool detail = type == Type::DetailButton || type == Type::DetailDisclosureButton;
        const bool glyph = type != Type::DetailButton;
        qreal x = 0;
        qreal height = 0;
        if (detail) {
            auto* button = new Button(Button::Type::DetailDisclosure);
            button->setFrame(QRectF(0, 0, kControlDiameter, kControlDiameter));
            button->addAction([onDetail](Control*, Event*) { onDetail(); }, Control::TouchUpInside);
            addSubview(button);
            x = kControlDiameter;
            height = kControlDiameter;
        }
        if (glyph) {
            const Type glyphType =
                type == Type::Checkmark ? Type::Checkmark : Type::DisclosureIndicator;
            auto* view = new AccessoryGlyph(glyphType);
            const QSizeF size = AccessoryGlyph::glyphSize(glyphType);
            if (detail) {
                x += 12;
            }
            height = std::max(height, size.height());
            view->setFrame(QRectF(x, 0, size.width(), size.height()));
            addSubview(view);
            x += size.width();
        }
        // Centring is a second pass because the final height is known only after both parts exist:
        // a 13-point chevron beside the 22-point button ends up at y 4.5.
        for (View* child : subviews()) {
            QRectF f = child->frame();
            f.moveTop((height - f.height()) / 2);
            child->setFrame(f);
        }
        setBounds(QRectF(0, 0, x, height));
    }
    TableViewCell::AccessoryType accessoryType() const { return type_; }

private:
    TableViewCell::AccessoryType type_;
};

} // namespace

// The grip that moves a row in edit mode: its touches drive the table's reordering, and no
// recogniser of the table may take them.
class TableViewCellReorderControl : public View {
public:
    // Keeps a plain reference, so the grip must not outlive its cell; the cell adds it as a
    // subview and removes it again in updateEditControl().
    explicit TableViewCellReorderControl(TableViewCell& cell)
        : cell_(cell) {}

    bool gestureRecognizerShouldBegin(GestureRecognizer*) override { return false; }

    void touchesBegan(const TouchSet& touches, Event*) override {
        // A cell outside a table, or an empty touch set, starts nothing. The first touch of the
        // set is the one that drives the drag.
        if (auto* table = cell_.tableView(); table && !touches.empty()) {
            table->reorderBegan(&cell_, touches.front());
        }
    }
    void touchesMoved(const TouchSet& touches, Event*) override {
        if (auto* table = cell_.tableView(); table && !touches.empty()) {
            table->reorderMoved(touches.front());
        }
    }
    void touchesEnded(const TouchSet&, Event*) override {
        if (auto* table = cell_.tableView()) {
            table->reorderEnded(false);
        }
    }
    void touchesCancelled(const TouchSet&, Event*) override {
        if (auto* table = cell_.tableView()) {
            // True means cancelled, as opposed to the false of a normal end, so the table can tell
            // a dropped row from an interrupted drag.
            table->reorderEnded(true);
        }
    }

protected:
    void draw(QPainter& painter, const QRectF&) override {
        const QRectF b = bounds();
        const qreal line = hairline() * 2;
        const qreal width = 17;
        const qreal x = b.center().x() - width / 2;
        // Three bars, 5 points apart and two device pixels thick, around the middle: in a 44-point
        // row they are centred at y 17, 22 and 27.
        for (int i = -1; i <= 1; ++i) {
            painter.fillRect(QRectF(x, b.center().y() + i * 5 - line / 2, width, line),
                             kChevronGray);
        }
    }

private:
    TableViewCell& cell_;
};

// The views the cell remembers, in QPointers that turn null when a view is destroyed elsewhere,
// which is why they are tested before use in most places below.
struct TableViewCell::Private {
    QPointer<View> contentView;
    QPointer<Label> textLabel;
    QPointer<Label> detailTextLabel;
    QPointer<ImageView> imageView;
    QPointer<View> backgroundView;
    QPointer<View> selectedBackgroundView;
    // True while selectedBackgroundView is the gray view made by ensureBackgrounds() and not one
    // given by a caller.
    bool defaultSelectedBackground = false;
    QPointer<View> multipleSelectionBackgroundView;
    QPointer<View> accessoryView;
    QPointer<View> editingAccessoryView;
    QPointer<View> builtInAccessory;
    QPointer<EditControl> editControl;
    QPointer<Button> deleteButton;
    QPointer<View> reorderControl;
    QPointer<View> separator;
    bool customSeparatorInset = false;
    bool canMove = false;
    // The mask last applied by changeState(). It can differ from currentState() between the change
    // of a flag and that call, and the difference is what triggers the transition hooks.
    unsigned state = StateDefault;
};

// The content view is created first because ensureBackgrounds() inserts the selection background
// directly below it. Labels, image view and edit controls are left out until something asks for
// them.
TableViewCell::TableViewCell(CellStyle style, const QString& reuseIdentifier)
    : View(QRectF(0, 0, 320, kDefaultHeight))
    , d_(std::make_unique<Private>())
    , style_(style)
    , reuseIdentifier_(reuseIdentifier) {
    setBackgroundColor(QColor(255, 255, 255));
    auto* content = new View(bounds());
    addSubview(content);
    d_->contentView = content;
    auto* separator = new View();
    separator->setUserInteractionEnabled(false);
    separator->setBackgroundColor(separatorColor_);
    // Above the delete button, which has z position 1, so the line stays visible across it.
    separator->setZPosition(2);
    addSubview(separator);
    d_->separator = separator;
    ensureBackgrounds();
}

// Defined here, where Private is a complete type, so that d_ can delete it.
TableViewCell::~TableViewCell() = default;

// Looks at the direct superview alone: a cell wrapped in some other view, or not in a table yet,
// gets nullptr, and its control taps are then dropped.
TableView* TableViewCell::tableView() const {
    return qobject_cast<TableView*>(superview());
}

// Clears selection, highlight, delete confirmation and fading, without animation. Text, image,
// accessories and edit mode stay as the previous row left them, so whoever fills the cell again
// must set what differs.
void TableViewCell::prepareForReuse() {
    if (highlighted_) {
        setHighlighted(false, false);
    }
    if (selected_) {
        setSelected(false, false);
    }
    if (showingDeleteConfirmation_) {
        setShowingDeleteConfirmation(false, false, QString());
    }
    setAlpha(1);
}

// ---- Content ----

View* TableViewCell::contentView() const {
    return d_->contentView;
}

// Made at the first call, so merely asking adds a label to the content view and schedules a
// layout. Value2 aligns its title to the right so that it ends next to the detail text, across
// kValue2Gap.
Label* TableViewCell::textLabel() {
    if (!d_->textLabel) {
        auto* label = new Label();
        label->setBackgroundColor(QColor());
        switch (style_) {
        case CellStyle::Value2:
            label->setFont(boldSystemFont(12));
            label->setTextColor(tintColor());
            label->setTextAlignment(TextAlignment::Right);
            break;
        default:
            label->setFont(systemFont(17));
            break;
        }
        d_->contentView->addSubview(label);
        d_->textLabel = label;
        setNeedsLayout();
    }
    return d_->textLabel;
}

Label* TableViewCell::detailTextLabel() {
    // Default cells have no second label, so callers must expect nullptr here.
    if (style_ == CellStyle::Default) {
        return nullptr;
    }
    if (!d_->detailTextLabel) {
        auto* label = new Label();
        label->setBackgroundColor(QColor());
        switch (style_) {
        case CellStyle::Value1:
            label->setFont(systemFont(17));
            label->setTextColor(kDetailGray);
            label->setTextAlignment(TextAlignment::Right);
            break;
        case CellStyle::Value2:
            label->setFont(systemFont(15));
            break;
        // Serves the Subtitle style, since Default has returned above.
        default:
            label->setFont(systemFont(12));
            break;
        }
        d_->contentView->addSubview(label);
        d_->detailTextLabel = label;
        setNeedsLayout();
    }
    return d_->detailTextLabel;
}

// Also made on demand. Until it holds an image, layoutStandardViews() gives it no size and the
// text does not move aside for it.
ImageView* TableViewCell::imageView() {
    if (!d_->imageView) {
        auto* view = new ImageView();
        view->setContentMode(ContentMode::Center);
        d_->contentView->addSubview(view);
        d_->imageView = view;
        setNeedsLayout();
    }
    return d_->imageView;
}

// ---- Backgrounds ----

void TableViewCell::ensureBackgrounds() {
    // Can be called repeatedly: it makes the gray view only when there is no selected background
    // and the style allows one. The view starts hidden, and updateSelectionLook() decides when it
    // shows.
    const bool wantsDefault =
        !d_->selectedBackgroundView && selectionStyle_ != SelectionStyle::None;
    if (wantsDefault) {
        auto* view = new View();
        view->setBackgroundColor(kSelectionGray);
        view->setHidden(true);
        view->setUserInteractionEnabled(false);
        insertSubviewBelow(view, d_->contentView);
        d_->selectedBackgroundView = view;
        d_->defaultSelectedBackground = true;
    }
}

View* TableViewCell::backgroundView() const {
    return d_->backgroundView;
}

void TableViewCell::setBackgroundView(View* view) {
    if (!replaceKeptView(d_->backgroundView, view)) {
        return;
    }
    if (view) {
        // Index 0 puts it beneath the selection backgrounds, which can then cover it when the row
        // is lit.
        insertSubview(view, 0);
        view->setFrame(bounds());
    }
}

View* TableViewCell::selectedBackgroundView() const {
    // The built-in gray view is reported as nullptr, so a caller sees just a view it set itself.
    return d_->defaultSelectedBackground ? nullptr : d_->selectedBackgroundView.data();
}

// A caller's view takes the place of the gray default. Passing nullptr ends in
// ensureBackgrounds(), which makes the default again unless the selection style is None.
void TableViewCell::setSelectedBackgroundView(View* view) {
    if (!replaceKeptView(d_->selectedBackgroundView, view)) {
        return;
    }
    d_->defaultSelectedBackground = false;
    if (view) {
        // Must lie above the plain background, or selecting the row would show nothing.
        if (d_->backgroundView) {
            insertSubviewAbove(view, d_->backgroundView);
        } else {
            insertSubview(view, 0);
        }
        view->setFrame(bounds());
    } else {
        ensureBackgrounds();
    }
    // The new view arrives visible, so its hidden state has to be matched to the current
    // selection.
    updateSelectionLook(false);
}

View* TableViewCell::multipleSelectionBackgroundView() const {
    return d_->multipleSelectionBackgroundView;
}

// Used in place of the selected background while the cell is in edit mode with its selection
// circle; updateSelectionLook() chooses between the two.
void TableViewCell::setMultipleSelectionBackgroundView(View* view) {
    if (!replaceKeptView(d_->multipleSelectionBackgroundView, view)) {
        return;
    }
    if (view) {
        insertSubviewBelow(view, d_->contentView);
        view->setFrame(bounds());
    }
    updateSelectionLook(false);
}

// ---- Accessory ----

void TableViewCell::setAccessoryType(AccessoryType type) {
    accessoryType_ = type;
    updateAccessory();
}

View* TableViewCell::accessoryView() const {
    return d_->accessoryView;
}

void TableViewCell::setAccessoryView(View* view) {
    if (!replaceKeptView(d_->accessoryView, view)) {
        return;
    }
    if (view) {
        addSubview(view);
    }
    updateAccessory();
}

void TableViewCell::setEditingAccessoryType(AccessoryType type) {
    editingAccessoryType_ = type;
    updateAccessory();
}

View* TableViewCell::editingAccessoryView() const {
    return d_->editingAccessoryView;
}

void TableViewCell::setEditingAccessoryView(View* view) {
    if (!replaceKeptView(d_->editingAccessoryView, view)) {
        return;
    }
    if (view) {
        addSubview(view);
    }
    updateAccessory();
}

// Selects the type and custom view of the current mode, where a custom view wins over the type.
// With a chevron as accessoryType and None as editingAccessoryType, entering edit mode removes the
// chevron and leaving it makes a new one.
void TableViewCell::updateAccessory() {
    const AccessoryType type = editing_ ? editingAccessoryType_ : accessoryType_;
    View* custom = editing_ ? d_->editingAccessoryView : d_->accessoryView;
    // The cast holds because builtInAccessory is assigned nowhere but in this method, and always a
    // BuiltInAccessory or nullptr.
    auto* builtIn = static_cast<BuiltInAccessory*>(d_->builtInAccessory.data());
    const bool wantsBuiltIn = !custom && type != AccessoryType::None;
    // A built-in of the right type is kept; another type needs a new object because the parts are
    // fixed at construction.
    if (builtIn && (!wantsBuiltIn || builtIn->accessoryType() != type)) {
        builtIn->removeFromSuperview();
        d_->builtInAccessory = nullptr;
        builtIn = nullptr;
    }
    if (wantsBuiltIn && !builtIn) {
        // The button's action holds the cell weakly, so a call that comes after the cell is gone
        // does nothing.
        QPointer<TableViewCell> self(this);
        auto* view = new BuiltInAccessory(type, [self] {
            if (self) {
                self->accessoryButtonTapped();
            }
        });
        addSubview(view);
        d_->builtInAccessory = view;
    }
    if (d_->accessoryView) {
        d_->accessoryView->setHidden(editing_ && d_->editingAccessoryView);
    }
    if (d_->editingAccessoryView) {
        d_->editingAccessoryView->setHidden(!editing_);
    }
    setNeedsLayout();
}

void TableViewCell::accessoryButtonTapped() {
    if (auto* table = tableView()) {
        table->cellAccessoryTapped(this);
    }
}

// ---- Selection ----

void TableViewCell::setSelectionStyle(SelectionStyle style) {
    selectionStyle_ = style;
    if (style == SelectionStyle::None && d_->defaultSelectedBackground) {
        d_->selectedBackgroundView->removeFromSuperview();
        d_->selectedBackgroundView = nullptr;
        d_->defaultSelectedBackground = false;
    }
    ensureBackgrounds();
    updateSelectionLook(false);
}

void TableViewCell::setSelected(bool selected, bool animated) {
    if (selected_ == selected) {
        return;
    }
    selected_ = selected;
    updateSelectionLook(animated);
    // The picture in the selection circle depends on selected_, so it is drawn again.
    // setHighlighted() needs no such step.
    updateEditControl();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    if (highlighted_ == highlighted) {
        return;
    }
    highlighted_ = highlighted;
    updateSelectionLook(animated);
}

// Brings backgrounds and labels in line with selected_ and highlighted_. Lighting up is immediate
// even when animated is true; the fade applies just to going dark.
void TableViewCell::updateSelectionLook(bool animated) {
    const bool lit = (selected_ || highlighted_) && selectionStyle_ != SelectionStyle::None;
    const bool multiple = selectionCircle_ && editing_ && d_->multipleSelectionBackgroundView;
    View* shown =
        multiple ? d_->multipleSelectionBackgroundView.data() : d_->selectedBackgroundView.data();
    View* other =
        multiple ? d_->selectedBackgroundView.data() : d_->multipleSelectionBackgroundView.data();
    // At most one of the two backgrounds may show, also after the cell has switched between them.
    if (other) {
        other->setHidden(true);
    }
    if (shown) {
        shown->setFrame(bounds());
        if (lit) {
            shown->setHidden(false);
            // Undoes a fade that may still be under way, which also tells that fade's completion
            // not to hide the view.
            shown->setAlpha(1);
        } else if (animated && !shown->isHidden()) {
            // A view that is already hidden has nothing to fade and takes the plain branch.
            QPointer<View> view(shown);
            View::animate(
                kDeselectSeconds, [view] { view->setAlpha(0); },
                [view, this, alive = std::weak_ptr<int>(lifetime_)](bool) {
                    // The callback uses this directly, so members may be read only while lifetime_
                    // still exists.
                    if (alive.expired()) {
                        return;
                    }
                    // If the row was lit again during the fade, alpha is back at 1 or a flag is
                    // set, and the view must stay. Otherwise it is hidden and its alpha restored
                    // for the next time.
                    if (view && view->alpha() == 0 && !(selected_ || highlighted_)) {
                        view->setHidden(true);
                        view->setAlpha(1);
                    }
                });
        } else {
            shown->setHidden(true);
        }
    }
    // Labels and image change at once, even while the background is still fading.
    const bool labelsLit = lit;
    if (d_->textLabel) {
        d_->textLabel->setHighlighted(labelsLit);
    }
    if (d_->detailTextLabel) {
        d_->detailTextLabel->setHighlighted(labelsLit);
    }
    if (d_->imageView) {
        d_->imageView->setHighlighted(labelsLit);
    }
}

// ---- Editing ----

unsigned TableViewCell::currentState() const {
    unsigned state = StateDefault;
    if (editing_ && (editingStyle_ != EditingStyle::None || selectionCircle_)) {
        state |= StateShowingEditControl;
    }
    if (showingDeleteConfirmation_) {
        state |= StateShowingDeleteConfirmation;
    }
    return state;
}

// Applies a state in a fixed order: the will hook runs while the old state and views are still
// there, the views are then changed, the row is laid out, and the did hook runs last, after the
// animation if there is one. The hooks run just when the mask differs, but views and layout are
// refreshed regardless: going from delete to insert keeps the mask and still needs a new picture.
void TableViewCell::changeState(unsigned newState, bool animated) {
    const bool changed = newState != d_->state;
    if (changed) {
        willTransitionToState(newState);
    }
    // Must come before updateEditControl(), which reads the saved mask.
    d_->state = newState;
    updateEditControl();
    updateAccessory();
    if (animated && View::areAnimationsEnabled()) {
        QPointer<TableViewCell> self(this);
        // Laying out inside the block makes the frame changes animate. New controls were given
        // frames at or beyond the edges, so they slide in from there.
        View::animate(
            kEditingSeconds, [this] { layoutNow(); },
            [self, newState, changed, alive = std::weak_ptr<int>(lifetime_)](bool) {
                // Both checks are needed: a QPointer clears only when the QObject base is
                // destroyed, while lifetime_ goes earlier, with the cell's own members.
                if (self && changed && !alive.expired()) {
                    self->didTransitionToState(newState);
                }
            });
    } else {
        layoutNow();
        if (changed) {
            didTransitionToState(newState);
        }
    }
}

void TableViewCell::willTransitionToState(unsigned) {}

void TableViewCell::didTransitionToState(unsigned) {}

void TableViewCell::setEditing(bool editing, bool animated) {
    if (editing_ == editing) {
        return;
    }
    editing_ = editing;
    // Leaving edit mode also drops the delete confirmation, so both end in one transition.
    // Entering it keeps the confirmation of a swiped row, and layout then narrows the content
    // instead of sliding it.
    if (!editing) {
        showingDeleteConfirmation_ = false;
    }
    changeState(currentState(), animated);
}

void TableViewCell::setEditingStyle(EditingStyle style) {
    if (editingStyle_ == style) {
        return;
    }
    editingStyle_ = style;
    // Outside edit mode the style is just stored; setEditing() picks it up later.
    if (editing_) {
        changeState(currentState(), false);
    }
}

void TableViewCell::setShouldIndentWhileEditing(bool indent) {
    indentWhileEditing_ = indent;
    setNeedsLayout();
}

// This alone does not bring up the grip: the cell must also be in edit mode, be movable through
// setCanMove() and not show its delete button.
void TableViewCell::setShowsReorderControl(bool shows) {
    showsReorderControl_ = shows;
    updateEditControl();
    setNeedsLayout();
}

void TableViewCell::setCanMove(bool canMove) {
    if (d_->canMove == canMove) {
        return;
    }
    d_->canMove = canMove;
    updateEditControl();
    setNeedsLayout();
}

// The circle replaces the delete or insert picture and makes the edit control appear even when the
// edit style is None. Outside edit mode it is just remembered.
void TableViewCell::setShowsSelectionCircle(bool shows) {
    if (selectionCircle_ == shows) {
        return;
    }
    selectionCircle_ = shows;
    if (editing_) {
        changeState(currentState(), false);
    }
}

Control* TableViewCell::editControl() const {
    return d_->editControl;
}

Button* TableViewCell::deleteConfirmationButton() const {
    return d_->deleteButton;
}

View* TableViewCell::reorderControl() const {
    return d_->reorderControl;
}

// Creates or removes the edit control by the saved mask, and the grip by the live flags. The
// picture is drawn anew on each call because it depends on edit style, circle, selection and tint,
// which change independently.
void TableViewCell::updateEditControl() {
    const bool showsControl = (d_->state & StateShowingEditControl) != 0;
    if (showsControl && !d_->editControl) {
        auto* control = new EditControl();
        control->addAction([this](Control*, Event*) { editControlTapped(); },
                           Control::TouchUpInside);
        // It slides in from the left edge.
        control->setFrame(QRectF(-kEditControlWidth, 0, kEditControlWidth, bounds().height()));
        addSubview(control);
        d_->editControl = control;
    } else if (!showsControl && d_->editControl) {
        d_->editControl->removeFromSuperview();
        d_->editControl = nullptr;
    }
    if (d_->editControl) {
        d_->editControl->imageView()->setImage(
            controlImage(editingStyle_, selectionCircle_, selected_, tintColor()));
    }
    // The grip and the delete button share the right edge, so the grip gives way while the button
    // shows.
    const bool showsGrip =
        editing_ && showsReorderControl_ && d_->canMove && !showingDeleteConfirmation_;
    if (showsGrip && !d_->reorderControl) {
        auto* grip = new TableViewCellReorderControl(*this);
        // Starts just beyond the right edge, from where an animated layout slides it in.
        grip->setFrame(QRectF(bounds().width(), 0, kReorderControlWidth, bounds().height()));
        addSubview(grip);
        d_->reorderControl = grip;
    } else if (!showsGrip && d_->reorderControl) {
        d_->reorderControl->removeFromSuperview();
        d_->reorderControl = nullptr;
    }
}

void TableViewCell::editControlTapped() {
    if (auto* table = tableView()) {
        table->cellEditControlTapped(this);
    }
}

// The button is made the first time it is needed and then kept: hiding moves it past the right
// edge and the next showing reuses it. The title matters only when showing.
void TableViewCell::setShowingDeleteConfirmation(bool showing, bool animated,
                                                 const QString& title) {
    if (showing && !d_->deleteButton) {
        auto* button = new Button(Button::Type::Custom);
        button->setBackgroundColor(kDeleteRed);
        button->setTitleColor(QColor(255, 255, 255));
        button->titleLabel()->setFont(systemFont(15));
        button->addAction([this](Control*, Event*) { deleteButtonTapped(); },
                          Control::TouchUpInside);
        // Above the row's content but below the separator at 2.
        button->setZPosition(1);
        // Starts with no width at the right edge, so an animated layout opens it from there.
        button->setFrame(QRectF(bounds().width(), 0, 0, bounds().height()));
        addSubview(button);
        d_->deleteButton = button;
    }
    if (showing) {
        d_->deleteButton->setTitle(title);
        d_->deleteButton->setHidden(false);
    }
    // Comes after the title is set, so a repeated call can still change the text of a button that
    // already shows.
    if (showingDeleteConfirmation_ == showing) {
        return;
    }
    showingDeleteConfirmation_ = showing;
    changeState(currentState(), animated);
}

void TableViewCell::deleteButtonTapped() {
    if (auto* table = tableView()) {
        table->cellDeleteConfirmed(this);
    }
}

void TableViewCell::setIndentationLevel(int level) {
    // Negative levels count as 0, so the content is not pushed out on the left.
    indentationLevel_ = std::max(0, level);
    setNeedsLayout();
}

void TableViewCell::setIndentationWidth(qreal width) {
    indentationWidth_ = width;
    setNeedsLayout();
}

// ---- Separator ----

void TableViewCell::setSeparatorInset(const EdgeInsets& inset) {
    // Records that the inset is the cell's own, so that the table can ask through
    // customSeparatorInset() and leave it alone.
    d_->customSeparatorInset = true;
    separatorInset_ = inset;
    setNeedsLayout();
}

bool TableViewCell::customSeparatorInset() const {
    return d_->customSeparatorInset;
}

// Stores the given inset without looking at the custom flag, so the caller has to check
// customSeparatorInset() and pass the cell's own inset where there is one. The flag itself is not
// touched, which leaves the cell open to later table values.
void TableViewCell::applyTableSeparator(SeparatorStyle style, const QColor& color,
                                        const EdgeInsets& inset) {
    separatorStyle_ = style;
    separatorColor_ = color;
    separatorInset_ = inset;
    d_->separator->setBackgroundColor(color);
    d_->separator->setHidden(style == SeparatorStyle::None || drawsOwnSeparator_);
    setNeedsLayout();
}

void TableViewCell::setSeparatorStyle(SeparatorStyle style) {
    separatorStyle_ = style;
    d_->separator->setHidden(style == SeparatorStyle::None || drawsOwnSeparator_);
}

void TableViewCell::setDrawsOwnSeparator(bool draws) {
    drawsOwnSeparator_ = draws;
    // Hidden when either reason applies: turning own drawing off does not bring the line back
    // under style None.
    d_->separator->setHidden(separatorStyle_ == SeparatorStyle::None || drawsOwnSeparator_);
}

void TableViewCell::setSeparatorColor(const QColor& color) {
    separatorColor_ = color;
    d_->separator->setBackgroundColor(color);
}

View* TableViewCell::separatorView() const {
    return d_->separator;
}

// ---- Layout ----

QSizeF TableViewCell::sizeThatFits(const QSizeF& size) const {
    // The height is the default one whatever the cell contains; a width of zero or less means the
    // current width.
    return {size.width() > 0 ? size.width() : bounds().width(), kDefaultHeight};
}

void TableViewCell::tintColorDidChange() {
    View::tintColorDidChange();
    // A Value2 title follows the tint, which also replaces a text colour set by hand. The edit
    // control is redrawn because the selection circle may use the tint.
    if (style_ == CellStyle::Value2 && d_->textLabel) {
        d_->textLabel->setTextColor(tintColor());
    }
    updateEditControl();
}

// Runs at once rather than in a later layout pass, so that the new frames fall inside the
// animation block of changeState().
void TableViewCell::layoutNow() {
    layoutSubviews();
}

// Narrows the span from left to right as controls claim their room, then gives the rest to the
// content view. In a 320-point row with a 74-point delete button, a swipe gives shift -74: the
// content keeps its width and starts 74 points further left. In edit mode right drops to 246
// instead, so the content gets narrower and stays in place.
void TableViewCell::layoutSubviews() {
    View::layoutSubviews();
    const QRectF b = bounds();
    const qreal width = b.width();
    const qreal height = b.height();
    const bool showsControl = (d_->state & StateShowingEditControl) != 0;

    qreal left = 0;
    qreal right = width;
    qreal shift = 0; // a swiped row slides its content left
    if (d_->editControl) {
        d_->editControl->setFrame(QRectF(0, 0, kEditControlWidth, height));
    }
    if (showsControl && indentWhileEditing_) {
        left = kEditControlWidth;
    }
    left += indentationLevel_ * indentationWidth_;
    if (d_->deleteButton) {
        const qreal titleWidth = d_->deleteButton->titleLabel()->sizeThatFits(QSizeF()).width();
        // A 40-point title needs 40 + 30 = 70 and gets the minimum of 74; a 60-point title gets
        // 90.
        const qreal buttonWidth =
            std::max(kDeleteButtonMinimumWidth, titleWidth + 2 * kDeleteButtonPadding);
        if (showingDeleteConfirmation_) {
            d_->deleteButton->setFrame(QRectF(width - buttonWidth, 0, buttonWidth, height));
            if (editing_) {
                right -= buttonWidth;
            } else {
                shift = -buttonWidth;
            }
        } else {
            // Parked beyond the right edge, which is also where it slides to when the confirmation
            // ends.
            d_->deleteButton->setFrame(QRectF(width, 0, buttonWidth, height));
        }
    }
    if (d_->reorderControl) {
        d_->reorderControl->setFrame(
            QRectF(width - kReorderControlWidth, 0, kReorderControlWidth, height));
        right = std::min(right, width - kReorderControlWidth);
    }
    View* accessory =
        editing_ ? (d_->editingAccessoryView ? d_->editingAccessoryView.data()
                                             : d_->builtInAccessory.data())
                 : (d_->accessoryView ? d_->accessoryView.data() : d_->builtInAccessory.data());
    // While an editing row shows its delete button, the accessory is not placed and takes no room
    // from the content.
    if (accessory && !(editing_ && showingDeleteConfirmation_)) {
        const QSizeF size = accessory->bounds().size();
        const qreal x = right - kMargin - size.width() + shift;
        accessory->setFrame(QRectF(x, (height - size.height()) / 2, size.width(), size.height()));
        accessory->setHidden(false);
        // x includes the swipe's shift, so the shift is taken out again: right stays in unshifted
        // coordinates, and the content width is the same with and without a swipe.
        right = x - shift - kAccessoryGap;
    }
    // Clamped so that a deep indentation or a wide accessory gives an empty content view and not a
    // negative width.
    const QRectF content(left + shift, 0, std::max<qreal>(0, right - left), height);
    d_->contentView->setFrame(content);
    // Backgrounds cover the whole cell and do not move with a swipe or an indent.
    for (View* view : {d_->backgroundView.data(), d_->selectedBackgroundView.data(),
                       d_->multipleSelectionBackgroundView.data()}) {
        if (view) {
            view->setFrame(b);
        }
    }
    const qreal line = hairline();
    // The line follows the indent of the edit control but not indentationLevel_.
    const qreal separatorLeft =
        separatorInset_.left + (showsControl && indentWhileEditing_ ? kEditControlWidth : 0);
    d_->separator->setFrame(
        QRectF(separatorLeft, height - line,
               std::max<qreal>(0, width - separatorLeft - separatorInset_.right), line));
    layoutStandardViews(d_->contentView->bounds());
}

// Places labels and image in the content view's own coordinates, so swipe and edit offsets play no
// part. It reads the stored pointers and not the getters, which would create the missing views.
void TableViewCell::layoutStandardViews(const QRectF& area) {
    const qreal width = area.width();
    const qreal height = area.height();
    qreal textX = kMargin;
    if (d_->imageView && !d_->imageView->image().isNull()) {
        const QSizeF size = d_->imageView->image().size();
        d_->imageView->setFrame(
            QRectF(kMargin, (height - size.height()) / 2, size.width(), size.height()));
        // The image keeps its natural size, and the text starts one margin after it.
        textX = kMargin + size.width() + kMargin;
    } else if (d_->imageView) {
        d_->imageView->setFrame(QRectF(kMargin, height / 2, 0, 0));
    }
    const qreal available = std::max<qreal>(0, width - textX - kMargin);
    Label* text = d_->textLabel;
    Label* detail = d_->detailTextLabel;
    switch (style_) {
    case CellStyle::Default:
        if (text) {
            text->setFrame(QRectF(textX, 0, available, height));
        }
        break;
    case CellStyle::Value1: {
        qreal detailWidth = 0;
        if (detail && !detail->text().isEmpty()) {
            // The detail text takes its natural width first and the title gets the rest. With 280
            // points available, an 80-point detail leaves the title 200 less half a margin; a
            // 300-point detail is cut to 280 and leaves the title nothing.
            detailWidth = std::min(detail->sizeThatFits(QSizeF()).width(), available);
            detail->setFrame(QRectF(width - kMargin - detailWidth, 0, detailWidth, height));
        }
        if (text) {
            const qreal gap = detailWidth > 0 ? kMargin / 2 : 0;
            text->setFrame(
                QRectF(textX, 0, std::max<qreal>(0, available - detailWidth - gap), height));
        }
        break;
    }
    // Uses the fixed columns and ignores textX, so an image does not push the text aside in this
    // style.
    case CellStyle::Value2:
        if (text) {
            text->setFrame(QRectF(kMargin, 0, kValue2TitleWidth, height));
        }
        if (detail) {
            const qreal x = kMargin + kValue2TitleWidth + kValue2Gap;
            detail->setFrame(QRectF(x, 0, std::max<qreal>(0, width - x - kMargin), height));
        }
        break;
    case CellStyle::Subtitle: {
        // Empty or absent text counts as height 0, so a lone title is centred. In a 44-point row a
        // 20-point title and a 14-point detail give top 5, with the detail from y 25 to 39.
        const qreal textHeight =
            text && !text->text().isEmpty() ? text->sizeThatFits(QSizeF(available, 0)).height() : 0;
        const qreal detailHeight = detail && !detail->text().isEmpty()
                                       ? detail->sizeThatFits(QSizeF(available, 0)).height()
                                       : 0;
        const qreal top = (height - textHeight - detailHeight) / 2;
        if (text) {
            text->setFrame(QRectF(textX, top, available, textHeight));
        }
        if (detail) {
            detail->setFrame(QRectF(textX, top + textHeight, available, detailHeight));
        }
        break;
    }
    }
}

} // namespace platform
