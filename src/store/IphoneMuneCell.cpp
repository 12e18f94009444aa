/*
 * Draws one menu row whose sizes all come from the main screen's width. The static size methods
 * feed the layout and work without a cell, and each layout pass sets the title's look and both
 * frames again.
 */
#include "src/store/IphoneMuneCell.h"

#include "src/store/StoreMetrics.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Label.h"
#include "platform/views/Screen.h"

namespace {

constexpr double kMenuTitleX = 8;
constexpr double kMenuLineWidth = 0.5;
constexpr double kMenuSideBar = 64;

double menuScreenWidth() {
    return platform::Screen::mainScreen().bounds().width();
}

} // namespace

IphoneMuneCell::IphoneMuneCell(CellStyle style, const QString& reuseIdentifier)
    : RXSimpleListCell(style, reuseIdentifier) {
    auto* line = new platform::View();
    line->setBackgroundColor(ListCellStyle::lineGrey());
    addSubview(line);
    leftLine_ = line;
}

double IphoneMuneCell::menuWidth() {
    const double width = menuScreenWidth();
    // A tablet 1024 points wide gives (1024 - 64) / 5 = 192; a phone 320 wide gives 75, and other
    // phones scale from that.
    return ListCellStyle::isPad() ? (width - kMenuSideBar) / 5 : width * 75 / 320;
}

double IphoneMuneCell::rowHeight() {
    return ListCellStyle::isPad() ? 60 : menuScreenWidth() * 44 / 320;
}

void IphoneMuneCell::layoutSubviews() {
    RXSimpleListCell::layoutSubviews();
    const double height = bounds().height();
    const double trim = storemetrics::byIdiom(menuScreenWidth() * 16 / 320, 20);
    platform::Label* title = textLabel();
    title->setFont(platform::systemFont(QEBConstants::avatarFontSize()));
    title->setTextColor(ListCellStyle::darkGrey());
    title->setTextAlignment(platform::TextAlignment::Center);
    // At a trim of 16 the title starts 8 points in and ends 8 points short, so it stays centred in
    // the row.
    title->setFrame(QRectF(kMenuTitleX, 0, bounds().width() - trim, height));
    if (leftLine_) {
        leftLine_->setFrame(QRectF(menuWidth() - kMenuLineWidth, 0, kMenuLineWidth, rowHeight()));
        bringSubviewToFront(leftLine_);
    }
}
