// The fonts the shelf loads while its load waits are the ones its cells and its strip draw
// their texts in, on every device: a font missing from the list would be loaded by the first
// frame after all.

#include "src/controller/bookshelf/BookAtShelfGridCell.h"
#include "src/controller/bookshelf/BookAtShelfListCell.h"
#include "src/controller/bookshelf/RecentReadingBookCover.h"

#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace shelftextfontstest {

namespace {

bool listed(const std::vector<QFont>& fonts, const QFont& font) {
    return std::find(fonts.begin(), fonts.end(), font) != fonts.end();
}

TEST(ShelfTextFontsTest, TheListedFontsAreThoseTheTextsAreDrawnIn) {
    for (const char* device : {"phone", "phone-small", "tablet"}) {
        SCOPED_TRACE(device);
        const platform::DeviceProfile::Override profile(QString::fromLatin1(device));
        BookAtShelfGridCell grid;
        const std::vector<QFont> gridFonts = BookAtShelfGridCell::textFonts();
        EXPECT_TRUE(listed(gridFonts, grid.titleLbl()->font()));
        EXPECT_TRUE(listed(gridFonts, grid.miscLbl()->font()));
        BookAtShelfListCell list;
        const std::vector<QFont> listFonts = BookAtShelfListCell::textFonts();
        for (const platform::Label* label :
             {list.titleLb(), list.authorLb(), list.detailALb(), list.detailBLb()}) {
            EXPECT_TRUE(listed(listFonts, label->font()));
        }
        RecentReadingBookCover page;
        const std::vector<QFont> pageFonts = RecentReadingBookCover::textFonts();
        for (const platform::Label* label :
             {page.titleLb(), page.authorLb(), page.detailALb(), page.detailBLb()}) {
            EXPECT_TRUE(listed(pageFonts, label->font()));
        }
    }
}

} // namespace

} // namespace shelftextfontstest
