/*
 * Checks the path from a reader theme change to recoloured chrome. The shared ReaderManager turns
 * a colour key into a colour, using the theme, the EPUB reading state and the edition, and posts a
 * notification when the theme is set. A VNThemeObj ties one key to a setter of a view;
 * ReaderBaseView keeps a list of such bindings and decides when to apply them. The manager
 * outlives each test, so the fixture resets it to theme 1 with EPUB reading off, and tests that
 * expect night colours turn EPUB reading on first.
 */
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "tests/ui/ReaderThemeSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ReaderBaseView.h"
#include "ui/VNThemeObj.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <thread>

#include <gtest/gtest.h>

namespace readerthemingtest {

namespace {

using Key = ReaderManager::ReaderColorKey;
using readertheme::ReaderThemeTest;

const QString kThemeChanged = QString::fromLatin1(ReaderManager::kReaderThemeChangedNotification);

// Counts the posts of the theme notification while it lives.
class ThemePosts {
public:
    // The callback captures this, so the object has to stay where it was built while it is
    // registered. It is created after the fixture's SetUp, which keeps the reset to theme 1 out of
    // the count.
    ThemePosts()
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              kThemeChanged, nullptr, [this](const platform::Notification&) { ++count; })) {}
    int count = 0;

private:
    // Declared after count, so the counter is ready before the observer is registered and outlasts
    // the token.
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

// ---- Colours by key ----

TEST_F(ReaderThemeTest, KeysTakeTheDayOrTheNightTable) {
    // The colours carry no alpha byte. QColor::fromRgb ignores alpha and gives an opaque colour,
    // so 0xBE3945 is compared as opaque (190, 57, 69).
    struct Case {
        qint64 key;
        QRgb day;
        QRgb night;
    };
    const Case cases[] = {{1, 0xBE3945, 0xBE3945}, {2, 0xF2F2F2, 0x000000}, {3, 0xE5E5E5, 0x1A1A1A},
                          {4, 0xBFBFBF, 0x333333}, {5, 0x333333, 0x696969}, {6, 0xA5A5A5, 0x595959},
                          {7, 0xBFBFBF, 0x404040}};
    ReaderManager& reader = ReaderManager::sharedManager();
    // The night table needs both this flag and the night theme; the flag alone still gives the day
    // colours checked in the first loop.
    reader.setIsReadingEpub(true);
    for (const Case& c : cases) {
        EXPECT_EQ(reader.colorWithKey(c.key), QColor::fromRgb(c.day)) << c.key;
    }
    reader.setReaderTheme(ReaderManager::kNightTheme);
    for (const Case& c : cases) {
        EXPECT_EQ(reader.colorWithKey(c.key), QColor::fromRgb(c.night)) << c.key;
    }
    reader.setIsReadingEpub(false);
    EXPECT_EQ(reader.colorWithKey(Key::ReaderColorKeyBackground), QColor(0xF2, 0xF2, 0xF2))
        << "outside the EPUB reader the night table never applies";
    // Valid keys run from 1 to 7. The neighbours on both sides give an invalid colour, not a
    // fallback from the table.
    EXPECT_FALSE(reader.colorWithKey(0).isValid());
    EXPECT_FALSE(reader.colorWithKey(8).isValid());
}

TEST_F(ReaderThemeTest, TheAccentIsTheThemeColourInTheEnterpriseEdition) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    reader.setReaderTheme(ReaderManager::kNightTheme);
    // From here to the end of the scope the accent is the enterprise colour, not the 0xBE3945 of
    // the night table. The background stays night black, so the edition does not replace the whole
    // table.
    uitest::EditionSwitch enterprise;
    EXPECT_EQ(reader.colorWithKey(Key::ReaderColorKeyAccent), uitest::kEnterpriseColor);
    EXPECT_EQ(reader.colorWithKey(Key::ReaderColorKeyBackground), QColor(0, 0, 0));
}

TEST_F(ReaderThemeTest, SettingAThemePostsOnChangeAndAlwaysForTheCustomTheme) {
    ReaderManager& reader = ReaderManager::sharedManager();
    // Expected posts: 1 to 2 gives one, 2 to 2 gives none, and the two custom settings give one
    // each although the second changes nothing, which makes 3.
    ThemePosts posts;
    reader.setReaderTheme(2);
    reader.setReaderTheme(2);
    EXPECT_EQ(posts.count, 1);
    EXPECT_EQ(reader.daylightTheme(), 2);
    reader.setReaderTheme(ReaderManager::kCustomTheme);
    reader.setReaderTheme(ReaderManager::kCustomTheme);
    EXPECT_EQ(posts.count, 3);
    reader.setIsReadingEpub(true);
    reader.setReaderTheme(ReaderManager::kNightTheme);
    EXPECT_EQ(reader.daylightTheme(), ReaderManager::kCustomTheme)
        << "the night theme leaves the day theme to come back to";
    // Goes back to the remembered day theme. That is the custom one set before the night theme,
    // not the fixture's theme 1.
    ReaderManager::restoreDayLightMode();
    EXPECT_EQ(reader.readerTheme(), ReaderManager::kCustomTheme);
}

TEST_F(ReaderThemeTest, OnlyEnteringOrLeavingTheNightThemeNeedsARecolour) {
    ReaderManager& reader = ReaderManager::sharedManager();
    struct Case {
        qint64 current;
        qint64 old;
        bool update;
    };
    // A move between day themes, such as 2 to 3, needs no recolour, while 2 to 4 and 4 to 2 do. An
    // old theme of 0 needs one too, even though 3 is a day theme. EPUB reading is off throughout,
    // so the answer rests on the theme numbers and not on whether the colours differ.
    const Case cases[] = {{3, 2, false}, {4, 2, true},  {2, 4, true},
                          {3, 0, true},  {3, 3, false}, {4, 4, false}};
    for (const Case& c : cases) {
        reader.setReaderTheme(c.current);
        EXPECT_EQ(reader.needUpdateUIWithOldTheme(c.old), c.update) << c.old << "->" << c.current;
    }
}

// ---- Bindings ----

class Target : public platform::View {
public:
    // Both setters append instead of overwriting, so a test can read how often a binding fired and
    // in which order.
    void takeColor(const QColor& color) { colors.push_back(color); }
    void takeImage(const platform::Image& image) { images.push_back(image); }
    std::vector<QColor> colors;
    std::vector<platform::Image> images;
};

TEST_F(ReaderThemeTest, ABindingCallsItsSetterOnlyOnALiveTargetOfItsClass) {
    auto target = std::make_unique<Target>();
    const auto binding =
        VNThemeObj::target(target.get(), &Target::takeColor, Key::ReaderColorKeyText);
    // Theme 1 outside the EPUB reader uses the day table, where the text key is 0x333333.
    binding->applyChanges();
    ASSERT_EQ(target->colors.size(), 1u);
    EXPECT_EQ(target->colors.front(), QColor(0x33, 0x33, 0x33));

    // A target that does not answer the setter is skipped.
    platform::View plain;
    // A plain View has no takeColor. The binding must notice this from the object's class, as
    // calling the member pointer on it would be undefined behaviour.
    binding->setTarget(&plain);
    binding->applyChanges();
    EXPECT_EQ(target->colors.size(), 1u);

    // A released target makes the binding do nothing.
    binding->setTarget(target.get());
    // The view is destroyed while the binding still refers to it. The binding does not own its
    // target and reports null from then on, so lists of bindings may outlive their views.
    target.reset();
    EXPECT_EQ(binding->target(), nullptr);
    binding->applyChanges();
}

TEST_F(ReaderThemeTest, AnImageBindingTintsThePictureOrPassesNone) {
    Target target;
    VNThemeObj::target(&target, &Target::takeImage, Key::ReaderColorKeyAccent,
                       QStringLiteral("Icon_Bar_Dot_Black"))
        ->applyChanges();
    // An unknown picture name still calls the setter, with a null image, hence two entries below
    // and not one.
    VNThemeObj::target(&target, &Target::takeImage, Key::ReaderColorKeyAccent,
                       QStringLiteral("No such picture"))
        ->applyChanges();
    ASSERT_EQ(target.images.size(), 2u);
    ASSERT_FALSE(target.images[0].isNull());
    const QImage pixels = target.images[0].qimage();
    // Samples the middle of the dot. rgb() leaves out the alpha value, so the check is on the tint
    // colour alone.
    EXPECT_EQ(pixels.pixelColor(pixels.width() / 2, pixels.height() / 2).rgb(),
              QColor(0xBE, 0x39, 0x45).rgb());
    EXPECT_TRUE(target.images[1].isNull());
}

TEST_F(ReaderThemeTest, RemovingByTargetKeepsTheOthersInOrder) {
    Target a;
    Target b;
    VNThemeObjList list;
    // The keys serve as labels here, since no binding is applied. Removing a takes out 1, 3 and 5
    // and leaves 2 and 4 in their old order; removing null before that takes out nothing.
    list.push_back(VNThemeObj::target(&a, &Target::takeColor, 1));
    list.push_back(VNThemeObj::target(&b, &Target::takeColor, 2));
    list.push_back(VNThemeObj::target(&a, &Target::takeColor, 3));
    list.push_back(VNThemeObj::target(&b, &Target::takeColor, 4));
    list.push_back(VNThemeObj::target(&a, &Target::takeColor, 5));
    VNThemeObj::removeThemeObjWithTarget(list, nullptr);
    EXPECT_EQ(list.size(), 5u);
    VNThemeObj::removeThemeObjWithTarget(list, &a);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->colorKey(), 2);
    EXPECT_EQ(list[1]->colorKey(), 4);
}

// ---- The themed base view ----

struct ThemedView {
    std::unique_ptr<platform::Window> window = uitest::keyWindow();
    // A raw pointer without an owner at first. The test must either add the view to the window,
    // which then owns it, or wrap it in a unique_ptr.
    ReaderBaseView* view = new ReaderBaseView(QRectF(0, 0, 100, 40));
    Target* target = new Target();

    ThemedView() {
        view->addSubview(target);
        // The order matters to the tests: each full pass appends the background and then the
        // accent, so even indexes in colors are backgrounds and odd ones accents.
        view->changeableObjs()->push_back(
            VNThemeObj::target(target, &Target::takeColor, Key::ReaderColorKeyBackground));
        view->changeableObjs()->push_back(
            VNThemeObj::target(target, &Target::takeColor, Key::ReaderColorKeyAccent));
    }
};

TEST_F(ReaderThemeTest, AViewRecoloursOnlyWhenTheNightThemeComesOrGoes) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    ThemedView themed;
    themed.window->addSubview(themed.view);
    EXPECT_EQ(themed.target->colors.size(), 2u) << "a first showing applies every binding";
    EXPECT_EQ(themed.view->curTheme(), 1);

    reader.setReaderTheme(2);
    EXPECT_EQ(themed.target->colors.size(), 2u) << "two day themes share the chrome colours";
    // The view notes the new theme even when it skips the recolour, so the next change is compared
    // with 2 and not with 1.
    EXPECT_EQ(themed.view->curTheme(), 2);

    reader.setReaderTheme(ReaderManager::kNightTheme);
    // The third and fourth entries come from the night pass; index 2 is its background. Leaving
    // for theme 3 adds two more, with the day background at index 4.
    ASSERT_EQ(themed.target->colors.size(), 4u);
    EXPECT_EQ(themed.target->colors[2], QColor(0, 0, 0));
    reader.setReaderTheme(3);
    EXPECT_EQ(themed.target->colors.size(), 6u);
    EXPECT_EQ(themed.target->colors[4], QColor(0xF2, 0xF2, 0xF2));
}

TEST_F(ReaderThemeTest, AViewOutOfTheWindowCatchesUpWhenShown) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    ThemedView themed;
    themed.window->addSubview(themed.view);
    // Ownership comes back to the test here, and release() below returns it to the window.
    std::unique_ptr<platform::View> away = themed.view->takeFromSuperview();
    reader.setReaderTheme(ReaderManager::kNightTheme);
    EXPECT_EQ(themed.target->colors.size(), 2u);
    themed.window->addSubview(away.release());
    // The view still held theme 1 when it was shown again under the night theme, so both bindings
    // ran. The last colour is the accent, which is the same by day and by night.
    ASSERT_EQ(themed.target->colors.size(), 4u);
    EXPECT_EQ(themed.target->colors.back(), QColor(0xBE, 0x39, 0x45));
    EXPECT_EQ(themed.view->curTheme(), ReaderManager::kNightTheme);
}

TEST_F(ReaderThemeTest, AnEditionSwitchReappliesOnlyAccentBindingsEvenOffScreen) {
    ThemedView themed;
    // This view is never put in a window, so it needs an owner here. With no first showing, colors
    // is still empty when the edition changes.
    std::unique_ptr<ReaderBaseView> owned(themed.view);
    {
        uitest::EditionSwitch enterprise;
        ASSERT_EQ(themed.target->colors.size(), 1u);
        EXPECT_EQ(themed.target->colors.front(), uitest::kEnterpriseColor);
    }
    // The end of the scope switches the edition back, which applies the accent binding a second
    // time. The background binding ran neither time.
    EXPECT_EQ(themed.target->colors.size(), 2u);
}

TEST_F(ReaderThemeTest, ThemeChangesPostedOffTheMainThreadApplyOnIt) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    ThemedView themed;
    themed.window->addSubview(themed.view);
    reader.setReaderTheme(ReaderManager::kNightTheme);
    themed.target->colors.clear();
    // The view already took the night theme when it was set above. Putting it back to 1 gives the
    // posted notification a 1 to 4 change to act on; otherwise no recolour would be due.
    themed.view->setCurTheme(1);
    std::thread poster([] { platform::NotificationCenter::defaultCenter().post(kThemeChanged); });
    poster.join();
    // The post has returned by the time join() does, yet nothing is applied: the work waits for
    // the main thread's event loop, which processEvents() runs.
    EXPECT_TRUE(themed.target->colors.empty());
    testsupport::processEvents();
    EXPECT_EQ(themed.target->colors.size(), 2u);
}

// Paints the view over a white ground, so a hairline shows up as a pixel that is not white.
QImage rendered(ReaderBaseView& view) {
    QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    view.render(painter);
    return image;
}

TEST_F(ReaderThemeTest, HairlinesFollowTheLineOption) {
    struct Case {
        qint32 option;
        bool top;
        bool bottom;
    };
    // The option works as two bits: 1 draws the top line, 2 the bottom line, and 3 both.
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    for (const Case& c : cases) {
        ReaderBaseView view(QRectF(0, 0, 100, 40));
        view.setDrawLineOption(c.option);
        const QImage image = rendered(view);
        // Rows 0 and 39 are the first and last of the 40. Row 20 must stay white for every option,
        // which shows that the view paints no other ground.
        EXPECT_EQ(image.pixelColor(50, 0) != Qt::white, c.top) << c.option;
        EXPECT_EQ(image.pixelColor(50, 39) != Qt::white, c.bottom) << c.option;
        EXPECT_EQ(image.pixelColor(50, 20), QColor(Qt::white));
    }
}

} // namespace

} // namespace readerthemingtest
