#pragma once
// Answers which font packages a book needs and the device lacks, before the book is drawn.
// This base needs none; a reader whose books name fonts refines checkNeedFonts().

#include <QtCore/QStringList>

#include <memory>

class BookModel;

class FontChecker {
public:
    explicit FontChecker(std::shared_ptr<BookModel> bookModel);
    virtual ~FontChecker() = default;
    FontChecker(const FontChecker&) = delete;
    FontChecker& operator=(const FontChecker&) = delete;

    const std::shared_ptr<BookModel>& bookModel() const { return bookModel_; }

    // The names of the packages to fetch; empty when nothing is needed.
    virtual QStringList checkNeedFonts();

private:
    const std::shared_ptr<BookModel> bookModel_;
};
