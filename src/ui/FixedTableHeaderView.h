#pragma once
// A table header whose content stays at the top of the visible area while the table is pulled
// down past its top; the owning screen passes the table's content offset on every scroll.

#include "platform/views/View.h"

#include <QtCore/QPointer>

class FixedTableHeaderView : public platform::View {
    Q_OBJECT

public:
    explicit FixedTableHeaderView(const QRectF& frame = QRectF());

    // Where callers put the header's content.
    platform::View* contentView() const { return contentView_; }
    QPointF offset() const { return offset_; }
    // A y of 0 or less moves the content to that y; a positive y leaves it where it is.
    void setOffset(const QPointF& offset);

private:
    QPointer<platform::View> contentView_;
    QPointF offset_;
};
