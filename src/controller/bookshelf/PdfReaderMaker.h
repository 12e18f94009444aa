#pragma once
// How the shelf reaches the PDF reading screen, which lives in the PDF library built on top of
// the app: the PDF library installs its maker (PdfShelfReaderMaker); without one a PDF opens
// in no screen and the opening ends as a failed load. Main thread.

#include "src/data/InstalledProvider.h"

#include "platform/views/Image.h"

#include <memory>

class BaseReadBookVC;
class BookModel;
class OpenBookDelegate;

class PdfReaderMaker : public InstalledProvider<PdfReaderMaker> {
public:
    virtual ~PdfReaderMaker() = default;
    // A PDF reading screen of `book` reporting to `delegate`; nobody holds it yet.
    virtual BaseReadBookVC* makeReader(const std::shared_ptr<BookModel>& /*book*/,
                                       OpenBookDelegate* /*delegate*/) {
        return nullptr;
    }
    // Whether `reader` is a PDF reading screen.
    virtual bool isPdfReader(const BaseReadBookVC& /*reader*/) const { return false; }
    // The PDF screen's picture of its page.
    virtual platform::Image screenshotImg(BaseReadBookVC& /*reader*/) { return {}; }
    // The PDF screen stops reporting to the shelf.
    virtual void detach(BaseReadBookVC& /*reader*/) {}
};
