/*
 * Turns the top navigation item of a stack into subviews of a bar, places them, and paints the
 * background beneath. Changing the items, the title's look or a listed item's content runs
 * rebuild(), which throws away the previous views and makes new ones without placing them.
 * layoutSubviews() then gives them frames, working from both edges inward so that the title gets
 * what is left. Painting is separate: colour, picture and shadow setters only ask for a redraw,
 * and a picture background goes through two levels of cache, the bar's own last drawing and a
 * small list shared by the bars.
 */
#include "platform/views/NavigationBar.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Screen.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <list>

namespace platform {

namespace {

const QColor kDefaultBarColor(247, 247, 247);
// Black at alpha 77 of 255, about 30 percent, so the line darkens whatever background lies under
// it.
const QColor kHairlineColor(0, 0, 0, 77);
constexpr qreal kTitleFontSize = 17;
constexpr qreal kButtonFontSize = 17;
constexpr qreal kPromptFontSize = 13;
// Room the title keeps free of the buttons on each side.
constexpr qreal kTitleGap = 8;

// Used only for items without a title of their own. A system item not listed here gives an empty
// string, so its button shows no text.
QString systemItemTitle(BarButtonItem::SystemItem item) {
    switch (item) {
    case BarButtonItem::SystemItem::Done:
        return QStringLiteral("Done");
    case BarButtonItem::SystemItem::Cancel:
        return QStringLiteral("Cancel");
    case BarButtonItem::SystemItem::Edit:
        return QStringLiteral("Edit");
    case BarButtonItem::SystemItem::Add:
        return QStringLiteral("+");
    case BarButtonItem::SystemItem::Close:
        return QStringLiteral("Close");
    default:
        return {};
    }
}

// Stretched backgrounds as drawn on the device, shared by the bars that draw one picture at
// one size: every navigation controller's bar shows the same picture across the screen, so a
// bar coming on screen finds it drawn by one before it. The few most recently drawn are kept.
// Main thread.
class DrawnBackgrounds {
public:
    // Everything that changes the resulting pixels has to be part of the key, or a bar would be
    // given a picture drawn for other conditions. The pixel data's cache key is compared first,
    // then the Image as a whole, since two Images can share pixels.
    struct Key {
        Image image;
        QSize pixels;
        QPointF phase;
        QSizeF scale; // device pixels a point, across and down
        QPainter::RenderHints hints;
        bool operator==(const Key& other) const {
            return image.qimage().cacheKey() == other.image.qimage().cacheKey() &&
                   image == other.image && pixels == other.pixels && phase == other.phase &&
                   scale == other.scale && hints == other.hints;
        }
    };

    // Returns a null image on a miss. A hit moves to the front, which keeps the list ordered from
    // most to least recently used.
    QImage find(const Key& key) {
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [&key](const Entry& entry) { return entry.key == key; });
        if (it == entries_.end()) {
            return {};
        }
        // Splicing relinks the list node without copying it, so the iterator stays valid for the
        // return below.
        entries_.splice(entries_.begin(), entries_, it);
        return it->drawn;
    }

    // Does not look for an equal key already present, so call it only after find() has missed.
    // With four entries held, a fifth pushes out the one at the back, the least recently used.
    void keep(const Key& key, const QImage& drawn) {
        entries_.push_front(Entry{key, drawn});
        if (entries_.size() > kKept) {
            entries_.pop_back();
        }
    }

private:
    static constexpr size_t kKept = 4;
    struct Entry {
        Key key;
        QImage drawn;
    };
    std::list<Entry> entries_;
};

// Created on first use and kept until the process ends, so pictures outlive the bars that drew
// them.
DrawnBackgrounds& drawnBackgrounds() {
    static DrawnBackgrounds backgrounds;
    return backgrounds;
}

} // namespace

NavigationBar::NavigationBar(const QRectF& frame)
    : View(frame)
    , titleFont_(boldSystemFont(kTitleFontSize)) {
    setAutoresizingMask(FlexibleWidth);
}

NavigationBar::~NavigationBar() = default;

// Items are held by weak pointers, so one deleted elsewhere turns null and is skipped here. The
// methods that work on the stack go through this list and so never meet a dead item.
std::vector<NavigationItem*> NavigationBar::items() const {
    std::vector<NavigationItem*> list;
    for (const auto& item : items_) {
        if (item) {
            list.push_back(item);
        }
    }
    return list;
}

void NavigationBar::setItems(const std::vector<NavigationItem*>& items) {
    // Items leaving the stack must stop triggering rebuild(); those that stay are connected again
    // below.
    for (const auto& old : items_) {
        if (old) {
            disconnect(old, nullptr, this, nullptr);
        }
    }
    items_.assign(items.begin(), items.end());
    for (NavigationItem* item : items) {
        // The unique connection makes an item listed twice rebuild the bar once per change, not
        // twice.
        connect(item, &NavigationItem::changed, this, &NavigationBar::rebuild,
                Qt::UniqueConnection);
    }
    rebuild();
}

void NavigationBar::pushNavigationItem(NavigationItem* item) {
    auto list = items();
    list.push_back(item);
    setItems(list);
}

// With an empty stack this still passes through setItems(), which rebuilds an empty bar.
void NavigationBar::popNavigationItem() {
    auto list = items();
    if (!list.empty()) {
        list.pop_back();
    }
    setItems(list);
}

NavigationItem* NavigationBar::topItem() const {
    const auto list = items();
    return list.empty() ? nullptr : list.back();
}

Image NavigationBar::backIndicatorImage() {
    const qreal scale = Screen::mainScreen().scale();
    // The gap is part of the picture as transparent columns on the right, which keeps the title
    // off the chevron. At scale 2 the 18.5 by 21 points become 37 by 42 pixels.
    const QSizeF size(kBackIndicatorSize.width() + kBackIndicatorGap, kBackIndicatorSize.height());
    QImage pixels((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    QPen pen(Qt::black, kBackIndicatorStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // Half the stroke lies outside the line's path, so the points move in by 1.5 to keep the round
    // caps inside the picture. The chevron runs from (11, 1.5) through (2, 10.5) to (11, 19.5).
    const qreal inset = kBackIndicatorStroke / 2;
    const QSizeF chevron = kBackIndicatorSize;
    const QPointF points[] = {{chevron.width() - inset, inset},
                              {inset + 0.5, chevron.height() / 2},
                              {chevron.width() - inset, chevron.height() - inset}};
    painter.drawPolyline(points, 3);
    // Painting must end before the image is moved away, as the painter still refers to it.
    painter.end();
    return Image(std::move(pixels), scale).withRenderingMode(Image::RenderingMode::AlwaysTemplate);
}

NavigationItem* NavigationBar::backItem() const {
    const auto list = items();
    return list.size() < 2 ? nullptr : list[list.size() - 2];
}

void NavigationBar::setBarTintColor(const QColor& color) {
    barTintColor_ = color;
    setNeedsDisplay();
}

void NavigationBar::setBackgroundImage(const Image& image) {
    backgroundImage_ = image;
    setNeedsDisplay();
}

void NavigationBar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    setNeedsDisplay();
}

// The title label takes its colour and font when it is created, so a change needs a rebuild, not
// just a redraw.
void NavigationBar::setTitleColor(const QColor& color) {
    titleColor_ = color;
    rebuild();
}

void NavigationBar::setTitleFont(const QFont& font) {
    titleFont_ = font;
    rebuild();
}

void NavigationBar::setHidesShadow(bool hides) {
    hidesShadow_ = hides;
    setNeedsDisplay();
}

// Shifts the content within the present frame. preferredHeight() changes by the same amount, but
// only the bar itself is marked for layout here, not its superview as in rebuild().
void NavigationBar::setContentTopInset(qreal inset) {
    topInset_ = inset;
    setNeedsLayout();
}

// An inset of 20 with a prompt gives 20 + 44 + 30 = 94; without the prompt, 64.
qreal NavigationBar::preferredHeight() const {
    NavigationItem* top = topItem();
    const bool prompt = top && !top->prompt().isEmpty();
    return topInset_ + kHeight + (prompt ? kPromptHeight : 0);
}

std::vector<View*> NavigationBar::leftItemViews() const {
    std::vector<View*> views;
    for (const auto& [item, view] : left_) {
        if (view) {
            views.push_back(view);
        }
    }
    return views;
}

std::vector<View*> NavigationBar::rightItemViews() const {
    std::vector<View*> views;
    for (const auto& [item, view] : right_) {
        if (view) {
            views.push_back(view);
        }
    }
    return views;
}

// Detaches each item from its view as well as removing the view, so an item that is no longer on
// top does not keep pointing at a view of this bar.
void NavigationBar::clearItemViews() {
    auto drop = [](View* view) {
        if (view) {
            view->removeFromSuperview();
        }
    };
    for (auto& [item, view] : left_) {
        if (item) {
            item->setView(nullptr);
        }
        drop(view);
    }
    for (auto& [item, view] : right_) {
        if (item) {
            item->setView(nullptr);
        }
        drop(view);
    }
    left_.clear();
    right_.clear();
    drop(titleLabel_);
    drop(promptLabel_);
    drop(backButton_);
    drop(titleView_);
}

// Gives nullptr for a space, which takes up room but has no view. A custom view is returned as it
// is: the item's title, image, tint, enabled state and width are not applied to it.
View* NavigationBar::makeItemView(BarButtonItem* item) {
    if (item->isSpace()) {
        return nullptr;
    }
    if (View* custom = item->customView()) {
        return custom;
    }
    auto* button = new Button(Button::Type::System);
    const QString title =
        item->title().isEmpty() ? systemItemTitle(item->systemItem()) : item->title();
    if (!item->image().isNull()) {
        button->setImage(item->image());
    } else {
        button->setTitle(title);
        button->titleLabel()->setFont(item->style() == BarButtonItem::Style::Done
                                          ? boldSystemFont(kButtonFontSize)
                                          : systemFont(kButtonFontSize));
    }
    if (item->tintColor().isValid()) {
        button->setTintColor(item->tintColor());
    }
    button->setEnabled(item->isEnabled());
    // The tap handler holds the item weakly, since items are not owned by the bar and may be
    // deleted while the button still exists.
    QPointer<BarButtonItem> guard(item);
    button->addAction(
        [guard](Control*, Event*) {
            if (guard) {
                guard->trigger();
            }
        },
        Control::TouchUpInside);
    button->sizeToFit();
    // A positive width replaces the fitted one. layoutSubviews() reads the size from the bounds,
    // so it has to be settled here.
    if (item->width() > 0) {
        button->setBounds(QRectF(0, 0, item->width(), button->bounds().height()));
    }
    return button;
}

// Clearing comes first because left_ and right_ still name the previous top item's buttons, whose
// view links must be reset before the lists are filled again.
void NavigationBar::rebuild() {
    clearItemViews();
    // A prompt changes the bar's height, which its container lays out.
    if (View* container = superview()) {
        container->setNeedsLayout();
    }
    NavigationItem* top = topItem();
    if (!top) {
        setNeedsLayout();
        return;
    }
    NavigationItem* below = backItem();
    // Left items take the back button's place unless the top item says they supplement it.
    const bool showBack =
        below && !top->hidesBackButton() &&
        (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton());
    if (showBack) {
        // A back item on the item below wins over that item's title even when its own title is
        // empty. Below an item titled "Inbox", an untitled back item therefore gives the default
        // title.
        QString title =
            below->backBarButtonItem() ? below->backBarButtonItem()->title() : below->title();
        if (title.isEmpty()) {
            title = QString::fromUtf8(kDefaultBackTitle);
        }
        auto* back = new Button(Button::Type::System);
        back->setImage(backIndicatorImage());
        back->setTitle(title);
        back->titleLabel()->setFont(systemFont(kButtonFontSize));
        back->addAction(
            [this](Control*, Event*) {
                // The action is looked up at the time of the tap, so setBackAction() may be called
                // after the button was made.
                if (backAction_) {
                    backAction_();
                }
            },
            Control::TouchUpInside);
        back->sizeToFit();
        addSubview(back);
        backButton_ = back;
    }
    for (BarButtonItem* item : top->leftBarButtonItems()) {
        View* view = makeItemView(item);
        if (view) {
            addSubview(view);
            item->setView(view);
        }
        // Spaces are recorded too, with a null view, so that layoutSubviews() can leave their
        // width free.
        left_.emplace_back(item, view);
    }
    for (BarButtonItem* item : top->rightBarButtonItems()) {
        View* view = makeItemView(item);
        if (view) {
            addSubview(view);
            item->setView(view);
        }
        right_.emplace_back(item, view);
    }
    // A title view replaces the label altogether; the item's title and the bar's title font and
    // colour are then unused.
    if (View* titleView = top->titleView()) {
        addSubview(titleView);
        titleView_ = titleView;
    } else {
        auto* label = new Label();
        label->setText(top->title());
        label->setFont(titleFont_);
        label->setTextColor(titleColor_);
        label->setTextAlignment(TextAlignment::Center);
        addSubview(label);
        titleLabel_ = label;
    }
    if (!top->prompt().isEmpty()) {
        auto* prompt = new Label();
        prompt->setText(top->prompt());
        prompt->setFont(systemFont(kPromptFontSize));
        prompt->setTextAlignment(TextAlignment::Center);
        addSubview(prompt);
        promptLabel_ = prompt;
    }
    setNeedsLayout();
}

// The order matters: the prompt moves the row down, the buttons on both sides then fix the edges,
// and only after that is the title's room known.
void NavigationBar::layoutSubviews() {
    const QRectF b = bounds();
    qreal top = b.top() + topInset_;
    if (promptLabel_) {
        promptLabel_->setFrame(QRectF(b.left(), top, b.width(), kPromptHeight));
        top += kPromptHeight;
    }
    const QRectF row(b.left(), top, b.width(), kHeight);
    // Keeps the view's width, centres it vertically in the row and returns the width so the caller
    // can advance its edge.
    auto place = [&row](View* view, qreal x, bool fromRight) {
        const QSizeF size = view->bounds().size();
        const qreal left = fromRight ? x - size.width() : x;
        view->setFrame(QRectF(left, row.center().y() - size.height() / 2, size.width(),
                              std::min(size.height(), row.height())));
        return size.width();
    };
    qreal leftEdge = row.left() + kMargin;
    if (backButton_) {
        leftEdge += place(backButton_, leftEdge, false) + kItemSpacing;
    }
    for (const auto& [item, view] : left_) {
        if (view) {
            leftEdge += place(view, leftEdge, false) + kItemSpacing;
        } else if (item) {
            // A space adds just its own width, without the spacing that follows a view.
            leftEdge += item->width();
        }
    }
    qreal rightEdge = row.right() - kMargin;
    // Runs from the right edge inward, so the first right item ends up outermost.
    for (const auto& [item, view] : right_) {
        if (view) {
            rightEdge -= place(view, rightEdge, true) + kItemSpacing;
        } else if (item) {
            rightEdge -= item->width();
        }
    }
    // Centred on the bar when the buttons leave room, else between them.
    const qreal free = std::max<qreal>(0, rightEdge - leftEdge - 2 * kTitleGap);
    // Clamps a centred position between the edges. On a 320 wide bar with a left edge of 76 and a
    // right edge of 312, 220 points are free: a title of 100 stays centred at x = 110, while one
    // of 200 would start at 60 and is moved to 84. The inner max keeps the upper limit from
    // falling below the lower one, which std::clamp requires.
    auto centre = [&](View* view, qreal wanted, qreal height) {
        const qreal width = std::min(wanted, free);
        qreal x = row.center().x() - width / 2;
        x = std::clamp(x, leftEdge + kTitleGap,
                       std::max(leftEdge + kTitleGap, rightEdge - kTitleGap - width));
        view->setFrame(QRectF(x, row.center().y() - height / 2, width, height));
    };
    if (titleView_) {
        const QSizeF size = titleView_->bounds().size();
        centre(titleView_, size.width(), std::min(size.height(), row.height()));
    } else if (titleLabel_) {
        const QSizeF size = titleLabel_->sizeThatFits(QSizeF(free, row.height()));
        centre(titleLabel_, size.width(), size.height());
    }
}

void NavigationBar::drawBackgroundImage(QPainter& painter, const QRectF& rect) {
    const QTransform device = painter.deviceTransform();
    const QRectF placed = device.mapRect(rect);
    const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-3; };
    // A kept picture can only stand in for direct drawing when it covers whole device pixels and
    // the transform does no more than move and scale by positive factors. Rotation, shear,
    // mirroring, fractional edges or an empty area go to direct drawing.
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0 ||
        !whole(placed.left()) || !whole(placed.top()) || !whole(placed.width()) ||
        !whole(placed.height()) || placed.isEmpty()) {
        backgroundImage_.draw(painter, rect);
        return;
    }
    const QPoint origin(int(std::lround(placed.left())), int(std::lround(placed.top())));
    const QSize pixels(int(std::lround(placed.width())), int(std::lround(placed.height())));
    // The fraction of a pixel by which the origin is off: a device offset of 10.25 gives 0.25. It
    // affects how edges are filtered, so pictures with different phases are not interchangeable.
    const QPointF phase(device.dx() - std::floor(device.dx()),
                        device.dy() - std::floor(device.dy()));
    DrawnBackground& drawn = drawnBackground_;
    // setBackgroundImage() does not clear the kept drawing; a new picture is noticed here because
    // its pixel data has another cache key.
    const qint64 source = backgroundImage_.qimage().cacheKey();
    if (drawn.image.isNull() || drawn.source != source || drawn.pixels != pixels ||
        drawn.phase != phase) {
        const DrawnBackgrounds::Key key{backgroundImage_, pixels, phase,
                                        QSizeF(device.m11(), device.m22()), painter.renderHints()};
        // The bar's own drawing did not match, so the shared list is tried before the costly
        // stretch is done.
        QImage image = drawnBackgrounds().find(key);
        if (image.isNull()) {
            image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                // The device's transform moved to the picture's corner, so the pieces meet on
                // the same pixels as when drawn straight onto the device.
                QPainter p(&image);
                p.setRenderHints(painter.renderHints());
                // In Qt's product the left transform applies first, so the shift is counted in
                // device pixels: with an origin of (0, 40), device row 40 lands on row 0 of the
                // picture.
                p.setTransform(device * QTransform::fromTranslate(-origin.x(), -origin.y()));
                backgroundImage_.draw(p, rect);
            }
            // The inner block has already ended its painter, so the finished picture is what gets
            // shared.
            drawnBackgrounds().keep(key, image);
        }
        drawn = {source, pixels, phase, std::move(image)};
    }
    painter.save();
    // The picture's pixels fall one to one on the device's, so smoothing has nothing to add.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The target is mapped back to the painter's own coordinates, since its transform will be
    // applied again while drawing. The inverse exists because both scale factors were checked to
    // be above zero.
    painter.drawImage(device.inverted().mapRect(QRectF(QPointF(origin), QSizeF(pixels))),
                      drawn.image);
    painter.restore();
}

void NavigationBar::draw(QPainter& painter, const QRectF& rect) {
    (void)rect;
    const QRectF b = bounds();
    if (!backgroundImage_.isNull()) {
        drawBackgroundImage(painter, b);
    } else {
        QColor fill = barTintColor_.isValid() ? barTintColor_ : kDefaultBarColor;
        if (translucent_ && !barTintColor_.isValid()) {
            // Only the default colour is made see-through; a tint set on the bar keeps the alpha
            // it came with.
            fill.setAlphaF(0.94);
        }
        painter.fillRect(b, fill);
    }
    if (!hidesShadow_) {
        // One device pixel in points, a third of a point at scale 3. It lies inside the bottom
        // edge and is painted last, over a picture as well as over a colour.
        const qreal pixel = 1 / Screen::mainScreen().scale();
        painter.fillRect(QRectF(b.left(), b.bottom() - pixel, b.width(), pixel), kHairlineColor);
    }
}

} // namespace platform
