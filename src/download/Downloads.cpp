#include "src/download/Downloads.h"

#include "src/download/DownloadStateForwarder.h"
#include "src/download/FontDownloadPanelFactory.h"
#include "src/download/FontDownloadViewController.h"
#include "src/download/ReaderFontDownloader.h"
#include "src/download/ReaderFontPrompting.h"

#include <memory>

void Downloads::installIntoApp() {
    DownloadStateProvider::install(std::make_shared<DownloadStateForwarder>());
    ReaderFontDownloading::setShared(std::make_unique<ReaderFontDownloader>());
    FontDownloadPrompting::setShared(std::make_unique<ReaderFontPrompting>());
    FontDownloadPanelFactory::install(FontDownloadViewController::panelFactory());
}
