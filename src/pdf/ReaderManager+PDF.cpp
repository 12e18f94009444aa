/*
 * Gives the reader manager the process-wide MuPDF context, made on first use.
 */
#include "controller/bookshelf/read/ReaderManager.h"

#include "pdf/PdfContext.h"

fz_context* ReaderManager::ctx() {
    return pdf::sharedContext();
}
