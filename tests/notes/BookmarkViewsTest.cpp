// The bookmark toggle of the top bar and the ribbon of a bookmarked page.

#include "controller/bookshelf/read/ReaderManager.h"
#include "notes/BookMarkImageView.h"
#include "notes/BookmarkBtn.h"
#include "tests/ui/ReaderThemeSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/VNThemeObj.h"
#include "util/QEBConstants.h"

#include <gtest/gtest.h>

namespace bookmarkviewstest {

namespace {

using Key = ReaderManager::ReaderColorKey;
using readertheme::chrome;
using readertheme::inkOf;
using readertheme::ReaderThemeTest;

// Takes the colour from the picture the button currently shows, so the tests compare what is drawn
// and not a stored tint value.
QColor shown(const BookmarkBtn& button) {
    return inkOf(button.imgView()->image());
}

TEST_F(ReaderThemeTest, TheToggleShowsTheAccentWhenMarkedAndTheTextColourWhenNot) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    // A new toggle starts unmarked and must already have the text colour, before setMarked has
    // been called.
    BookmarkBtn button(QRectF(0, 0, 40, 30));
    EXPECT_FALSE(button.isMarked());
    EXPECT_EQ(shown(button), chrome(Key::ReaderColorKeyText));
    button.setMarked(true);
    EXPECT_TRUE(button.isMarked());
    EXPECT_EQ(shown(button), chrome(Key::ReaderColorKeyAccent));
    // The pictures differ in shape too: filled when marked, outlined when not.
    EXPECT_NE(BookmarkBtn::markedImage().qimage().convertToFormat(QImage::Format_Alpha8),
              BookmarkBtn::notMarkedImage().qimage().convertToFormat(QImage::Format_Alpha8));
    // Unmarking has to bring the text colour back; a toggle that recoloured just on marking would
    // pass up to here.
    button.setMarked(false);
    EXPECT_EQ(shown(button), chrome(Key::ReaderColorKeyText));
}

TEST_F(ReaderThemeTest, ATintBindingRecoloursTheToggleInItsOwnColours) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    BookmarkBtn button(QRectF(0, 0, 40, 30));
    // The binding reaches the button through the base class setter with the text key, and is kept
    // in a local so that it can be applied by hand once the theme has changed.
    const auto binding =
        VNThemeObj::target(&button, &VNSimpleBtn::setTintColor, Key::ReaderColorKeyText);
    reader.setReaderTheme(ReaderManager::kNightTheme);
    binding->applyChanges();
    // A literal colour, so this check does not lean on the same lookup that supplies the button.
    EXPECT_EQ(shown(button), QColor(0x69, 0x69, 0x69)) << "night text colour";
    button.setMarked(true);
    // While marked, a tint call merely makes the button redraw in its own accent; the green
    // argument has no effect.
    button.setTintColor(Qt::green);
    EXPECT_EQ(shown(button), chrome(Key::ReaderColorKeyAccent)) << "the colour given is not used";
    EXPECT_TRUE(button.isMarked());
}

TEST_F(ReaderThemeTest, TheRibbonTakesTheEditionColourAsATemplate) {
    BookMarkImageView ribbon;
    ASSERT_FALSE(ribbon.image().isNull());
    EXPECT_TRUE(ribbon.image().isTemplate());
    EXPECT_EQ(ribbon.frame().size(), ribbon.image().size());
    EXPECT_EQ(ribbon.tintColor(), QEBConstants::themeMainColor());
    {
        // The switch lasts for this block. The ribbon is not touched inside it or after it, yet
        // its tint has to follow both changes.
        uitest::EditionSwitch enterprise;
        EXPECT_EQ(ribbon.tintColor(), uitest::kEnterpriseColor);
    }
    EXPECT_EQ(ribbon.tintColor(), QEBConstants::themeMainColor());

    // Emptying the picture first proves that the update call puts the shared one back.
    ribbon.setImage(platform::Image());
    ribbon.updateBookMarkImg();
    EXPECT_EQ(ribbon.image(), BookMarkImageView::bookMarkImg());
}

} // namespace

} // namespace bookmarkviewstest
