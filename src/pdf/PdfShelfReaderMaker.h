#pragma once
// The PDF reading screen as the shelf makes it (installed at start and by tests).

#include "src/controller/bookshelf/PdfReaderMaker.h"

class PdfShelfReaderMaker : public PdfReaderMaker {
public:
    static void install();

    BaseReadBookVC* makeReader(const std::shared_ptr<BookModel>& book,
                               OpenBookDelegate* delegate) override;
    bool isPdfReader(const BaseReadBookVC& reader) const override;
    platform::Image screenshotImg(BaseReadBookVC& reader) override;
    void detach(BaseReadBookVC& reader) override;
};
