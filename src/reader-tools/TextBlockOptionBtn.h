#pragma once
// A text block button of the layout options: a picture of the block's width above its name,
// in the accent colour while it is the type in force and in the text colour otherwise. It
// colours itself when made and when its selection changes, not with the theme.

#include "reader-tools/ReadOptionBtn.h"

class TextBlockOptionBtn : public ReadOptionBtn {
    Q_OBJECT

public:
    // 48 x 62 on a phone, 48 x 84 on a tablet.
    static QSizeF fittingSize();

    // At (0, 0) in fittingSize(); selected when `tbType` is the stored text block type.
    TextBlockOptionBtn(const QString& title, const platform::Image& image, qint64 tbType);

    qint64 tbType() const { return tbType_; }

    // Only a change of state recolours the button.
    void setSelected(bool selected) override;
    // The colour given is not used: the accent colour when selected, else the text colour.
    void setTintColor(const QColor& color) override;

protected:
    // The picture centred 24 (phone) / 32 (tablet) below the top, the name under it.
    void layoutSubviews() override;

private:
    qint64 tbType_;
};
