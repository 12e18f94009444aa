/*
 * Holds the single factory in a function-local static, so it exists by the time install() or
 * installed() first touches it.
 */
#include "controller/bookshelf/read/PDFReaderFactory.h"

namespace {

std::unique_ptr<PDFReaderFactory>& installedFactory() {
    static std::unique_ptr<PDFReaderFactory> factory;
    return factory;
}

} // namespace

PDFReaderFactory* PDFReaderFactory::installed() {
    return installedFactory().get();
}

void PDFReaderFactory::install(std::unique_ptr<PDFReaderFactory> factory) {
    installedFactory() = std::move(factory);
}
