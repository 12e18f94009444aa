/*
 * Places two text buttons side by side and passes each tap to the delegate, or drops it while none
 * is set. The view keeps no state of its own beyond the buttons and that pointer.
 */
#include "src/community/experience/ReadChartBtnView.h"

#include "platform/views/Label.h"

ReadChartBtnView::ReadChartBtnView(const QRectF& frame)
    : View(frame) {
    setBackgroundColor(Qt::transparent);
    const qreal w = frame.width();
    const auto makeButton = [this](const QRectF& rect, const char* title) {
        auto* button = new platform::Button(platform::Button::Type::Custom, rect);
        button->setTitle(QString::fromUtf8(title));
        button->titleLabel()->setFont(platform::systemFont(kFontSize));
        button->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
        addSubview(button);
        return button;
    };
    // Each button keeps 16 clear on both sides of its half: at a width of 320 the first spans 16
    // to 144 and the second 176 to 304.
    myBooksBtn_ = makeButton(QRectF(16, 0, w / 2 - 32, 10), kBooksTitle);
    myNotesBtn_ = makeButton(QRectF(w / 2 + 16, 0, w / 2 - 32, 10), kNotesTitle);
    myBooksBtn_->addTarget(this, &ReadChartBtnView::onTapBooks, platform::Control::TouchUpInside);
    myNotesBtn_->addTarget(this, &ReadChartBtnView::onTapNotes, platform::Control::TouchUpInside);
}

void ReadChartBtnView::setTitleColor(const QColor& color) {
    myBooksBtn_->setTitleColor(color);
    myNotesBtn_->setTitleColor(color);
}

void ReadChartBtnView::onTapBooks() {
    if (delegate_) {
        delegate_->gotoReadBookList();
    }
}

void ReadChartBtnView::onTapNotes() {
    if (delegate_) {
        delegate_->gotoNotesList();
    }
}
