#pragma once
// A row drawn as a section title: a small grey title low in the row and, once asked for, a
// text button after the title or at the right end.

#include "platform/views/Button.h"
#include "ui/CustomSeperatorLineCell.h"

#include <QtCore/QPointer>

class FakeSectionTitleView : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    explicit FakeSectionTitleView(CellStyle style = CellStyle::Default,
                                  const QString& reuseIdentifier = QString());

    // Made on first use, in the theme colour.
    platform::Button* additionalBtn();
    bool btnRightAlignment() const { return btnRightAlignment_; }
    void setBtnRightAlignment(bool right) { btnRightAlignment_ = right; }

    // The button stays, without its actions and title.
    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::Button> additionalBtn_;
    bool btnRightAlignment_ = false;
};
