// `--sheet custom-colours`: the custom colours section as the only section of the reader's
// action sheet over the page, as the more-colours sheet's "custom colours" button opens it.
// Each pick switches the page to the custom colours at once; a press outside closes the sheet.

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "reader-tools/ReaderCustomColorPicker.h"
#include "tools/reader/ReaderSheets.h"
#include "ui/ZMActionSheet.h"
#include "ui/ZMActionSheetSection.h"

namespace {

void openCustomColours(ReadBookViewController* reader) {
    platform::View* over = reader->view();
    auto* picker =
        new ReaderCustomColorPicker(QRectF(0, 0, ReaderCustomColorPicker::widthInView(over), 0));
    ZMActionSheet* sheet =
        ZMActionSheet::actionSheetWithSections({ZMActionSheetSection::withView(picker)});
    sheet->setOutsidePressBlock([](ZMActionSheet* shown) { shown->dismissAnimated(true); });
    sheet->showInView(over, true);
}

const readertool::SheetRegistrar registrar("custom-colours",
                                           "the background and text colour picker (custom colours)",
                                           openCustomColours);

} // namespace
