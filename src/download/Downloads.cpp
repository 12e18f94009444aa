#include "src/download/Downloads.h"

#include "src/download/DownloadStateForwarder.h"

#include <memory>

void Downloads::installIntoApp() {
    DownloadStateProvider::install(std::make_shared<DownloadStateForwarder>());
    // (Reader fonts: install the font downloader and the prompt here.)
    // (Font packages: install the panel factory here.)
}
