/*
 * Hooks two view events: a touch ends editing before the base class handles it, and constraints
 * are applied after the base class's layout.
 */
#include "src/account/AccountFormView.h"

#include "platform/components/LayoutConstraint.h"

AccountFormView::AccountFormView(const QRectF& frame)
    : platform::View(frame) {}

void AccountFormView::touchesBegan(const platform::TouchSet& touches, platform::Event* event) {
    endEditing(true);
    platform::View::touchesBegan(touches, event);
}

void AccountFormView::layoutSubviews() {
    platform::View::layoutSubviews();
    platform::LayoutConstraint::layoutSubviews(*this);
}
