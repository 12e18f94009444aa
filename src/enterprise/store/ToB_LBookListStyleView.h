#pragma once
// One book of an enterprise book list: the cover at the left, and right of it the title at the
// cover's top, the author at its bottom and the summary in between.

#include "src/ui/BookCoverButton.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class ToB_LBookListStyleView : public platform::View {
    Q_OBJECT

public:
    explicit ToB_LBookListStyleView(const QRectF& frame = QRectF());
    ~ToB_LBookListStyleView() override;

    BookCoverButton* coverView() const { return coverView_; }
    platform::Label* titleLabel() const { return titleLabel_; }
    platform::Label* authorLabel() const { return authorLabel_; }
    platform::RichTextLabel* summaryLabel() const { return summaryLabel_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<BookCoverButton> coverView_;
    QPointer<platform::Label> titleLabel_;
    QPointer<platform::Label> authorLabel_;
    QPointer<platform::RichTextLabel> summaryLabel_;
};
