#pragma once
// The MuPDF context the PDF reader shares, and the per-thread clones every MuPDF call runs on.
// The shared context is made once with lock callbacks; each thread that calls MuPDF works on
// a clone of its own (MuPDF contexts are not to be used by two threads at once), made on the
// thread's first call and dropped when the thread ends.

#include <mutex>

struct fz_context;

namespace pdf {

// The shared context (what ReaderManager::ctx() answers): default allocator, the lock
// callbacks, a resource store of round(physical memory in MiB / 64) x 8 MiB. Made on first
// use; none when it cannot be made (the next call tries again). Never freed.
fz_context* sharedContext();

// The calling thread's clone of `base` (a context made by sharedContext()), made on the
// thread's first call for that base and kept until the thread ends; none when it cannot be
// made. Clones are found by the base's address, so a base must outlive the threads using it.
fz_context* threadContext(fz_context* base);

// The lock the process-wide font table and loaded-font cache share.
std::recursive_mutex& fontTableMutex();

} // namespace pdf
