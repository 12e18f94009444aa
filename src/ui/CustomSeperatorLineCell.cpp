/*
 * Holds a row's look settings and mirrors them into two background views, one for the normal and
 * one for the selected state. The constructor builds both; the setters store a value first and
 * then forward it to the view found by a cast, so a background view of another class is skipped.
 * Card style and position go to both views, head line, separator and insets to the normal one
 * only. Layout, hit testing and the controller check fit the platform's row behaviour to this
 * look.
 */
#include "ui/CustomSeperatorLineCell.h"

#include "ui/CustomSeperatorBgView.h"
#include "ui/ListCellStyle.h"

#include <QtCore/QMetaObject>

namespace {
constexpr char kSlideParentMethod[] = "slideParentVC()";
}

CustomSeperatorLineCell::CustomSeperatorLineCell(CellStyle style, const QString& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier) {
    // The rows draw their own lines: the platform's hairline stays hidden even in a table
    // that keeps its default separator style.
    setSeparatorStyle(SeparatorStyle::None);
    setDrawsOwnSeparator(true);
    auto* selected = new CustomSeperatorBgView(frame());
    // The card look is drawn only with this flag on, while the next call keeps the bottom line out
    // of the plain look.
    selected->setShouldDrawSeperatorLine(true);
    selected->setIgnorePlainLines(true);
    selectedBgColor_ = ListCellStyle::selectedGrey();
    selected->setBackgroundColor(selectedBgColor_);
    setSelectedBackgroundView(selected);
    // The flag is on, but the background view made below never hears of it: a new row draws
    // no bottom line until a screen asks for one.
    shouldDrawSeperatorLine_ = true;
    auto* background = new CustomSeperatorBgView(bounds());
    // Only this view knows the row, so drawOther() is not called for the selected background.
    background->setCell(this);
    setBackgroundView(background);
    // This must follow setBackgroundView(), since the colour is forwarded through bgView().
    setBgColor(ListCellStyle::rowGrey());
}

CustomSeperatorBgView* CustomSeperatorLineCell::bgView() const {
    return qobject_cast<CustomSeperatorBgView*>(backgroundView());
}

CustomSeperatorBgView* CustomSeperatorLineCell::selectedBgView() const {
    return qobject_cast<CustomSeperatorBgView*>(selectedBackgroundView());
}

void CustomSeperatorLineCell::setCellPosition(int position) {
    cellPosition_ = position;
    if (auto* view = bgView()) {
        view->setCellPosition(position);
    }
    // The selected view needs the same position, or its corners would not match the card's.
    if (auto* view = selectedBgView()) {
        view->setCellPosition(position);
    }
}

void CustomSeperatorLineCell::setCsStyle(bool csStyle) {
    csStyle_ = csStyle;
    if (auto* view = bgView()) {
        view->setStyle(csStyle);
    }
    if (auto* view = selectedBgView()) {
        view->setStyle(csStyle);
    }
}

void CustomSeperatorLineCell::setDrawHeadLine(bool draw) {
    drawHeadLine_ = draw;
    if (auto* view = bgView()) {
        view->setDrawHeadLine(draw);
    }
}

void CustomSeperatorLineCell::setShouldDrawSeperatorLine(bool draw) {
    shouldDrawSeperatorLine_ = draw;
    if (auto* view = bgView()) {
        view->setShouldDrawSeperatorLine(draw);
    }
}

void CustomSeperatorLineCell::setSeparatorLineInset(qreal inset) {
    separatorLineInset_ = inset;
    if (auto* view = bgView()) {
        view->setSeparatorLineInset(inset);
        // Even an inset of 0 turns the view's line on, so a caller that wants insets but no line
        // must call setShouldDrawSeperatorLine(false) afterwards.
        view->setShouldDrawSeperatorLine(true);
    }
}

void CustomSeperatorLineCell::setSeparatorLineTailInset(qreal inset) {
    separatorLineTailInset_ = inset;
    if (auto* view = bgView()) {
        view->setSeparatorLineTailInset(inset);
        view->setShouldDrawSeperatorLine(true);
    }
}

void CustomSeperatorLineCell::setBackgroundColor(const QColor& color) {
    if (bgColor_ != color) {
        bgColor_ = color;
    }
    TableViewCell::setBackgroundColor(QColor());
    if (auto* view = bgView()) {
        view->setBackgroundColor(bgColor_);
    }
}

void CustomSeperatorLineCell::setSelectedBgColor(const QColor& color) {
    selectedBgColor_ = color;
    if (auto* view = selectedBgView()) {
        view->setBackgroundColor(color);
    }
}

void CustomSeperatorLineCell::layoutSubviews() {
    platform::View* accessory = accessoryView();
    // The state is read before the base layout, which may show the accessory again.
    const bool hidden = accessory && accessory->isHidden();
    TableViewCell::layoutSubviews();
    // If the base layout has put another accessory in place, the old one's hidden state no longer
    // applies.
    if (hidden && accessory == accessoryView()) {
        accessory->setHidden(true);
    }
}

void CustomSeperatorLineCell::drawOther(const QRectF&, QPainter&) {}

platform::View* CustomSeperatorLineCell::hitTest(const QPointF& point, platform::Event* event) {
    platform::View* hit = TableViewCell::hitTest(point, event);
    // Only hits on the content or background view itself are filtered; a control inside the margin
    // still gets its touch.
    if (csStyle_ && ListCellStyle::isPad() && hit &&
        (hit == contentView() || hit == backgroundView())) {
        const QRectF b = bounds();
        const qreal margin = CustomSeperatorBgView::kCardInset;
        // For a row 768 points wide the card spans x from 32 to 736, so a touch at x = 20 returns
        // nullptr.
        const QRectF card(b.x() + margin, b.y(), b.width() - 2 * margin, b.height());
        if (!card.contains(point)) {
            return nullptr;
        }
    }
    return hit;
}

void CustomSeperatorLineCell::adjustCSStyleWithVC(QObject* controller) {
    bool card = false;
    // The lookup takes the normalized signature and finds only methods known to the meta-object
    // system. Testing first keeps controllers without the method at the plain look.
    if (ListCellStyle::isPad() && controller &&
        controller->metaObject()->indexOfMethod(kSlideParentMethod) >= 0) {
        QObject* panelParent = nullptr;
        // A direct call runs the method at once, so panelParent is filled in before it is read
        // below.
        QMetaObject::invokeMethod(controller, "slideParentVC", Qt::DirectConnection,
                                  Q_RETURN_ARG(QObject*, panelParent));
        // No parent means the controller is not in a panel, so the card look goes on; with a
        // parent the row stays plain.
        card = panelParent == nullptr;
    }
    setCsStyle(card);
}
