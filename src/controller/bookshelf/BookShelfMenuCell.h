#pragma once
// A row of the shelf's drop-down menus: the title centred in the row and, on the display mode
// chosen last, a check mark at the right in the theme colour. The last row of a menu draws its
// bottom separator across the whole width. Main thread.

#include "src/ui/CustomSeperatorLineCell.h"

#include <QtCore/QPointer>

namespace platform {
class ImageView;
}

class BookShelfMenuCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kCheckmarkImage[] = "Icon_List_Checkmark";
    static constexpr qreal kCheckmarkWidth = 13;
    static constexpr qreal kCheckmarkHeight = 16;

    explicit BookShelfMenuCell(CellStyle style = CellStyle::Default,
                               const QString& reuseIdentifier = QString());

    bool showCheckMark() const { return showCheckMark_; }
    void setShowCheckMark(bool show);
    bool showWholeSeparatorLine() const { return showWholeSeparatorLine_; }
    void setShowWholeSeparatorLine(bool whole);

    platform::ImageView* checkMarkView() const;
    // The inset of the separator at both ends (and of the check mark from the right edge).
    qreal sideInset() const;

protected:
    void layoutSubviews() override;

private:
    // Re-tints the check mark and shows it, with the title in the theme colour, on the chosen
    // row; hides it with the title grey on the others.
    void applyColors();
    void applyInsets();

    QPointer<platform::ImageView> checkMark_;
    bool showCheckMark_ = false;
    bool showWholeSeparatorLine_ = false;
};
