/*
 * Builds a section title view from a content view, two labels created on demand and an optional
 * background kept behind them. The kind chosen through applyKind drives fonts, colours, the
 * padding in sizeThatFits and the vertical placement in layoutSubviews. Changes to the kind or the
 * labels only request a layout, and the frames are worked out in the layout pass.
 */
#include "platform/views/TableViewHeaderFooterView.h"

#include "platform/views/Label.h"
#include "platform/views/ReplaceKeptView.h"

#include <QtCore/QPointer>

namespace platform {

namespace {

constexpr qreal kMargin = 15;
const QColor kPlainHeaderBackground(247, 247, 247);
const QColor kGroupedTitleGray(109, 109, 114);

} // namespace

struct TableViewHeaderFooterView::Private {
    // These are guarded pointers that turn null when a view is destroyed elsewhere, which is why
    // the labels and the background are tested before use.
    QPointer<View> contentView;
    QPointer<Label> textLabel;
    QPointer<Label> detailTextLabel;
    QPointer<View> backgroundView;
};

TableViewHeaderFooterView::TableViewHeaderFooterView(const QString& reuseIdentifier)
    : View(QRectF(0, 0, 320, 22))
    , d_(std::make_unique<Private>())
    , reuseIdentifier_(reuseIdentifier) {
    auto* content = new View(bounds());
    addSubview(content);
    d_->contentView = content;
    applyKind(Kind::PlainHeader);
}

TableViewHeaderFooterView::~TableViewHeaderFooterView() = default;

void TableViewHeaderFooterView::prepareForReuse() {}

View* TableViewHeaderFooterView::contentView() const {
    return d_->contentView;
}

Label* TableViewHeaderFooterView::textLabel() {
    if (!d_->textLabel) {
        auto* label = new Label();
        d_->contentView->addSubview(label);
        d_->textLabel = label;
        // Styling is applied again because the label did not exist when the kind was last set;
        // this also requests the layout that gives it a frame.
        applyKind(kind_);
    }
    return d_->textLabel;
}

Label* TableViewHeaderFooterView::detailTextLabel() {
    if (!d_->detailTextLabel) {
        auto* label = new Label();
        label->setFont(systemFont(13));
        label->setTextColor(kGroupedTitleGray);
        label->setNumberOfLines(0);
        d_->contentView->addSubview(label);
        d_->detailTextLabel = label;
        setNeedsLayout();
    }
    return d_->detailTextLabel;
}

View* TableViewHeaderFooterView::backgroundView() const {
    return d_->backgroundView;
}

void TableViewHeaderFooterView::setBackgroundView(View* view) {
    if (!replaceKeptView(d_->backgroundView, view)) {
        return;
    }
    if (view) {
        // Index 0 keeps the background behind the content view, which the constructor added
        // earlier.
        insertSubview(view, 0);
        view->setFrame(bounds());
    }
}

void TableViewHeaderFooterView::applyKind(Kind kind) {
    kind_ = kind;
    const bool plain = kind == Kind::PlainHeader || kind == Kind::PlainFooter;
    // Grouped kinds pass an invalid QColor instead of a bar colour.
    setBackgroundColor(plain ? kPlainHeaderBackground : QColor());
    if (d_->textLabel) {
        d_->textLabel->setFont(plain ? boldSystemFont(15) : systemFont(13));
        d_->textLabel->setTextColor(plain ? QColor(0, 0, 0) : kGroupedTitleGray);
        d_->textLabel->setNumberOfLines(kind == Kind::GroupedFooter ? 0 : 1);
    }
    setNeedsLayout();
}

QSizeF TableViewHeaderFooterView::sizeThatFits(const QSizeF& size) const {
    // A proposed width of zero or less falls back to the present width.
    const qreal width = size.width() > 0 ? size.width() : bounds().width();
    qreal height = 0;
    if (d_->textLabel && !d_->textLabel->text().isEmpty()) {
        height += d_->textLabel->sizeThatFits(QSizeF(width - 2 * kMargin, 0)).height();
    }
    if (d_->detailTextLabel && !d_->detailTextLabel->text().isEmpty()) {
        height += d_->detailTextLabel->sizeThatFits(QSizeF(width - 2 * kMargin, 0)).height();
    }
    // The extra height is vertical padding: a title 16 high gives 20 for a plain kind and 30 for a
    // grouped one. Without any text only the padding remains.
    return {width, height + (kind_ == Kind::PlainHeader || kind_ == Kind::PlainFooter ? 4 : 14)};
}

void TableViewHeaderFooterView::layoutSubviews() {
    View::layoutSubviews();
    const QRectF b = bounds();
    d_->contentView->setFrame(b);
    if (d_->backgroundView) {
        d_->backgroundView->setFrame(b);
    }
    // Clamped because a view narrower than both margins would otherwise give the labels a negative
    // width.
    const qreal width = std::max<qreal>(0, b.width() - 2 * kMargin);
    qreal detailHeight = 0;
    if (d_->detailTextLabel && !d_->detailTextLabel->text().isEmpty()) {
        detailHeight = d_->detailTextLabel->sizeThatFits(QSizeF(width, 0)).height();
    }
    if (d_->textLabel) {
        const qreal textHeight = d_->textLabel->sizeThatFits(QSizeF(width, 0)).height();
        // Title and detail are centred as one block. In a height of 40 with a title of 18 and no
        // detail, y is 11 for plain kinds, 16 for a grouped header and 6 for a grouped footer.
        qreal y = (b.height() - textHeight - detailHeight) / 2;
        // Grouped headers sit on the section below them, footers hang under the section above.
        if (kind_ == Kind::GroupedHeader) {
            y = b.height() - textHeight - detailHeight - 6;
        } else if (kind_ == Kind::GroupedFooter) {
            y = 6;
        }
        d_->textLabel->setFrame(QRectF(kMargin, y, width, textHeight));
        if (d_->detailTextLabel) {
            d_->detailTextLabel->setFrame(QRectF(kMargin, y + textHeight, width, detailHeight));
        }
    }
}

} // namespace platform
