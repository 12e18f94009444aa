/*
 * Keeps the book and, by default, reports no needed fonts.
 */
#include "download/FontChecker.h"

#include <utility>

FontChecker::FontChecker(std::shared_ptr<BookModel> bookModel)
    : bookModel_(std::move(bookModel)) {}

QStringList FontChecker::checkNeedFonts() {
    return {};
}
