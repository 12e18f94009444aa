#include "src/download/Downloads.h"

void Downloads::installIntoApp() {
    // (State store: install the download bookkeeping provider here.)
    // (Reader fonts: install the font downloader and the prompt here.)
    // (Font packages: install the panel factory here.)
}
