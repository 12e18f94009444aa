#pragma once
// A table section header with a small grey title in a band of 28 (46 on a tablet) points at
// the top of the header, or at its bottom.

#include "platform/views/TableViewHeaderFooterView.h"

class RXSectionHeader : public platform::TableViewHeaderFooterView {
    Q_OBJECT

public:
    explicit RXSectionHeader(const QString& reuseIdentifier = QString());

    bool bottomAlign() const { return bottomAlign_; }
    void setBottomAlign(bool bottom) { bottomAlign_ = bottom; }

    // The band's height: the title font and 16 (32 on a tablet) points.
    static qreal bandHeight();

protected:
    // Replaces the platform's header layout.
    void layoutSubviews() override;

private:
    bool bottomAlign_ = false;
};
