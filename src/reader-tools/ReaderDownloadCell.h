#pragma once
// The reader's font row: the UI kit's download row in the reader's colours (read once when the
// row is made), selected exactly while it is the chosen (locked) row, its title in the font it
// names, or a preview picture of that font while the font cannot be drawn yet.

#include "ui/RXSimpleDownloadCell.h"

#include <QtCore/QPointer>

class ReaderFont;

namespace platform {
class ImageView;
}

class ReaderDownloadCell : public RXSimpleDownloadCell {
    Q_OBJECT

public:
    explicit ReaderDownloadCell(CellStyle style = CellStyle::Default,
                                const QString& reuseIdentifier = QString());

    // A reader download button (RDownloadBtn).
    std::unique_ptr<DownloadBtn> DownloadBtnClass(platform::Button::Type type,
                                                  const QRectF& frame) const override;
    // The check mark in the accent colour.
    platform::Image checkMarkImage() const override;

    bool isLocked() const { return locked_; }
    // The chosen row: selected and titled in the accent colour; otherwise in the text colour.
    void setLocked(bool locked);
    // Titles the row with the font's display name, drawn in that font when it is available;
    // else in the system font covered by the preview picture named like the display name,
    // when there is one.
    void updateTextLabelWithFontInfo(const ReaderFont& font);

    // The row is selected exactly when it is locked, whatever is asked.
    void setSelected(bool selected, bool animated) override;
    void prepareForReuse() override;

    platform::ImageView* previewImageView() const { return previewImageView_; }

protected:
    void layoutSubviews() override;

private:
    void recolour();

    bool locked_ = false;
    QPointer<platform::ImageView> previewImageView_;
};
