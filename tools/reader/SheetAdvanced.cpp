// `reader --sheet advanced`: the advanced reading settings over the page, presented as the
// reading screen's settings sheet presents them (a form sheet in the app's navigation
// controller). Fonts chosen there reach the page when the screen closes.

#include "app/NKNavigationController.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "reader-tools/ReaderSettingsVC.h"
#include "tools/reader/ReaderSheets.h"

namespace {

const readertool::SheetRegistrar
    kAdvanced("advanced",
              "advanced reading settings: reader font, fonts to download, page-turn mode",
              [](ReadBookViewController* reader) {
                  auto* navigation = new NKNavigationController(new ReaderSettingsVC);
                  navigation->setModalPresentationStyle(
                      platform::ViewController::ModalPresentationStyle::FormSheet);
                  reader->presentViewController(navigation, true);
              });

} // namespace
