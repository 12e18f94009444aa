#pragma once
// The view behind a whole store section: a light fill with a separator line along its top and
// its bottom. On a tablet the page chooses the lines through flags, so that neighbouring
// sections share one line and list sections get inset lines.

#include "platform/views/CollectionReusableView.h"

#include <QtCore/QPointer>
#include <QtCore/QtGlobal>

class BSSectionBackgroud : public platform::CollectionReusableView {
    Q_OBJECT

public:
    // Tablet flags of bgKind.
    enum BgKind : quint8 {
        // A top line at full width (the section before draws no lines); no bottom line.
        TopLine = 1,
        // A bottom line inset on both sides.
        InsetBottomLine = 2,
        // A bottom line at full width (the section after draws no lines).
        FullBottomLine = 4,
        // A list section: no top line, an inset bottom line.
        ListSection = 8,
    };
    // The inset of the tablet's inset bottom line.
    static constexpr double kLineInset = 24;

    explicit BSSectionBackgroud(const QRectF& frame = QRectF());
    ~BSSectionBackgroud() override;

    bool shouldShowLines() const { return shouldShowLines_; }
    // A fill of grey 252 and the lines, or nothing at all.
    void setShouldShowLines(bool show);
    quint8 bgKind() const { return bgKind_; }
    // Stored; a change lays the lines out again.
    void setBgKind(quint8 kind);

    // Made on the first layout that shows lines.
    platform::View* horizontalLineTop() const { return horizontalLineTop_; }
    platform::View* horizontalLineBottom() const { return horizontalLineBottom_; }

protected:
    void layoutSubviews() override;

private:
    platform::View* makeLine();

    bool shouldShowLines_ = false;
    quint8 bgKind_ = 0;
    QPointer<platform::View> horizontalLineTop_;
    QPointer<platform::View> horizontalLineBottom_;
};
