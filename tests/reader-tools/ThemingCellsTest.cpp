// The themed list rows and the reader's download button: colours read when they are made,
// the font row's locked state and its title font or preview picture, the person row and the
// button's colour scheme.

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXUser.h"
#include "data/ReaderFont.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Paths.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Switch.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"
#include "reader-tools/RDownloadBtn.h"
#include "reader-tools/ReaderBaseCell.h"
#include "reader-tools/ReaderDownloadCell.h"
#include "reader-tools/ReaderListCell.h"
#include "reader-tools/ReaderSwitchCell.h"
#include "reader-tools/ReaderUserCell.h"
#include "src/data/QVFileManager.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ListCellTestSupport.h"
#include "tests/ui/ReaderThemeSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/AvatarListView.h"
#include "ui/CustomSeperatorBgView.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <memory>

namespace themingcellstest {

namespace {

using Key = ReaderManager::ReaderColorKey;
using platform::DeviceProfile;
using readertheme::chrome;
using readertheme::inkOf;
using readertheme::ReaderThemeTest;

// Makes a row, gives it its frame and lays it out once, so a test starts from settled geometry.
// The caller owns the row through the returned pointer.
template <class T>
std::unique_ptr<T> makeRow(qreal width, qreal height = 44) {
    auto cell = std::make_unique<T>();
    cell->setFrame(QRectF(0, 0, width, height));
    cell->layoutIfNeeded();
    return cell;
}

// Requests a layout and runs it at once. Tests call it after changing a title, a picture or a
// button, because the frames they read next were computed for the earlier content.
void relayout(platform::View& view) {
    view.setNeedsLayout();
    view.layoutIfNeeded();
}

// The expected highlight behind a pressed row. setAlphaF replaces the alpha instead of scaling it,
// so the result has a tenth of full opacity whatever alpha the chrome colour came with.
QColor washed(qint64 key) {
    QColor colour = chrome(key);
    colour.setAlphaF(0.1);
    return colour;
}

// Runs `check` in the day theme and in the night theme of the EPUB reader.
template <class Check>
void inDayAndNight(Check check) {
    // The loop ends on the night theme and nothing is put back here, so code that follows a call
    // still runs in the night theme unless it sets another one.
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    // The day theme comes first and each theme is set before its check runs, so chrome() inside
    // the check already answers for that theme. The theme number is passed on for the failure
    // messages.
    for (const qint64 theme : {qint64(1), ReaderManager::kNightTheme}) {
        reader.setReaderTheme(theme);
        check(theme);
    }
}

// ---- Row colours ----

TEST_F(ReaderThemeTest, RowsTakeTheReaderColoursOfTheMomentTheyAreMade) {
    inDayAndNight([](qint64 theme) {
        // The rows are built inside the check, after the theme is set, because they read their
        // colours when they are made.
        ReaderBaseCell base;
        ReaderListCell list;
        ReaderDownloadCell download;
        // The casts to the shared base class give the braced list one element type; three
        // different pointer types could not be deduced for the loop.
        for (CustomSeperatorLineCell* cell : {static_cast<CustomSeperatorLineCell*>(&base),
                                              static_cast<CustomSeperatorLineCell*>(&list),
                                              static_cast<CustomSeperatorLineCell*>(&download)}) {
            EXPECT_EQ(cell->bgColor(), chrome(Key::ReaderColorKeyBackground)) << theme;
            EXPECT_EQ(cell->selectedBgColor(), washed(Key::ReaderColorKeyText)) << theme;
            EXPECT_EQ(cell->bgView()->seperatorColor(), chrome(Key::ReaderColorKeySeparator));
            EXPECT_EQ(cell->textLabel()->textColor(), chrome(Key::ReaderColorKeyText)) << theme;
        }
        // The title must not paint a background of its own, or it would cover the washed highlight
        // of a selected row.
        EXPECT_EQ(base.textLabel()->backgroundColor(), QColor(Qt::transparent));

        // The cast gives null when the accessory is missing or of another class, and the assertion
        // then leaves this check before the picture is read.
        auto* arrow = qobject_cast<platform::ImageView*>(list.accessoryView());
        ASSERT_NE(arrow, nullptr);
        // The arrow's colour is read from the picture itself, not from a tint property, so the
        // picture has to be made in the theme's colour.
        EXPECT_EQ(inkOf(arrow->image()), chrome(Key::ReaderColorKeySecondaryText)) << theme;

        ReaderSwitchCell row;
        EXPECT_EQ(row.bgColor(), chrome(Key::ReaderColorKeyBackground));
        EXPECT_EQ(row.bgView()->seperatorColor(), chrome(Key::ReaderColorKeySeparator));
        EXPECT_EQ(row.textLabel()->textColor(), chrome(Key::ReaderColorKeyText));
        EXPECT_EQ(row.swBtn()->onTintColor(), chrome(Key::ReaderColorKeyAccent));
        // The switch row takes no selection style, so tapping beside the switch gives no
        // highlight.
        EXPECT_EQ(row.selectionStyle(), platform::TableViewCell::SelectionStyle::None);
    });
}

TEST_F(ReaderThemeTest, RowsKeepTheirColoursThroughAThemeChangeAndReuse) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    // Both rows are made while the day theme is in force; everything below checks that they hold
    // on to what they read here.
    ReaderListCell list;
    ReaderSwitchCell row;
    // Taken before the theme changes, because chrome() answers for the theme in force at the call
    // and would give the night colour later.
    const QColor dayText = chrome(Key::ReaderColorKeyText);
    reader.setReaderTheme(ReaderManager::kNightTheme);
    // Guards the comparisons below: if both themes had the same text colour, finding the day
    // colour on the rows would prove nothing.
    ASSERT_NE(chrome(Key::ReaderColorKeyText), dayText);
    // Reuse is the other moment at which a row could read its colours afresh, so both rows go
    // through it after the theme change.
    list.prepareForReuse();
    row.prepareForReuse();
    EXPECT_EQ(list.textLabel()->textColor(), dayText);
    EXPECT_EQ(row.textLabel()->textColor(), dayText);
    // The day background is written out as a literal, because asking chrome() at this point would
    // return the night background.
    EXPECT_EQ(list.bgColor(), QColor(0xF2, 0xF2, 0xF2));

    // Read in the night theme, just before the new row is made, so it is the accent that row must
    // have picked up.
    const QColor nightAccent = chrome(Key::ReaderColorKeyAccent);
    ReaderSwitchCell nightRow;
    { uitest::EditionSwitch enterprise; }
    EXPECT_EQ(nightRow.swBtn()->onTintColor(), nightAccent) << "an edition switch changes nothing";
}

// ---- The font row ----

TEST_F(ReaderThemeTest, AFontRowIsSelectedExactlyWhileLocked) {
    auto* cell = new ReaderDownloadCell();
    cell->setDownloadBtnShow(false);
    cell->textLabel()->setText(QStringLiteral("方正楷体"));
    // An unlocked row refuses a direct request to be selected and keeps the plain text colour;
    // only setLocked changes either.
    cell->setSelected(true, false);
    EXPECT_FALSE(cell->isSelected());
    EXPECT_EQ(cell->textLabel()->textColor(), chrome(Key::ReaderColorKeyText));

    // Tapped in a table: the table asks for the selection, the row stays unselected.
    platform::Window window;
    window.makeKeyAndVisible();
    listtest::RowsSource source;
    source.rows.push_back(cell);
    auto* table = new platform::TableView(QRectF(0, 100, window.bounds().width(), 300));
    table->setDataSource(&source);
    table->setDelegate(&source);
    window.addSubview(table);
    table->reloadData();
    window.layoutIfNeeded();
    platform::EventInjector touches(&window);
    // The table starts at y 100, so y 122 lies 22 points below its top edge, inside its first row.
    touches.tap(QPointF(window.bounds().width() / 2, 122));
    // Lets pending events run, so that the outcome of the tap has settled before the selection is
    // read.
    testsupport::processEvents();
    // The tap still reaches the table's delegate exactly once. Refusing the selected state must
    // not swallow the tap, since that report is how the owner learns which font was chosen.
    ASSERT_EQ(source.selected.size(), 1u);
    EXPECT_FALSE(cell->isSelected());
    // Before the first lock the row may have no accessory at all, one of another class, or a
    // hidden mark. The cast turns the first two into null, and all three count as no mark.
    auto* mark = qobject_cast<platform::ImageView*>(cell->accessoryView());
    EXPECT_TRUE(!mark || mark->isHidden()) << "no check mark on a row that is not chosen";

    // Locking alone selects the row, with no setSelected call.
    cell->setLocked(true);
    EXPECT_TRUE(cell->isLocked());
    EXPECT_TRUE(cell->isSelected());
    // A deselection request is ignored while the row is locked, so a table that clears its
    // selection cannot take the mark off the chosen font.
    cell->setSelected(false, false);
    EXPECT_TRUE(cell->isSelected()) << "a locked row stays selected";
    EXPECT_EQ(cell->textLabel()->textColor(), chrome(Key::ReaderColorKeyAccent));
    // The title and the preview picture change colour together, so a locked row looks the same
    // whichever of the two is showing.
    EXPECT_EQ(cell->previewImageView()->tintColor(), chrome(Key::ReaderColorKeyAccent));
    mark = qobject_cast<platform::ImageView*>(cell->accessoryView());
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->isHidden());
    EXPECT_EQ(inkOf(mark->image()), chrome(Key::ReaderColorKeyAccent));

    // Unlocking hides the mark and leaves the view alive: the pointer taken while the row was
    // locked is read again below.
    cell->setLocked(false);
    EXPECT_FALSE(cell->isSelected());
    EXPECT_TRUE(mark->isHidden());
    EXPECT_EQ(cell->textLabel()->textColor(), chrome(Key::ReaderColorKeyText));
    EXPECT_EQ(cell->previewImageView()->tintColor(), chrome(Key::ReaderColorKeyText));
}

TEST_F(ReaderThemeTest, LockedColoursFollowTheThemeOfTheMomentOfTheCall) {
    // A new row is made for each theme and goes through both states, so the accent and the plain
    // text colour are each checked in day and in night.
    inDayAndNight([](qint64 theme) {
        ReaderDownloadCell cell;
        cell.setLocked(true);
        EXPECT_EQ(cell.textLabel()->textColor(), chrome(Key::ReaderColorKeyAccent)) << theme;
        cell.setLocked(false);
        EXPECT_EQ(cell.textLabel()->textColor(), chrome(Key::ReaderColorKeyText)) << theme;
    });
    // The helper above leaves the night theme on, and the enterprise edition's own colour takes
    // the place of the accent there as well.
    uitest::EditionSwitch enterprise;
    ReaderDownloadCell cell;
    cell.setLocked(true);
    EXPECT_EQ(cell.textLabel()->textColor(), uitest::kEnterpriseColor);
}

TEST_F(ReaderThemeTest, AFontRowMakesReaderDownloadButtons) {
    ReaderDownloadCell cell;
    cell.setFrame(QRectF(0, 0, 320, 44));
    cell.setDownloadBtnShow(true);
    // The row hands out its button under a more general type; the cast proves that the row made
    // the reader's own kind, which takes the reader's accent.
    auto* button = qobject_cast<RDownloadBtn*>(cell.downloadBtn());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->tintColor(), chrome(Key::ReaderColorKeyAccent));
    // Locking normally puts the check mark in the accessory place. With a download button shown,
    // the button keeps that place even though the row is locked.
    cell.setLocked(true);
    EXPECT_EQ(cell.accessoryView(), button) << "a row with a button shows no check mark";
}

// Builds a font record from just the fields a row reads. In these tests the system font has id 0
// and an empty family, and the path is a bare file name, as in "user-font.ttf".
ReaderFont font(qint64 id, const QString& name, const QString& family, const QString& path = {}) {
    ReaderFont f;
    f.setSid(id);
    f.setName(name);
    f.setFamilyName(family);
    f.setPath(path);
    return f;
}

TEST_F(ReaderThemeTest, TheSystemFontRowIsTitledInTheSystemFontWithoutAPicture) {
    for (const bool pad : {false, true}) {
        // The override is in place before the row is made and lasts to the end of the pass, so the
        // row and the expected system font belong to the same device.
        DeviceProfile::Override device(pad ? QStringLiteral("tablet") : QStringLiteral("phone"));
        auto cell = makeRow<ReaderDownloadCell>(pad ? 768 : 320);
        cell->updateTextLabelWithFontInfo(font(0, QStringLiteral("系统字体"), QString()));
        relayout(*cell);
        // The title is 18 points on a tablet and 16 on a phone.
        const QFont system = platform::systemFont(pad ? 18 : 16);
        EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("系统字体"));
        EXPECT_EQ(cell->textLabel()->font().family(), system.family());
        EXPECT_EQ(platform::fontSize(cell->textLabel()->font()), pad ? 18 : 16);
        // A title drawn in the system font needs no picture, so the preview is both hidden and
        // emptied.
        EXPECT_TRUE(cell->previewImageView()->isHidden());
        EXPECT_TRUE(cell->previewImageView()->image().isNull());
        const QRectF title = cell->textLabel()->frame();
        // The title starts 24 points from the left edge on a tablet and 16 on a phone.
        EXPECT_DOUBLE_EQ(title.left(), pad ? 24 : 16);
        // Half a point of tolerance allows for rounding the frame: with a content height of 44 the
        // title's centre may lie from 21.5 to 22.5.
        EXPECT_NEAR(title.center().y(), cell->contentView()->bounds().height() / 2, 0.5);
        // The title is only as wide as its text needs and does not stretch across the row. The
        // preview picture takes its frame from the title, so this width matters there too.
        EXPECT_NEAR(title.width(), cell->textLabel()->sizeThatFits(QSizeF()).width(), 0.5);
    }
}

// A font file the machine has, copied into the fonts folder under `name`; empty when none.
QString installFontFile(const QString& name) {
    const QString candidate = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const QString folder = platform::Paths::applicationSupportRoot() + QLatin1Char('/') +
                           QLatin1String(QVFileManager::kFontsFolder);
    // mkpath also creates missing parent folders and succeeds when the folder is already there.
    QDir().mkpath(folder);
    // QFile::copy does not overwrite, so a file already present under this name gives the empty
    // result as well as a missing source does.
    if (!QFile::exists(candidate) || !QFile::copy(candidate, QDir(folder).filePath(name))) {
        return {};
    }
    return QDir(folder).filePath(name);
}

TEST_F(ReaderThemeTest, ARegisteredFontTitlesItsRowInItsOwnFace) {
    // A machine without this font file skips the test, as there is nothing to register.
    if (installFontFile(QStringLiteral("user-font.ttf")).isEmpty()) {
        GTEST_SKIP() << "no font file to register";
    }
    // The family name has to match the one stored inside the font file, because the title's font
    // is looked up by family and not by the name shown to the user.
    const ReaderFont user =
        font(5, QStringLiteral("我的字体"), QStringLiteral("DejaVu Sans"), "user-font.ttf");
    // Registering comes before the row is titled; the row can only use a face that is already
    // known at that moment.
    ASSERT_TRUE(ReaderManager::sharedManager().loadFont(user));
    auto cell = makeRow<ReaderDownloadCell>(320);
    cell->updateTextLabelWithFontInfo(user);
    relayout(*cell);
    EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("我的字体"));
    EXPECT_EQ(cell->textLabel()->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(platform::fontSize(cell->textLabel()->font()), 16);
    EXPECT_TRUE(cell->previewImageView()->isHidden());

    // Reuse must put the system font back, or a recycled row would show the next font's name in
    // this face.
    cell->prepareForReuse();
    EXPECT_EQ(cell->textLabel()->font().family(), platform::systemFont(16).family());
    // Registration lasts beyond the row, so it is undone here to keep later tests from finding
    // this font.
    ReaderManager::sharedManager().unloadFont(user);
}

// A font file of a family the interface's fonts do not know: a copy of an installed face
// with its family renamed in the name table (both the one-byte and the UTF-16 records).
QString installRenamedFontFile(const QString& name, const QByteArray& family) {
    QFile source(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    const QByteArray original = QByteArrayLiteral("DejaVu Sans");
    // The new family name must be exactly as long as the old one. A font file finds its tables and
    // names by stored offsets and lengths, so a longer or shorter name would shift everything
    // behind it. "Zozuru Test" and "DejaVu Sans" both have 11 characters.
    if (family.size() != original.size() || !source.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray bytes = source.readAll();
    // Name records in UTF-16 are big-endian, so each Latin letter becomes a zero byte followed by
    // the letter: "De" turns into 00 44 00 65.
    const auto utf16 = [](const QByteArray& latin) {
        QByteArray wide;
        for (const char c : latin) {
            wide.append('\0').append(c);
        }
        return wide;
    };
    // The two replacements cannot disturb each other: the wide form has a zero byte between its
    // letters, so the one-byte search never matches inside it.
    bytes.replace(utf16(original), utf16(family));
    bytes.replace(original, family);
    const QString folder = platform::Paths::applicationSupportRoot() + QLatin1Char('/') +
                           QLatin1String(QVFileManager::kFontsFolder);
    QDir().mkpath(folder);
    QFile target(QDir(folder).filePath(name));
    // A short write counts as a failure, so a truncated font is never handed to a test. The file
    // is closed when target goes out of scope, which puts the bytes on disk before the caller
    // registers the font.
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size()) {
        return {};
    }
    return target.fileName();
}

TEST_F(ReaderThemeTest, AFontKnownOnlyToTheFontRegistryStillTitlesItsRow) {
    // This family is installed nowhere, so the title can show it only through the font registered
    // below.
    const QByteArray family = QByteArrayLiteral("Zozuru Test");
    if (installRenamedFontFile(QStringLiteral("renamed.ttf"), family).isEmpty()) {
        GTEST_SKIP() << "no font file to rename";
    }
    const ReaderFont user =
        font(6, QStringLiteral("改名字体"), QString::fromLatin1(family), "renamed.ttf");
    auto cell = makeRow<ReaderDownloadCell>(320);
    // The first update runs before registration and must fall back to the system font; it shows
    // that the later result comes from loadFont.
    cell->updateTextLabelWithFontInfo(user);
    EXPECT_NE(cell->textLabel()->font().family(), QString::fromLatin1(family))
        << "not registered yet: the system font";
    ASSERT_TRUE(ReaderManager::sharedManager().loadFont(user));
    // The row is titled again after registration, and this second call picks up the new family.
    cell->updateTextLabelWithFontInfo(user);
    EXPECT_EQ(cell->textLabel()->font().family(), QString::fromLatin1(family));
    EXPECT_TRUE(cell->previewImageView()->isHidden());
    ReaderManager::sharedManager().unloadFont(user);
}

TEST_F(ReaderThemeTest, AFontNotDownloadedShowsItsPreviewPictureOverThePlainTitle) {
    auto cell = makeRow<ReaderDownloadCell>(320);
    // The row is locked before it gets a font, so the preview that appears later must take the
    // accent and not the plain text colour.
    cell->setLocked(true);
    // Any picture of the package stands for the preview picture named like the font.
    const QString pictured = QString::fromLatin1(ReaderListCell::kArrowImageName);
    // Without this picture the preview would stay hidden for lack of an image, and the checks
    // below would fail for an unrelated reason.
    ASSERT_FALSE(platform::Image::named(pictured).isNull());
    // The family cannot be found, so the row looks for a picture under the font's name, which here
    // is the name of the arrow picture.
    cell->updateTextLabelWithFontInfo(
        font(1, pictured, QStringLiteral("No Such Family GB18030"), "fzlth_gb18030.ttf"));
    relayout(*cell);
    platform::ImageView* preview = cell->previewImageView();
    EXPECT_EQ(cell->textLabel()->font().family(), platform::systemFont(16).family());
    EXPECT_EQ(platform::fontSize(cell->textLabel()->font()), 16);
    EXPECT_FALSE(preview->isHidden());
    // A template picture is drawn in the view's tint, which is what lets the preview follow the
    // locked colour.
    EXPECT_TRUE(preview->image().isTemplate());
    // The preview lies exactly over the title and is filled with the row's background colour, so
    // the plain title underneath does not show through.
    EXPECT_EQ(preview->frame(), cell->textLabel()->frame());
    EXPECT_EQ(preview->tintColor(), chrome(Key::ReaderColorKeyAccent));
    EXPECT_EQ(preview->backgroundColor(), chrome(Key::ReaderColorKeyBackground));

    // No picture of that name: the plain title shows.
    cell->updateTextLabelWithFontInfo(font(2, QStringLiteral("无图字体"), QString(), "x.ttf"));
    relayout(*cell);
    EXPECT_TRUE(preview->isHidden());
    EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("无图字体"));
    EXPECT_EQ(cell->textLabel()->font().family(), platform::systemFont(16).family());

    // A long name stays clear of the download button.
    cell->setDownloadBtnShow(true);
    cell->updateTextLabelWithFontInfo(
        font(0, QStringLiteral("一个名字很长很长很长很长很长很长很长很长很长的字体"), QString()));
    relayout(*cell);
    EXPECT_LE(cell->textLabel()->frame().right(), cell->downloadBtn()->frame().left());
    cell->setDownloadBtnShow(false);

    // Once drawable the picture goes away.
    cell->updateTextLabelWithFontInfo(font(0, pictured, QString()));
    EXPECT_TRUE(preview->isHidden());
    EXPECT_TRUE(preview->image().isNull());
}

// ---- The person row ----

TEST_F(ReaderThemeTest, APersonRowShowsTheAuthorAndTheNoteCount) {
    for (const bool pad : {false, true}) {
        DeviceProfile::Override device(pad ? QStringLiteral("tablet") : QStringLiteral("phone"));
        // The row is asked for the Subtitle style and must still come out as Default, because its
        // texts come from the avatar view and not from the cell's own labels.
        ReaderUserCell cell(platform::TableViewCell::CellStyle::Subtitle);
        EXPECT_EQ(cell.style(), platform::TableViewCell::CellStyle::Default);
        // The fixed sizes depend on the device: 92 high with texts from 108 on a tablet, 64 high
        // with texts from 72 on a phone.
        EXPECT_EQ(ReaderUserCell::cellHeight(), pad ? 92 : 64);
        EXPECT_EQ(ReaderUserCell::textLeftMargin(), pad ? 108 : 72);
        const qreal width = pad ? 768 : 320;
        cell.setFrame(QRectF(0, 0, width, ReaderUserCell::cellHeight()));
        RXUser author;
        author.setNickName(QStringLiteral("读书人"));
        cell.updateViewWithAuthor(author);
        AvatarListView* row = cell.avatarListView();
        EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("读书人"));
        EXPECT_FALSE(row->avatarView()->image().isNull()) << "the default avatar meanwhile";

        struct Case {
            qint64 count;
            const char* text;
        };
        // A count of zero or less gives an empty line, not "0". The positive counts come first, so
        // the empty result also shows that the earlier text is cleared.
        const Case cases[] = {{3, "共 3 条笔记"}, {1, "共 1 条笔记"}, {0, ""}, {-2, ""}};
        for (const Case& c : cases) {
            cell.updateNoteCount(c.count);
            EXPECT_EQ(row->subLabel()->text(), QString::fromUtf8(c.text)) << c.count;
        }

        relayout(cell);
        EXPECT_EQ(row->frame().size(), cell.contentView()->bounds().size());
        const QRectF arrow = cell.accessoryView()->frame();
        // The arrow ends at the row's right margin: 768 - 24 = 744 on a tablet and 320 - 16 = 304
        // on a phone. Its centre is at half the height, 46 or 32.
        EXPECT_DOUBLE_EQ(arrow.right(), width - (pad ? 24 : 16));
        EXPECT_DOUBLE_EQ(arrow.center().y(), ReaderUserCell::cellHeight() / 2);
        // The avatar view has an arrow of its own. It stays hidden because the cell already shows
        // one as its accessory, and the row would otherwise have two.
        EXPECT_TRUE(row->arrow()->isHidden());
    }
}

TEST_F(ReaderThemeTest, APersonRowTakesTheReaderColours) {
    inDayAndNight([](qint64 theme) {
        ReaderUserCell cell;
        AvatarListView* row = cell.avatarListView();
        // The avatar's border is the separator colour at a quarter of full opacity.
        QColor border = chrome(Key::ReaderColorKeySeparator);
        border.setAlphaF(0.25);
        EXPECT_EQ(row->avatarView()->borderColor(), border) << theme;
        EXPECT_EQ(row->avatarView()->backgroundColor(), chrome(Key::ReaderColorKeyFill));
        EXPECT_GT(row->avatarView()->cornerRadius(), 0);
        EXPECT_EQ(row->titleLabel()->textColor(), chrome(Key::ReaderColorKeyText));
        EXPECT_EQ(row->subLabel()->textColor(), chrome(Key::ReaderColorKeySecondaryText));
        EXPECT_EQ(cell.bgColor(), chrome(Key::ReaderColorKeyBackground));
        auto* arrow = qobject_cast<platform::ImageView*>(cell.accessoryView());
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(inkOf(arrow->image()), chrome(Key::ReaderColorKeySecondaryText)) << theme;
        EXPECT_EQ(arrow->backgroundColor(), QColor(Qt::transparent));
    });
}

// ---- The reader's download button ----

TEST_F(ReaderThemeTest, TheDownloadButtonsSchemeIsReadAtEveryCall) {
    // One button lives through both themes, so a scheme remembered from its construction would
    // fail in the second.
    RDownloadBtn button;
    inDayAndNight([&button](qint64 theme) {
        const auto scheme = button.colorScheme();
        ASSERT_EQ(scheme.size(), 3u);
        EXPECT_EQ(scheme.at(0), chrome(Key::ReaderColorKeyAccent)) << theme;
        EXPECT_EQ(scheme.at(1), chrome(Key::ReaderColorKeyText)) << theme;
        EXPECT_EQ(scheme.at(2), chrome(Key::ReaderColorKeyDisabled)) << theme;
        // The type is an index into the scheme: 0 accent, 1 text, 2 disabled. Counting down leaves
        // the button at type 0, which the edition checks below rely on.
        for (const int type : {2, 1, 0}) {
            button.setCType(type);
            EXPECT_EQ(button.tintColor(), scheme.at(type)) << theme << " type " << type;
        }
    });
    {
        uitest::EditionSwitch enterprise;
        EXPECT_EQ(button.colorScheme().at(0), uitest::kEnterpriseColor);
        // The type is not set again after the edition changed, so the button must have updated its
        // tint on its own.
        EXPECT_EQ(button.tintColor(), uitest::kEnterpriseColor) << "follows the edition";
    }
    // The switch ended with the block above, and the tint returns to the accent of the night theme
    // that the helper left on.
    EXPECT_EQ(button.tintColor(), chrome(Key::ReaderColorKeyAccent));
}

} // namespace

} // namespace themingcellstest
