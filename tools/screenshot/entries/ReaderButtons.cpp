// Screenshot entries of the reader's top bar and of the battery and clock at the foot of a
// page: each panel is the top (or foot) of a reading view in a window of the device in use,
// the bar themed through its bindings as the reading screen binds it.

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "reader-tools/NightModeBtn.h"
#include "reader-tools/ReadBatteryAndTime.h"
#include "reader-tools/ReadOptionBtn.h"
#include "reader-tools/ReaderNavigationBar.h"
#include "reader-tools/ReaderSettingSwitchView.h"
#include "reader-tools/ReaderThemeObj.h"
#include "reader-tools/UnSimplifiedModeBtn.h"
#include "reader-tools/VNJumpBtn.h"
#include "reader-tools/VNSlider.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "ui/ReaderBaseView.h"
#include "ui/VNThemeObj.h"

#include <QtGui/QPainter>

#include <functional>
#include <vector>

namespace readerbuttonsentry {

namespace {

using Key = ReaderManager::ReaderColorKey;
using platform::Application;
using platform::Window;

const QString kPageText = QStringLiteral(
    "第一回　甄士隐梦幻识通灵　贾雨村风尘怀闺秀。此开卷第一回也。作者自云：因曾历过一番梦幻之后，"
    "故将真事隐去，而借“通灵”之说，撰此《石头记》一书也。");

// The reader in a theme while it lives: an EPUB book is being read, so night is in force.
class ReaderTheme {
public:
    explicit ReaderTheme(qint64 theme)
        : before_(ReaderManager::sharedManager().readerTheme()) {
        ReaderManager::sharedManager().setIsReadingEpub(true);
        ReaderManager::sharedManager().setReaderTheme(theme);
    }
    ~ReaderTheme() { ReaderManager::sharedManager().setReaderTheme(before_); }
    ReaderTheme(const ReaderTheme&) = delete;
    ReaderTheme& operator=(const ReaderTheme&) = delete;

private:
    qint64 before_;
};

// The status bar turned while it lives.
class Turned {
public:
    explicit Turned(Application::Orientation orientation)
        : before_(Application::shared().statusBarOrientation()) {
        Application::shared().setStatusBarOrientation(orientation);
    }
    ~Turned() { Application::shared().setStatusBarOrientation(before_); }
    Turned(const Turned&) = delete;
    Turned& operator=(const Turned&) = delete;

private:
    Application::Orientation before_;
};

// A reading view over the whole window: the page colour and a paragraph of text.
// On a tablet the reading view lies under the status bar (its 44-point bar has no strip for
// it); on a phone it runs under the status bar, which its taller bar makes room for.
ReaderBaseView* addPage(Window& window, qreal textTop) {
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    QRectF area = window.bounds();
    if (device.isPad()) {
        area.setTop(device.applicationFrame().top());
    }
    // The status bar's strip over the reader's chrome colour.
    window.setBackgroundColor(
        ReaderManager::sharedManager().colorWithKey(Key::ReaderColorKeyBackground));
    auto* page = new ReaderBaseView(area);
    page->changeableObjs()->push_back(ReaderThemeObj::target(static_cast<platform::View*>(page),
                                                             &platform::View::setBackgroundColor,
                                                             Key::ReaderColorKeyBackground));
    const qreal margin = platform::DeviceProfile::current().isPad() ? 48 : 20;
    auto* text = new platform::Label(QRectF(margin, textTop, area.width() - 2 * margin, 200));
    text->setNumberOfLines(0);
    text->setFont(platform::systemFont(18));
    text->setText(kPageText);
    text->sizeToFit();
    page->addSubview(text);
    page->changeableObjs()->push_back(
        ReaderThemeObj::target(text, &platform::Label::setTextColor, Key::ReaderColorKeyText));
    window.addSubview(page);
    return page;
}

// The top bar the reading screen makes: 44 high on a tablet, on a phone 64 upright and 52
// turned; back and bookmark always, buy for a book read without owning it, and read-aloud
// and search as the EPUB screen asks for them.
void addTopBar(Window& window, ReaderBaseView& page, bool buy) {
    const bool pad = platform::DeviceProfile::current().isPad();
    const qreal height = pad ? 44 : ReaderNavigationBar::isStatusBarPortrait() ? 64 : 52;
    auto* bar = new ReaderNavigationBar(QRectF(0, 0, window.bounds().width(), height));
    page.addSubview(bar);
    VNThemeObjList& bindings = *page.changeableObjs();
    bindings.push_back(VNThemeObj::target(
        static_cast<PopupNavigationBar*>(bar), &PopupNavigationBar::setBGImage,
        Key::ReaderColorKeyBackground, QString::fromLatin1(PopupNavigationBar::kBackgroundImage)));
    bindings.push_back(
        VNThemeObj::target(bar->backBtn(), &VNSimpleBtn::setTintColor, Key::ReaderColorKeyText));
    bindings.push_back(VNThemeObj::target(bar->bookMarkBtn(), &VNSimpleBtn::setTintColor,
                                          Key::ReaderColorKeyText));
    if (buy) {
        bar->buyBtn();
    }
    bindings.push_back(VNThemeObj::target(bar->audioBtn(), &ReaderAudioBtn::updateTintColor, 0));
    bindings.push_back(VNThemeObj::target(bar->searchBtn(), &ReaderAudioBtn::updateTintColor, 0));
    bar->setNeedsLayout();
}

struct Panel {
    QString caption;
    // The reader's theme and the status bar's orientation while the panel is drawn and shot.
    qint64 theme;
    Application::Orientation orientation;
    std::function<void(Window&)> draw;
    // The part of the window kept, in points; the whole width.
    std::function<QRectF(const QRectF& window)> crop;
};

// Each panel drawn into a fresh key window, cropped, and stacked with its caption above it.
QImage renderStrips(const std::vector<Panel>& panels) {
    screenshot::StillFrame still;
    const qreal scale = platform::Screen::mainScreen().scale();
    const int gap = 12;
    const int captionHeight = int(22 * scale);
    std::vector<std::pair<QString, QImage>> strips;
    int width = 0;
    int height = gap;
    for (const Panel& panel : panels) {
        const Turned turn(panel.orientation);
        const ReaderTheme themed(panel.theme);
        Window window;
        window.makeKeyAndVisible();
        panel.draw(window);
        const QImage shot = screenshot::snapshot(window);
        const QRectF area = panel.crop(window.bounds());
        const QImage strip = shot.copy(QRectF(area.topLeft() * scale, area.size() * scale)
                                           .toAlignedRect()
                                           .intersected(shot.rect()));
        strips.emplace_back(panel.caption, strip);
        width = std::max(width, strip.width());
        height += captionHeight + strip.height() + gap;
    }
    QImage sheet(width + 2 * gap, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(226, 226, 226));
    QPainter painter(&sheet);
    QFont font = platform::systemFont(13 * scale);
    painter.setFont(font);
    int y = gap;
    for (const auto& [caption, strip] : strips) {
        painter.setPen(QColor(80, 80, 80));
        painter.drawText(QRect(gap, y, width, captionHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         caption);
        y += captionHeight;
        painter.drawImage(QPoint(gap, y), strip);
        y += strip.height() + gap;
    }
    return sheet;
}

QRectF topOf(const QRectF& window) {
    return QRectF(0, 0, window.width(), std::min(window.height(), qreal(140)));
}

// Every binding of the page applied now, as the screen does when it is shown.
void applyBindings(ReaderBaseView& page) {
    for (const auto& binding : *page.changeableObjs()) {
        binding->applyChanges();
    }
}

std::function<void(Window&)> topBar(bool buy) {
    return [buy](Window& window) {
        ReaderBaseView* page = addPage(window, 80);
        addTopBar(window, *page, buy);
        applyBindings(*page);
    };
}

const screenshot::Entry kTopBar(
    "reader-top-bar",
    "The reader's top bar on a page: back, buy, search, read-aloud and bookmark in day and "
    "night; on a phone also turned, with the buttons in the 32-point row of a 52-point bar; "
    "and the owner asking only for back and bookmark",
    [] {
        const auto upright = Application::Orientation::Portrait;
        const auto turnedRight = Application::Orientation::LandscapeRight;
        const qint64 night = ReaderManager::kNightTheme;
        std::vector<Panel> panels = {
            {QStringLiteral("Day, with the buy button"), 1, upright, topBar(true), topOf},
            {QStringLiteral("Night, with the buy button"), night, upright, topBar(true), topOf},
            {QStringLiteral("Theme 3, an owned book (no buy button)"), 3, upright, topBar(false),
             topOf},
        };
        if (!platform::DeviceProfile::current().isPad()) {
            panels.push_back({QStringLiteral("Turned: the 32-point row of a 52-point bar, day"), 1,
                              turnedRight, topBar(true), topOf});
            panels.push_back({QStringLiteral("Turned: the 32-point row, night"), night, turnedRight,
                              topBar(true), topOf});
        } else {
            panels.push_back({QStringLiteral("Turned, night: the tablet keeps its 44-point row"),
                              night, turnedRight, topBar(true), topOf});
        }
        return renderStrips(panels);
    });

// ---- Battery and clock ----

void drawGauges(Window& window) {
    ReaderBaseView* page = addPage(window, 20);
    const QRectF area = page->bounds();
    const struct {
        double level;
        const char* time;
        const char* label;
    } gaugesShown[] = {
        {0.5, "09:41", "50 %"},
        {-1, "21:07", "unknown (-1): full"},
        {0.1, "23:59", "10 %"},
    };
    qreal y = area.height() - 100;
    for (const auto& shown : gaugesShown) {
        auto* gauge = new ReadBatteryAndTime(QRectF(area.width() - 84, y, 64, 12));
        gauge->setSysTime(QString::fromLatin1(shown.time));
        gauge->setReadBatteryLevel(shown.level);
        page->addSubview(gauge);
        // The page view binds the gauge to its secondary text colour.
        page->changeableObjs()->push_back(ReaderThemeObj::target(
            gauge, &ReadBatteryAndTime::setTintColor, Key::ReaderColorKeySecondaryText));
        auto* label = new platform::Label(QRectF(20, y - 2, 200, 16));
        label->setFont(platform::systemFont(12));
        label->setText(QString::fromLatin1(shown.label));
        page->addSubview(label);
        page->changeableObjs()->push_back(ReaderThemeObj::target(
            label, &platform::Label::setTextColor, Key::ReaderColorKeySecondaryText));
        y += 28;
    }
    applyBindings(*page);
}

QRectF footOf(const QRectF& window) {
    return QRectF(0, window.height() - 116, window.width(), 100);
}

const screenshot::Entry kBattery(
    "reader-battery-clock",
    "The clock and battery gauge at the foot of a page at 50 %, unknown (a full bar) and 10 %, "
    "in day and night, tinted with the page's secondary text colour",
    [] {
        return renderStrips({
            {QStringLiteral("Day"), 1, Application::Orientation::Portrait, drawGauges, footOf},
            {QStringLiteral("Night"), ReaderManager::kNightTheme,
             Application::Orientation::Portrait, drawGauges, footOf},
        });
    });

// ---- The small buttons ----

// A bottom bar's worth of the reader's buttons on the chrome colour: the slider with the jump
// button in each state, the option buttons, the night-mode button as the theme, the text-form
// toggle both ways and a switch row, bound as their owners bind them.
void drawButtons(Window& window) {
    ReaderBaseView* page = addPage(window, 20);
    const QRectF area = page->bounds();
    const bool pad = platform::DeviceProfile::current().isPad();
    VNThemeObjList& bindings = *page->changeableObjs();
    auto* bar = new ReaderBaseView(QRectF(0, area.height() - 260, area.width(), 260));
    bar->setBackgroundColor(
        ReaderManager::sharedManager().colorWithKey(Key::ReaderColorKeyBackground));
    page->addSubview(bar);

    const qreal side = pad ? 24 : 12;
    auto* slider =
        new VNSlider(QRectF(side, 20, area.width() - 3 * side - 3 * 48, platform::Slider::kHeight));
    slider->setValue(0.35f);
    bar->addSubview(slider);
    bindings.push_back(
        VNThemeObj::target(slider, &VNSlider::setMinimumTrackTintColor, Key::ReaderColorKeyAccent));
    qreal x = slider->frame().right() + side / 2;
    for (qint32 state : {qint32(VNJumpBtn::JumpStateBack), qint32(VNJumpBtn::JumpStateForward),
                         qint32(VNJumpBtn::JumpStateNone)}) {
        auto* jump = new VNJumpBtn(QRectF(x, 13, 48, 44));
        jump->setJumpState(VNJumpBtn::JumpStateForward);
        jump->setJumpState(state);
        bar->addSubview(jump);
        bindings.push_back(
            VNThemeObj::target(jump, &VNSimpleBtn::setTintColor, Key::ReaderColorKeyText));
        x += 48;
    }

    std::vector<std::unique_ptr<ReadOptionBtn>> options;
    options.push_back(ReadOptionBtnTOC());
    options.push_back(ReadOptionBtnSetting(QStringLiteral("设置")));
    options.push_back(ReadOptionBtnNote());
    options.push_back(ReadOptionBtnMore());
    const qreal step = (area.width() - 2 * side) / qreal(options.size());
    for (size_t i = 0; i < options.size(); ++i) {
        ReadOptionBtn* option = options[i].release();
        QRectF frame = option->frame();
        frame.moveTopLeft(QPointF(side + step * i + (step - frame.width()) / 2, 70));
        option->setFrame(frame);
        bar->addSubview(option);
        bindings.push_back(
            VNThemeObj::target(option, &VNSimpleBtn::setTintColor, Key::ReaderColorKeyText));
    }

    // Off in the day, on at night: it mirrors the reader.
    auto* night = new NightModeBtn(QRectF(side, 130, 60, 60));
    bar->addSubview(night);
    auto* simplified = new UnSimplifiedModeBtn(QRectF(side + 90, 145, 30, 30));
    bar->addSubview(simplified);
    auto* traditional = new UnSimplifiedModeBtn(QRectF(side + 130, 145, 30, 30));
    traditional->setIsOnState(true);
    bar->addSubview(traditional);

    auto* row = new ReaderSettingSwitchView(QRectF(0, 200, area.width(), pad ? 48 : 44));
    row->setName(QStringLiteral("纵向翻页"));
    row->sBtn()->setOn(true);
    bar->addSubview(row);
    applyBindings(*page);
}

QRectF bottomOf(const QRectF& window) {
    return QRectF(0, window.height() - 262, window.width(), 262);
}

const screenshot::Entry kButtons(
    "reader-buttons",
    "The reader's small buttons in day and night: the slider with the jump button back, forward "
    "and disabled; the catalogue, settings, notes and more buttons; the night-mode button (off "
    "by day, on at night); the simplified and traditional toggle; a switch row",
    [] {
        return renderStrips({
            {QStringLiteral("Day"), 1, Application::Orientation::Portrait, drawButtons, bottomOf},
            {QStringLiteral("Night"), ReaderManager::kNightTheme,
             Application::Orientation::Portrait, drawButtons, bottomOf},
        });
    });

} // namespace

} // namespace readerbuttonsentry
