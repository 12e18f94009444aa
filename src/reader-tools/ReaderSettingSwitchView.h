#pragma once
// A row of the reader's settings with a title at the left and a switch at the right, on the
// reader's background under a hairline; the colours follow the reader theme. The owner sets
// the switch and connects it.

#include "platform/views/Label.h"
#include "platform/views/Switch.h"
#include "ui/ReaderBaseView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class ReaderSettingSwitchView : public ReaderBaseView {
    Q_OBJECT

public:
    // The title's system font size: 16 on a phone, 18 on a tablet.
    static qreal titleFontSize();
    // From each side to the title and to the switch: 16 on a phone, 24 on a tablet.
    static qreal sideMargin();

    // The caller gives the height (44 on a phone, 48 on a tablet in the reader's sheets).
    explicit ReaderSettingSwitchView(const QRectF& frame = QRectF());

    QString name() const { return name_; }
    // The title shown.
    void setName(const QString& name);
    platform::Label* lb() const { return lb_; }
    platform::Switch* sBtn() const { return sBtn_; }

protected:
    void layoutSubviews() override;

private:
    // The title from the side margin; the switch centred down the row, the margin from the
    // right edge.
    void placeParts();

    QString name_;
    QPointer<platform::Label> lb_;
    QPointer<platform::Switch> sBtn_;
};
