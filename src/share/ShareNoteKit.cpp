/*
 * Keeps one process-wide maker in a function-local static, built on first use, and passes each
 * request for a job on to it.
 */
#include "share/ShareNoteKit.h"

namespace {

ShareNoteKit::Maker& installedMaker() {
    static ShareNoteKit::Maker maker;
    return maker;
}

} // namespace

std::shared_ptr<ShareNoteKit> ShareNoteKit::initWithNote(std::shared_ptr<BookNoteItem> note,
                                                         std::shared_ptr<BookModel> ebook) {
    const Maker& maker = installedMaker();
    return maker ? maker(std::move(note), std::move(ebook)) : nullptr;
}

void ShareNoteKit::install(Maker maker) {
    installedMaker() = std::move(maker);
}
