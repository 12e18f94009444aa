#pragma once
// A button of an action sheet section: full width, reader-theme colours, and a hairline along
// its top when it is the first of its section.

#include "platform/views/Button.h"

#include <QtCore/QPointer>

class ZMButton : public platform::Button {
    Q_OBJECT

public:
    explicit ZMButton(const QRectF& frame = QRectF());

    // Applies the reader theme's colours: hairline, backgrounds and title.
    void setupThemeColor();
    unsigned row() const { return row_; }
    // Only the first row shows the hairline.
    void setRow(unsigned row);
    bool showTopLine() const { return showTopLine_; }
    void setShowTopLine(bool show) { showTopLine_ = show; }
    // The hairline, made on first theming; nullptr before.
    platform::View* topLine() const { return topLine_; }

private:
    QPointer<platform::View> topLine_;
    bool showTopLine_ = false;
    unsigned row_ = 0;
};
