#pragma once
// Told by a book row with a download button that its button was tapped, with the button, the
// row's book and what the tap asks for: 0 start or resume the download, 1 cancel the waiting or
// running download, 2 read the book (DownloadBtn::EventState). Main thread.

#include <memory>

class BookModel;
class DownloadBtn;

class BoughtBookOneColCellDelegate {
public:
    virtual ~BoughtBookOneColCellDelegate() = default;
    virtual void OnTabDownload(DownloadBtn* button, const std::shared_ptr<BookModel>& bookMolel,
                               unsigned event) = 0;
};
