/*
 * Builds a centred title with an arrow and one button over both, and runs the popover that holds
 * the category list. The categories come from an asynchronous request and go both into categories_
 * and into the list controller, whose row numbers serve as indexes into categories_, so the two
 * must hold the same items in the same order. Picking a row dismisses the popover first, then
 * changes the title and calls the select block. Callbacks hold the view through a QPointer,
 * because a reply or a finished dismissal can come after it is gone.
 */
#include "src/store/detail/BookAskWebVCTitleView.h"

#include "src/net/ZODOdevAPIClient.h"
#include "src/store/detail/BookAskCategoryListVC.h"
#include "src/ui/ListCellStyle.h"

#include "platform/components/PopoverPresenter.h"
#include "platform/net/HttpClient.h"
#include "platform/views/Image.h"

BookAskWebVCTitleView::BookAskWebVCTitleView(const QRectF& frame)
    : platform::View(frame) {
    auto* label = new platform::Label(QRectF());
    label->setFont(platform::boldSystemFont(16));
    label->setTextColor(ListCellStyle::darkGrey());
    addSubview(label);
    titleLabel_ = label;

    auto* control = new platform::Control(QRectF());
    control->addTarget(this, &BookAskWebVCTitleView::ontapButton, platform::Control::TouchUpInside);
    addSubview(control);
    actionButton_ = control;

    auto* indicator =
        new platform::ImageView(platform::Image::named(QString::fromLatin1(kArrowDownImage)));
    addSubview(indicator);
    indicator_ = indicator;

    // Touches the indicator and the button, so it has to come after both are created.
    setPopoverEnabled(true);
    loadCategories();
}

// The popover is presented in the window and not inside this view, so it has to be taken down here
// explicitly.
BookAskWebVCTitleView::~BookAskWebVCTitleView() {
    if (categoryDataTask_ != 0) {
        platform::HttpClient::shared().cancel(categoryDataTask_);
    }
    if (popover_) {
        popover_->dismissPopoverAnimated(false);
    }
}

void BookAskWebVCTitleView::setPopoverEnabled(bool enabled) {
    popoverEnabled_ = enabled;
    indicator_->setHidden(!enabled);
    actionButton_->setEnabled(enabled);
}

void BookAskWebVCTitleView::setInitialTitle(const QString& title) {
    initialTitle_ = title;
    setTitle(title);
}

void BookAskWebVCTitleView::setTitle(const QString& title) {
    title_ = title;
    titleLabel_->setText(title);
    // The layout centres the label by its current frame and places the arrow by its width, so the
    // label must be resized before the layout runs.
    titleLabel_->sizeToFit();
    setNeedsLayout();
    layoutIfNeeded();
}

void BookAskWebVCTitleView::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF area = bounds();
    QRectF label = titleLabel_->frame();
    label.moveCenter(area.center());
    titleLabel_->setFrame(label);
    QRectF arrow(QPointF(), indicator_->sizeThatFits(QSizeF()));
    // The arrow's centre lies one arrow width past the label's right edge, which leaves a gap of
    // half an arrow. In a view 120 wide with a label of 60 and an arrow of 10, the label ends at
    // 90, the arrow's centre is at 100 and its left edge at 95.
    arrow.moveCenter(
        QPointF(area.width() / 2 + label.width() / 2 + arrow.width(), area.center().y()));
    indicator_->setFrame(arrow);
    // The touch area covers label and arrow plus 12 points at the sides and 4 above and below.
    actionButton_->setFrame(label.united(arrow).adjusted(-12, -4, 12, 4));
}

const BookAskWebVCTitleView::Items& BookAskWebVCTitleView::categories() {
    // The reply comes later, so the reference returned may still show an empty list at first.
    if (categories_.isEmpty()) {
        loadCategories();
    }
    return categories_;
}

void BookAskWebVCTitleView::loadCategories() {
    // A non-zero task id marks a running request; together with the check for held categories it
    // keeps repeated openings from asking twice.
    if (!categories_.isEmpty() || categoryDataTask_ != 0) {
        return;
    }
    const QPointer<BookAskWebVCTitleView> self(this);
    categoryDataTask_ = ZODOdevAPIClient::defaultClient().POST(
        QString::fromLatin1(kCategoryFunction), QVariantMap(),
        [self](const QVariant& reply) {
            if (!self) {
                return;
            }
            // Cleared even when the reply holds no usable entry, so the next opening can ask
            // again.
            self->categoryDataTask_ = 0;
            Items items;
            const QVariantList raw =
                reply.toMap().value(QString::fromLatin1(kCategoriesKey)).toList();
            for (const QVariant& entry : raw) {
                if (entry.metaType().id() == QMetaType::QVariantMap) {
                    items.append(BookAskCategoryItem::fromDictionary(entry.toMap()));
                }
            }
            if (!items.isEmpty()) {
                // Set before listVC() is called, since a list created there fills itself from
                // categories_.
                self->categories_ = items;
                self->listVC()->setCategories(items);
            }
        },
        [self](const NetError&, const QVariant&) {
            // The next opening of the drop-down asks again.
            if (self) {
                self->categoryDataTask_ = 0;
            }
        });
}

BookAskCategoryListVC* BookAskWebVCTitleView::listVC() {
    // Created on first use with this view as its parent; the categories may have arrived before or
    // may still be on their way, and both cases end with a filled list.
    if (!listVC_) {
        auto* list = new BookAskCategoryListVC(this);
        const QPointer<BookAskWebVCTitleView> self(this);
        list->setDidSelectIndexPathBlock([self](const platform::IndexPath& indexPath) {
            // The row is checked against the current categories_, and without a select block a
            // tapped row does nothing, not even close the popover.
            if (self && self->didSelectCategory_ && indexPath.row() >= 0 &&
                indexPath.row() < self->categories_.size()) {
                self->pick(self->categories_[indexPath.row()]);
            }
        });
        listVC_ = list;
        if (!categories_.isEmpty()) {
            list->setCategories(categories_);
        }
    }
    return listVC_;
}

platform::PopoverPresenter* BookAskWebVCTitleView::popover() const {
    return popover_.get();
}

void BookAskWebVCTitleView::ontapButton() {
    BookAskCategoryListVC* list = listVC();
    // The list counts as open while its view sits in some superview; isViewLoaded() is asked first
    // so that view() is not called on a list never shown.
    if (list->isViewLoaded() && list->view()->superview()) {
        hidePopover(true);
    } else {
        showPopover();
    }
}

void BookAskWebVCTitleView::showPopover() {
    platform::View* appWindow = window();
    if (!appWindow) {
        return;
    }
    // Starts a new request if the categories are still missing; the popover opens without waiting
    // for it.
    categories();
    BookAskCategoryListVC* list = listVC();
    list->view()->setFrame(QRectF(0, 0, kListWidth, kListHeight));
    if (!popover_) {
        popover_ = std::make_unique<platform::PopoverPresenter>(list);
        platform::PopoverAppearance look = popover_->appearance();
        look.arrowBase = kArrowWidth;
        look.arrowHeight = kArrowHeight;
        look.outerCornerRadius = kCornerRadius;
        look.contentInsets = platform::EdgeInsets(kContentInset, 0, kContentInset, 0);
        popover_->setAppearance(look);
        popover_->setPopoverContentSize(QSizeF(kListWidth, kListHeight));
        // A touch on the dimming overlay only hides the popover through this view.
        const QPointer<BookAskWebVCTitleView> self(this);
        popover_->setOverlayTouchHandler([self] {
            if (self) {
                self->hidePopover(true);
            }
        });
    }
    const QRectF label = titleLabel_->frame();
    // A rectangle of zero size at the middle of the label's bottom edge, in window coordinates,
    // because the popover is presented in the window.
    const QRectF anchor =
        convertRectToView(QRectF(label.center().x(), label.bottom(), 0, 0), appWindow);
    popover_->presentPopoverFromRect(anchor, appWindow,
                                     platform::PopoverPresenter::ArrowDirection::ArrowUp, true);
    indicator_->setImage(platform::Image::named(QString::fromLatin1(kArrowUpImage)));
}

void BookAskWebVCTitleView::hidePopover(bool animated) {
    indicator_->setImage(platform::Image::named(QString::fromLatin1(kArrowDownImage)));
    if (popover_) {
        // Set on every call, because pick() leaves the duration at 0.
        popover_->setFadeOutDuration(animated ? 1 : 0);
        popover_->dismissPopoverAnimated(animated);
    }
}

void BookAskWebVCTitleView::pick(const std::shared_ptr<BookAskCategoryItem>& item) {
    const QPointer<BookAskWebVCTitleView> self(this);
    auto finish = [self, item] {
        if (!self || !item) {
            return;
        }
        // An id of 0 or less brings back the initial title; an id of 3, for example, shows that
        // category's own name.
        self->setTitle(item->catagoryid() <= 0 ? self->initialTitle_ : item->catagoryname());
        if (self->didSelectCategory_) {
            self->didSelectCategory_(item);
        }
    };
    indicator_->setImage(platform::Image::named(QString::fromLatin1(kArrowDownImage)));
    if (popover_) {
        popover_->setFadeOutDuration(0);
        // The title and the select block wait for the dismissal to end; without a popover they run
        // at once.
        popover_->dismissPopoverAnimated(false, finish);
    } else {
        finish();
    }
}

void BookAskWebVCTitleView::willMoveToSuperview(platform::View* newSuperview) {
    platform::View::willMoveToSuperview(newSuperview);
    // A null superview means this view is being removed, while the popover would stay behind in
    // the window.
    if (!newSuperview && popover_ && popover_->isPopoverVisible()) {
        popover_->dismissPopoverAnimated(false);
    }
}
