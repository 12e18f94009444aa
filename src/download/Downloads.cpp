#include "src/download/Downloads.h"

#include "src/download/FontDownloadPanelFactory.h"
#include "src/download/FontDownloadViewController.h"

void Downloads::installIntoApp() {
    // (State store: install the download bookkeeping provider here.)
    // (Reader fonts: install the font downloader and the prompt here.)
    FontDownloadPanelFactory::install(FontDownloadViewController::panelFactory());
}
