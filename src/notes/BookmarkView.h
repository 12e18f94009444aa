#pragma once
// The strip the EPUB reading screen keeps behind the page and uncovers at its top while the
// reader pulls the page down to add or remove a bookmark: a right-aligned prompt, written by
// the reading screen during the pull, in the reader's text colour.

#include "platform/views/View.h"

#include <QtCore/QPointer>

namespace platform {
class Label;
}

class BookmarkView : public platform::View {
    Q_OBJECT

public:
    static constexpr qreal kPhonePromptInset = 52;
    static constexpr qreal kPadPromptInset = 68;
    static constexpr qreal kPromptFontSize = 14;

    explicit BookmarkView(const QRectF& frame = QRectF());
    ~BookmarkView() override;

    platform::Label* promptLbl() const { return promptLbl_; }
    // The strip's background; the prompt takes the reader's text colour with it.
    void setBackgroundColor(const QColor& color);

private:
    QPointer<platform::Label> promptLbl_;
};
