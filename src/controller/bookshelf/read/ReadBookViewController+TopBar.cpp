// The EPUB screen's part of the top bar: the search button, and the audio button that reads
// the book aloud when the book has no audio tracks of its own.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/ShellManagers.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "reader-tools/ReaderNavigationBar.h"
#include "ui/VNThemeObj.h"

namespace {

// Fits the shared top bar to this screen in two steps: the items are set up once, then the audio
// button is turned into a read-aloud button if the book has no tracks. Both steps register theme
// entries in the list of changeable objects, so that the button tints and the read-aloud style
// follow a colour change.
constexpr char kReadAloudImageName[] = "Reader_Btn_Read";

} // namespace

void ReadBookViewController::setupTopNaviBarItems() {
    // An existing bar means the setup has run. Running it again would add the theme entry to the
    // list a second time.
    if (topNaviBar()) {
        return;
    }
    // Has to come first: the lines below use the bar without a null check and rely on the base
    // class having made it.
    BaseReadBookVC::setupTopNaviBarItems();
    ReaderSearchBtn* search = topNaviBar()->searchBtn();
    search->addTarget(this, &ReadBookViewController::onTapSearchBtn,
                      platform::Control::TouchUpInside);
    changeableObjs()->push_back(VNThemeObj::target(search, &ReaderAudioBtn::updateTintColor,
                                                   ReaderManager::ReaderColorKeyBackground));
    topNaviBar()->audioBtn();
    applyChangeableObjs();
}

// Does nothing before setupTopNaviBarItems has made the bar, and leaves the audio button alone
// when there is at least one track.
void ReadBookViewController::setupReadAloudButton() {
    ShellManagers& managers = ShellManagers::shared();
    if (!topNaviBar() || managers.audioTrackCount() > 0) {
        return;
    }
    ReaderAudioBtn* audio = topNaviBar()->audioBtn();
    audio->setBtnImage(platform::Image::named(QString::fromLatin1(kReadAloudImageName)));
    // Tints the new image straight away, because the entries added below are not applied in this
    // method.
    audio->updateTintColor();
    audio->addTarget(
        this,
        [](platform::Control*, platform::Event*) { ShellManagers::shared().openAudioStyle(); },
        platform::Control::TouchUpInside);
    changeableObjs()->push_back(VNThemeObj::target(audio, &ReaderAudioBtn::updateTintColor,
                                                   ReaderManager::ReaderColorKeyText));
    // This entry targets the screen rather than a button, passing a change of the background
    // colour on to the read-aloud style.
    changeableObjs()->push_back(VNThemeObj::target(this,
                                                   &ReadBookViewController::onReadAloudThemeChanged,
                                                   ReaderManager::ReaderColorKeyBackground));
    managers.setReadAloudScrollView(this);
}

void ReadBookViewController::onReadAloudThemeChanged() {
    ShellManagers::shared().readAloudThemeChanged();
}
