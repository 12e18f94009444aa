/*
 * Builds a search bar out of a text field with a magnifier and a cancel button, and turns what
 * happens in them into calls on the bar's delegate. The field's questions and editing events
 * arrive through a private delegate object; text changes and cancel taps arrive through actions
 * that capture the bar. First responder requests are handed to the field. One layout routine
 * places both parts and runs after construction, a cancel button change or a layout pass. The
 * parts are checked for null before use, and the destructor detaches them from the bar.
 */
#include "platform/views/SearchBar.h"

#include "platform/views/Button.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace platform {

namespace {

constexpr qreal kMargin = 8;
constexpr qreal kFieldHeight = 28;
constexpr qreal kFieldCornerRadius = 5;
constexpr qreal kGlassWidth = 26;
constexpr double kCancelAnimationSeconds = 0.25;
const QColor kFieldBackground(255, 255, 255);
// Alpha 31 of 255 is about 12 percent, so whatever lies behind the field shows through.
const QColor kMinimalFieldBackground(142, 142, 147, 31);
const QColor kHairline(0, 0, 0, 60);
const QColor kGlassColor(142, 142, 147);

// The magnifier at the start of the search field.
class Glass : public View {
public:
    Glass()
        : View(QRectF(0, 0, kGlassWidth, kFieldHeight)) {
        // Keeps the icon from taking touches meant for the field.
        setUserInteractionEnabled(false);
    }

protected:
    void draw(QPainter& painter, const QRectF&) override {
        // With bounds of 26 by 28 the middle is (13, 14), so the lens is centred at (14, 13),
        // leaving room for the handle at the lower right.
        const QPointF center = bounds().center() + QPointF(1, -1);
        const qreal radius = 4.5;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kGlassColor, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(center, radius, radius);
        // The handle starts about 4.67 from the centre, on the 1.5 wide ring of radius 4.5, so the
        // two join without a gap. It ends at (20.5, 19.5), inside the bounds.
        painter.drawLine(center + QPointF(3.3, 3.3), center + QPointF(6.5, 6.5));
        painter.restore();
    }
};

} // namespace

// ---- Delegate defaults ----

bool SearchBarDelegate::searchBarShouldBeginEditing(SearchBar*) {
    // Agreeing by default means a delegate that overrides only some operations doesn't block
    // editing.
    return true;
}
void SearchBarDelegate::searchBarTextDidBeginEditing(SearchBar*) {}
bool SearchBarDelegate::searchBarShouldEndEditing(SearchBar*) {
    return true;
}
void SearchBarDelegate::searchBarTextDidEndEditing(SearchBar*) {}
void SearchBarDelegate::searchBarTextDidChange(SearchBar*, const QString&) {}
bool SearchBarDelegate::searchBarShouldChangeTextInRange(SearchBar*, const TextRange&,
                                                         const QString&) {
    return true;
}
void SearchBarDelegate::searchBarSearchButtonClicked(SearchBar*) {}
void SearchBarDelegate::searchBarCancelButtonClicked(SearchBar*) {}

// ---- The field's delegate: passes the field's questions on as the bar's ----

class SearchBar::FieldDelegate : public TextFieldDelegate {
public:
    // The bar owns this object through fieldDelegate_, so the plain back pointer stays valid for
    // the object's whole life.
    explicit FieldDelegate(SearchBar* bar)
        : bar_(bar) {}

    bool textFieldShouldBeginEditing(TextField*) override {
        SearchBarDelegate* d = bar_->delegate();
        // With no delegate set the answer is yes, as in the other two questions passed on with a
        // fallback.
        return d == nullptr || d->searchBarShouldBeginEditing(bar_);
    }
    void textFieldDidBeginEditing(TextField*) override {
        if (bar_->cancel_) {
            // The button is enabled before the delegate is told, so a delegate that changes it in
            // the callback has the last word. The end of editing follows the same order.
            bar_->cancel_->setEnabled(true);
        }
        if (SearchBarDelegate* d = bar_->delegate()) {
            d->searchBarTextDidBeginEditing(bar_);
        }
    }
    bool textFieldShouldEndEditing(TextField*) override {
        SearchBarDelegate* d = bar_->delegate();
        return d == nullptr || d->searchBarShouldEndEditing(bar_);
    }
    void textFieldDidEndEditing(TextField*) override {
        if (bar_->cancel_) {
            bar_->cancel_->setEnabled(false);
        }
        if (SearchBarDelegate* d = bar_->delegate()) {
            d->searchBarTextDidEndEditing(bar_);
        }
    }
    bool textFieldShouldChangeCharactersInRange(TextField*, const TextRange& range,
                                                const QString& text) override {
        SearchBarDelegate* d = bar_->delegate();
        return d == nullptr || d->searchBarShouldChangeTextInRange(bar_, range, text);
    }
    bool textFieldShouldReturn(TextField*) override {
        if (SearchBarDelegate* d = bar_->delegate()) {
            d->searchBarSearchButtonClicked(bar_);
        }
        // The answer is no with or without a delegate: Return only reports the search, and nothing
        // here ends editing.
        return false;
    }

private:
    SearchBar* bar_;
};

// ---- SearchBar ----

SearchBar::SearchBar(const QRectF& frame)
    : View(frame.isEmpty() ? QRectF(frame.topLeft(), QSizeF(frame.width(), kHeight)) : frame)
    , fieldDelegate_(std::make_unique<FieldDelegate>(this)) {
    // An empty frame, meaning no width or no height, keeps its origin and width but gets kHeight:
    // 320 by 0 becomes 320 by kHeight.
    auto* field = new TextField();
    field->setFont(systemFont(14));
    field->setClearButtonMode(TextField::ViewMode::WhileEditing);
    field->setReturnKeyType(TextField::ReturnKeyType::Search);
    field->setLeftView(new Glass());
    field->setLeftViewMode(TextField::ViewMode::Always);
    field->setCornerRadius(kFieldCornerRadius);
    field->setDelegate(fieldDelegate_.get());
    field->addAction(
        [this](Control*, Event*) {
            // The delegate is looked up when the event fires, so one set after construction is
            // still reached.
            if (SearchBarDelegate* d = delegate()) {
                d->searchBarTextDidChange(this, text());
            }
        },
        Control::EditingChanged);
    addSubview(field);
    field_ = field;

    auto* cancel = new Button(Button::Type::System);
    cancel->setTitle(QString::fromUtf8(kCancelTitle));
    // Starts disabled because no editing is under way; the field's delegate switches it as editing
    // begins and ends.
    cancel->setEnabled(false);
    cancel->setHidden(true);
    cancel->addAction(
        [this](Control*, Event*) {
            if (SearchBarDelegate* d = delegate()) {
                d->searchBarCancelButtonClicked(this);
            }
        },
        Control::TouchUpInside);
    addSubview(cancel);
    cancel_ = cancel;

    // Must follow the assignment of field_, since the style colours the field only if it exists;
    // layoutParts likewise needs both parts.
    setSearchBarStyle(Style::Default);
    layoutParts();
}

SearchBar::~SearchBar() {
    // The parts outlive this body (they go with the view tree); they must not call back.
    if (field_) {
        // The field holds a plain pointer to fieldDelegate_, which is destroyed with the bar's
        // members, before the base class.
        field_->setDelegate(nullptr);
        // The actions added in the constructor capture this, so they have to go as well.
        field_->removeTarget(nullptr);
    }
    if (cancel_) {
        cancel_->removeTarget(nullptr);
    }
}

SearchBarDelegate* SearchBar::delegate() const {
    return delegate_.get();
}

void SearchBar::setDelegate(SearchBarDelegate* delegate) {
    delegate_.reset(delegate);
}

QString SearchBar::text() const {
    return field_ ? field_->text() : QString();
}

void SearchBar::setText(const QString& text) {
    if (field_) {
        field_->setText(text);
    }
}

QString SearchBar::placeholder() const {
    return field_ ? field_->placeholder() : QString();
}

void SearchBar::setPlaceholder(const QString& placeholder) {
    if (field_) {
        field_->setPlaceholder(placeholder);
    }
}

void SearchBar::setSearchBarStyle(Style style) {
    style_ = style;
    if (field_) {
        // The field's colour changes here at once, while the bar's own background depends on
        // style_ in draw, hence the repaint request.
        field_->setBackgroundColor(style == Style::Minimal ? kMinimalFieldBackground
                                                           : kFieldBackground);
    }
    setNeedsDisplay();
}

void SearchBar::setBarTintColor(const QColor& color) {
    barTint_ = color;
    setNeedsDisplay();
}

void SearchBar::setBackgroundImage(const Image& image) {
    backgroundImage_ = image;
    setNeedsDisplay();
}

void SearchBar::setShowsCancelButton(bool shows, bool animated) {
    if (showsCancel_ == shows) {
        return;
    }
    // Set before the layout, which reads it to decide how much width the field gives up.
    showsCancel_ = shows;
    if (animated) {
        View::animate(kCancelAnimationSeconds, [this] { layoutParts(); });
    } else {
        layoutParts();
    }
}

void SearchBar::setCancelButtonTitle(const QString& title) {
    if (cancel_) {
        // The button's width follows its title, so a new title also moves the field's right edge.
        cancel_->setTitle(title);
        layoutParts();
    }
}

bool SearchBar::isEditing() const {
    return field_ && field_->isEditing();
}

bool SearchBar::canBecomeFirstResponder() const {
    return field_ && field_->canBecomeFirstResponder();
}

bool SearchBar::becomeFirstResponder() {
    return field_ && field_->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder() {
    // Without a field there is nothing to give up, so the request succeeds, unlike the other
    // responder calls, which then fail.
    return !field_ || field_->resignFirstResponder();
}

QSizeF SearchBar::sizeThatFits(const QSizeF& size) const {
    // The proposed height is ignored; a width of zero or less falls back to the current one.
    return QSizeF(size.width() > 0 ? size.width() : bounds().width(), kHeight);
}

void SearchBar::layoutParts() {
    if (!field_ || !cancel_) {
        return;
    }
    const QRectF area = bounds();
    const qreal cancelWidth = cancel_->sizeThatFits(QSizeF()).width();
    qreal fieldRight = area.right() - kMargin;
    if (showsCancel_) {
        // In a bar 320 wide with a button 50 wide, the field ends at 312 without the button and at
        // 254 with it. The button then spans 262 to 312, leaving a margin on either side.
        fieldRight -= cancelWidth + kMargin;
    }
    const qreal top = area.top() + (area.height() - kFieldHeight) / 2;
    field_->setFrame(
        QRectF(area.left() + kMargin, top, fieldRight - area.left() - kMargin, kFieldHeight));
    cancel_->setHidden(!showsCancel_);
    // The frame is set even while hidden: fieldRight + kMargin is then the bar's right edge, so an
    // animated show starts from there. The button takes the bar's full height, not just the
    // field's.
    cancel_->setFrame(QRectF(fieldRight + kMargin, area.top(), cancelWidth, area.height()));
}

void SearchBar::layoutSubviews() {
    View::layoutSubviews();
    // Covers changes of the bar's size; the setters call layoutParts directly so that their effect
    // is immediate or falls inside the animation block.
    layoutParts();
}

void SearchBar::draw(QPainter& painter, const QRectF& rect) {
    View::draw(painter, rect);
    const QRectF area = bounds();
    // A background image takes precedence over style and tint, and no hairline is drawn with it.
    if (!backgroundImage_.isNull()) {
        backgroundImage_.draw(painter, area, 1, tintColor());
        return;
    }
    if (style_ == Style::Minimal) {
        // The minimal style paints no bar background, leaving only the field's own tint visible.
        return;
    }
    painter.fillRect(area, barTint_);
    painter.save();
    // Width 0 is a cosmetic pen in Qt: one device pixel at whatever scale.
    painter.setPen(QPen(kHairline, 0));
    // The quarter point keeps the line inside the bounds; at a scale of 2 it is half a pixel, the
    // middle of the last pixel row.
    painter.drawLine(QPointF(area.left(), area.bottom() - 0.25),
                     QPointF(area.right(), area.bottom() - 0.25));
    painter.restore();
}

} // namespace platform
