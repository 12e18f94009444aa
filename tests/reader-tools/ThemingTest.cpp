// Theming bindings and the themed base view: the page palette of the reading theme, the order
// and the copy bindings are applied in, theme changes from other threads and out of the
// window, the edition switch and the hairlines as drawn.

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Window.h"
#include "reader-tools/ReaderThemeObj.h"
#include "tests/ui/ReaderThemeSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ReaderBaseView.h"
#include "ui/VNThemeObj.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace themingtest {

namespace {

using Key = ReaderManager::ReaderColorKey;
using readertheme::ReaderThemeTest;

const QString kThemeChanged = QString::fromLatin1(ReaderManager::kReaderThemeChangedNotification);

// Records what its setters receive, in order, tagged by the setter.
class Recorder : public platform::View {
public:
    // Each setter leaves its own letter, so a test can tell which one ran as well as which colour
    // came: c and o for the two colour setters, i for the picture setter.
    void takeColor(const QColor& color) { calls.push_back({'c', color, false}); }
    void takeOther(const QColor& color) { calls.push_back({'o', color, false}); }
    void takeImage(const platform::Image& image) {
        // For a picture the entry keeps its ink colour and whether it was null, so an empty
        // picture still counts as a call.
        calls.push_back({'i', readertheme::inkOf(image), image.isNull()});
    }
    // One received call. nullImage has meaning only for the picture setter; the colour setters
    // store false.
    struct Call {
        char setter;
        QColor color;
        bool nullImage;
    };
    std::vector<Call> calls;
};

// A view of another class: it does not answer Recorder's setters.
class Stranger : public platform::View {};

// A key window with a themed view that is not yet inside it. Tests bind first and add the view
// afterwards, because adding it to the window is what applies the bindings. Until then nobody owns
// the view, so a test must either add it to the window or hold it in a unique_ptr. The recorder is
// the view's child and goes with it.
struct Screen {
    std::unique_ptr<platform::Window> window = uitest::keyWindow();
    ReaderBaseView* view = new ReaderBaseView(QRectF(0, 0, 100, 40));
    Recorder* recorder = new Recorder();

    Screen() { view->addSubview(recorder); }
    // Appends without looking for duplicates: binding the same key twice gives two calls in each
    // pass that applies it.
    void bind(qint64 key) {
        view->changeableObjs()->push_back(VNThemeObj::target(recorder, &Recorder::takeColor, key));
    }
};

// ---- Bindings ----

TEST_F(ReaderThemeTest, BindingsSkipGoneTargetsStrangersAndMissingPictures) {
    auto kept = std::make_unique<Recorder>();
    auto released = std::make_unique<Recorder>();
    Stranger stranger;
    VNThemeObjList list;
    list.push_back(
        VNThemeObj::target(released.get(), &Recorder::takeColor, Key::ReaderColorKeyText));
    list.push_back(VNThemeObj::target(kept.get(), &Recorder::takeColor, Key::ReaderColorKeyText));
    // The setter stays Recorder's while the target becomes another class, so the binding must
    // check the target's class before it calls.
    list.back()->setTarget(&stranger);
    list.push_back(VNThemeObj::target(kept.get(), &Recorder::takeImage, Key::ReaderColorKeyAccent,
                                      QStringLiteral("No picture of this name")));
    list.push_back(VNThemeObj::target(kept.get(), &Recorder::takeImage, Key::ReaderColorKeyAccent,
                                      QStringLiteral("Reader_Icon_List_Checkmark")));
    // Released after the binding was made and before it is applied. The binding does not own its
    // target and has to notice that it is gone, which the null target below shows.
    released.reset();
    EXPECT_EQ(list.front()->target(), nullptr);
    for (const auto& binding : list) {
        binding->applyChanges();
    }
    // Of the four bindings the first has lost its target and the second points to the stranger.
    // Only the two picture bindings reach the recorder, in list order.
    ASSERT_EQ(kept->calls.size(), 2u) << "the released and the stranger's bindings do nothing";
    EXPECT_TRUE(kept->calls[0].nullImage) << "a missing picture reaches the setter as none";
    EXPECT_FALSE(kept->calls[1].nullImage);
    EXPECT_EQ(kept->calls[1].color, readertheme::chrome(Key::ReaderColorKeyAccent));
}

TEST_F(ReaderThemeTest, APageBindingTakesTheReadingThemesColoursAChromeBindingTheChromes) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    Recorder recorder;
    // Both bindings use the same key and are made once, before any theme is set, so every
    // difference below comes from how each looks its colour up at the call.
    const auto chrome = VNThemeObj::target(&recorder, &Recorder::takeColor, 2);
    const auto page = ReaderThemeObj::target(&recorder, &Recorder::takeColor, 2);
    for (const qint64 theme : {qint64(1), qint64(2), qint64(3), ReaderManager::kNightTheme}) {
        reader.setReaderTheme(theme);
        EXPECT_EQ(chrome->color(), reader.colorWithKey(2)) << theme;
        // The chrome binding asks the manager with the key alone, while the page binding also
        // passes the reading theme and gets that theme's page palette.
        EXPECT_EQ(page->color(), reader.colorWithKey(2, theme)) << theme;
        // Cleared in every round, so the count of one belongs to this theme only.
        recorder.calls.clear();
        page->applyChanges();
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0].color, reader.colorWithKey(2, theme)) << theme;
    }
    // Makes the equalities above meaningful: if all day themes shared one page palette, a binding
    // that ignored the theme would pass too.
    EXPECT_NE(reader.colorWithKey(2, 2), reader.colorWithKey(2, 3))
        << "two day themes differ in their page colours";
    // Theme 2 is one where the page colour and the chrome colour of the same key differ, which
    // shows that the two kinds of binding are not interchangeable.
    reader.setReaderTheme(2);
    EXPECT_NE(page->color(), chrome->color());
}

TEST_F(ReaderThemeTest, RemovingByTargetTakesAllThreeOfItsBindingsAndNothingForNone) {
    Recorder three;
    Recorder other;
    VNThemeObjList list;
    // The keys serve as labels here: 1, 2 and 3 belong to the target being removed, 7, 6 and 5 to
    // the other. Two of the removed bindings are neighbours, so a removal that steps over the
    // element after an erased one would leave key 2 behind.
    list.push_back(VNThemeObj::target(&other, &Recorder::takeColor, 7));
    list.push_back(VNThemeObj::target(&three, &Recorder::takeColor, 1));
    list.push_back(VNThemeObj::target(&three, &Recorder::takeImage, 2, QStringLiteral("x")));
    list.push_back(VNThemeObj::target(&other, &Recorder::takeOther, 6));
    list.push_back(ReaderThemeObj::target(&three, &Recorder::takeColor, 3));
    list.push_back(VNThemeObj::target(&other, &Recorder::takeColor, 5));
    // A null target removes nothing; all six bindings stay.
    VNThemeObj::removeThemeObjWithTarget(list, nullptr);
    ASSERT_EQ(list.size(), 6u);
    VNThemeObj::removeThemeObjWithTarget(list, &three);
    std::vector<qint64> left;
    for (const auto& binding : list) {
        left.push_back(binding->colorKey());
    }
    // The survivors keep their order, which matters because bindings are applied in list order.
    EXPECT_EQ(left, (std::vector<qint64>{7, 6, 5}));
}

// ---- The themed base view ----

TEST_F(ReaderThemeTest, BindingsApplyInTheOrderAddedOverACopy) {
    Screen screen;
    screen.bind(Key::ReaderColorKeyBackground);
    screen.view->changeableObjs()->push_back(
        VNThemeObj::target(screen.recorder, &Recorder::takeOther, Key::ReaderColorKeyText));
    // A setter that changes the list while the pass runs: it drops every binding and adds one.
    class Meddler : public platform::View {
    public:
        ReaderBaseView* owner = nullptr;
        void meddle() {
            // Clearing drops the very binding that is running, along with the recorder's binding
            // still to come. The pass can only finish because it works on its own copy of the
            // list.
            owner->changeableObjs()->clear();
            // The new binding calls this same setter. A pass over the live list would reach it and
            // run the setter again, adding another each time.
            owner->changeableObjs()->push_back(
                VNThemeObj::target(this, &Meddler::meddle, Key::ReaderColorKeyText));
            ++runs;
        }
        int runs = 0;
    };
    auto* meddler = new Meddler();
    meddler->owner = screen.view;
    screen.view->addSubview(meddler);
    // Inserted between the recorder's two bindings, so one of them runs before the list is changed
    // and the other after it.
    screen.view->changeableObjs()->insert(
        screen.view->changeableObjs()->begin() + 1,
        VNThemeObj::target(meddler, &Meddler::meddle, Key::ReaderColorKeyText));
    // Adding the view to the window starts the pass.
    screen.window->addSubview(screen.view);
    ASSERT_EQ(screen.recorder->calls.size(), 2u) << "the pass went on over its copy";
    EXPECT_EQ(screen.recorder->calls[0].setter, 'c');
    EXPECT_EQ(screen.recorder->calls[1].setter, 'o');
    // One run shows that a binding added during a pass waits for the next one. The list then holds
    // just that binding.
    EXPECT_EQ(meddler->runs, 1);
    EXPECT_EQ(screen.view->changeableObjs()->size(), 1u);
}

TEST_F(ReaderThemeTest, DayToDayAppliesNothingButRecordsTheTheme) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    Screen screen;
    screen.bind(Key::ReaderColorKeyBackground);
    screen.window->addSubview(screen.view);
    // This single call comes from adding the view to the window and is the baseline for the loop.
    ASSERT_EQ(screen.recorder->calls.size(), 1u);
    // The day themes share their chrome colours, so moving from one to another needs no new pass.
    // The record must still move along, since the next change is judged against it.
    for (const qint64 theme : {qint64(2), qint64(3), qint64(1)}) {
        reader.setReaderTheme(theme);
        EXPECT_EQ(screen.recorder->calls.size(), 1u) << theme;
        EXPECT_EQ(screen.view->curTheme(), theme);
    }
    reader.setReaderTheme(ReaderManager::kNightTheme);
    // Going from day to night does change the chrome, so the one binding runs once more.
    ASSERT_EQ(screen.recorder->calls.size(), 2u);
    EXPECT_EQ(screen.recorder->calls.back().color, QColor(0, 0, 0));
}

TEST_F(ReaderThemeTest, AViewOffTheWindowKeepsItsThemeUntilAddedThenCatchesUp) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    Screen screen;
    screen.bind(Key::ReaderColorKeyBackground);
    screen.bind(Key::ReaderColorKeySeparator);
    // Takes ownership while the view is outside the window, so it is freed even if the test stops
    // early.
    std::unique_ptr<ReaderBaseView> away(screen.view);
    reader.setReaderTheme(ReaderManager::kNightTheme);
    reader.setReaderTheme(2);
    reader.setReaderTheme(ReaderManager::kNightTheme);
    EXPECT_TRUE(screen.recorder->calls.empty());
    // Zero is the value before any theme was recorded. Keeping it lets the view see, once added,
    // that it has to catch up.
    EXPECT_EQ(screen.view->curTheme(), 0) << "nothing is recorded off the window";
    // release() hands the view over to the window, so it does not end up with two owners.
    screen.window->addSubview(away.release());
    // Three missed changes lead to a single pass: two bindings, two calls, both in the colours of
    // the latest theme.
    ASSERT_EQ(screen.recorder->calls.size(), 2u);
    EXPECT_EQ(screen.recorder->calls[0].color, QColor(0, 0, 0));
    EXPECT_EQ(screen.recorder->calls[1].color, QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(screen.view->curTheme(), ReaderManager::kNightTheme);
}

TEST_F(ReaderThemeTest, AnEditionSwitchAppliesOnlyAccentBindingsInAndOffTheWindow) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    reader.setReaderTheme(ReaderManager::kNightTheme);
    for (const bool shown : {true, false}) {
        Screen screen;
        screen.bind(Key::ReaderColorKeyBackground);
        screen.bind(Key::ReaderColorKeyAccent);
        screen.bind(Key::ReaderColorKeyText);
        screen.bind(Key::ReaderColorKeyAccent);
        std::unique_ptr<ReaderBaseView> owned;
        if (shown) {
            screen.window->addSubview(screen.view);
        } else {
            owned.reset(screen.view);
        }
        // Drops the calls made when the view was added, so both cases start from an empty record.
        screen.recorder->calls.clear();
        const qint64 recorded = screen.view->curTheme();
        {
            uitest::EditionSwitch enterprise;
            // Two of the four bindings use the accent key, so the switch makes two calls. It does
            // so even for the view outside the window, unlike a theme change, which waits until
            // the view is added.
            ASSERT_EQ(screen.recorder->calls.size(), 2u) << shown;
            for (const auto& call : screen.recorder->calls) {
                EXPECT_EQ(call.color, uitest::kEnterpriseColor) << shown;
            }
        }
        // Leaving the block switches the edition back, which runs the two accent bindings again: 2
        // + 2 = 4, the last with the ordinary accent.
        ASSERT_EQ(screen.recorder->calls.size(), 4u) << shown;
        EXPECT_EQ(screen.recorder->calls.back().color,
                  readertheme::chrome(Key::ReaderColorKeyAccent))
            << shown;
        EXPECT_EQ(screen.view->curTheme(), recorded) << "the theme record is not touched";
    }
}

TEST_F(ReaderThemeTest, PostsFromAnotherThreadApplyOncePerPostOnTheMainThread) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    Screen screen;
    screen.bind(Key::ReaderColorKeyAccent);
    screen.window->addSubview(screen.view);
    screen.recorder->calls.clear();
    std::thread poster([] {
        auto& center = platform::NotificationCenter::defaultCenter();
        center.post(QString::fromLatin1(QEBAppThemeColorChangedNotification));
        center.post(QString::fromLatin1(QEBAppThemeColorChangedNotification));
    });
    // Joining first means that both posts are complete, so the empty record below shows that the
    // work was queued for the main thread, not that it had yet to be posted.
    poster.join();
    EXPECT_TRUE(screen.recorder->calls.empty()) << "nothing runs on the posting thread";
    testsupport::processEvents();
    // One accent binding and two posts give two calls; the queued steps are not merged into one.
    EXPECT_EQ(screen.recorder->calls.size(), 2u);
}

TEST_F(ReaderThemeTest, AViewGoneBeforeTheQueuedStepRunsIsLeftAlone) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    // Kept outside the screen so that it outlives the view; a late call would then be recorded and
    // not lost with the view.
    auto recorder = std::make_unique<Recorder>();
    {
        Screen screen;
        screen.view->changeableObjs()->push_back(
            VNThemeObj::target(recorder.get(), &Recorder::takeColor, Key::ReaderColorKeyAccent));
        screen.window->addSubview(screen.view);
        recorder->calls.clear();
        reader.setReaderTheme(ReaderManager::kNightTheme);
        recorder->calls.clear();
        // Sets the record back to a day theme while night is in force, so the queued theme step
        // would find a change to apply if the view were still there.
        screen.view->setCurTheme(1);
        std::thread poster([] {
            auto& center = platform::NotificationCenter::defaultCenter();
            center.post(kThemeChanged);
            center.post(QString::fromLatin1(QEBAppThemeColorChangedNotification));
        });
        // The posts must be finished before the block ends, so that their steps are already queued
        // when the window and the view are destroyed.
        poster.join();
    }
    // The queued steps run only now, after the view is gone, and must find nothing to act on.
    testsupport::processEvents();
    EXPECT_TRUE(recorder->calls.empty());
}

// ---- Hairlines ----

QImage drawn(ReaderBaseView& view, qreal scale) {
    // The picture is sized in device pixels: a view of 120 by 30 at scale 2 gives 240 by 60.
    const QSizeF size = view.bounds().size();
    QImage image(QSize(int(size.width() * scale), int(size.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    // A white ground tells untouched pixels from drawn ones.
    image.fill(Qt::white);
    QPainter painter(&image);
    // The painter is scaled along with the picture, so the view draws in its own units and a
    // hairline comes out as it would on a screen of that density.
    painter.scale(scale, scale);
    view.render(painter);
    return image;
}

// Whether `pixel` lies on the way from white to `ink` (a blend of the two, not white).
bool inked(const QColor& pixel, const QColor& ink) {
    // Pure white is refused first, because the range test below would accept it as one end of the
    // way to the ink.
    if (pixel == QColor(Qt::white)) {
        return false;
    }
    // Each channel may lie anywhere between white and the ink, with 2 levels to spare for
    // rounding, as a thin line can be blended with the ground. For an ink channel of 51 the
    // accepted values run from 49 up.
    const auto between = [](int value, int from, int to) {
        return value >= std::min(from, to) - 2 && value <= std::max(from, to) + 2;
    };
    return between(pixel.red(), 255, ink.red()) && between(pixel.green(), 255, ink.green()) &&
           between(pixel.blue(), 255, ink.blue());
}

TEST_F(ReaderThemeTest, HairlineOptionsThreeAndZeroAsDrawnInTheColourOfTheMoment) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    for (const qreal scale : {1.0, 2.0}) {
        // A view whose line option was never set draws no hairline, so its middle column stays
        // white from top to bottom.
        ReaderBaseView none(QRectF(0, 0, 120, 30));
        const QImage blank = drawn(none, scale);
        for (int y = 0; y < blank.height(); ++y) {
            ASSERT_EQ(blank.pixelColor(blank.width() / 2, y), QColor(Qt::white)) << y;
        }

        ReaderBaseView both(QRectF(0, 0, 120, 30));
        both.setDrawLineOption(ReaderBaseView::DrawLineTop | ReaderBaseView::DrawLineBottom);
        // The same view is drawn in both themes without being told of the change, so the line
        // colour has to be read at drawing time.
        for (const qint64 theme : {qint64(1), ReaderManager::kNightTheme}) {
            reader.setReaderTheme(theme);
            const QColor ink = reader.colorWithKey(Key::ReaderColorKeySeparator);
            const QImage image = drawn(both, scale);
            const int last = image.height() - 1;
            // Both ends and the middle are sampled, since the lines must run across the full
            // width.
            for (const int x : {0, image.width() / 2, image.width() - 1}) {
                EXPECT_TRUE(inked(image.pixelColor(x, 0), ink))
                    << scale << " " << theme << " " << x;
                EXPECT_TRUE(inked(image.pixelColor(x, last), ink)) << scale << " " << theme;
            }
            // The two outermost pixel rows at each edge are left to the lines and everything
            // between must be white: rows 2 to 27 at scale 1, rows 2 to 57 at scale 2.
            for (int y = 2; y < image.height() - 2; ++y) {
                ASSERT_EQ(image.pixelColor(image.width() / 2, y), QColor(Qt::white)) << y;
            }
        }
        // Returns to the day theme, so the next scale starts from the same state as the first.
        reader.setReaderTheme(1);
    }
}

} // namespace

} // namespace themingtest
