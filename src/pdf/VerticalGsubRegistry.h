#pragma once
// The vertical substitutions read so far, one record per font, shared by every thread that
// draws. A record keeps a reference on its font, so the font (and the key) lives until the
// record is dropped.

#include "pdf/VerticalGsub.h"

#include <memory>
#include <mutex>
#include <unordered_map>

struct fz_context;
struct fz_font;

class VerticalGsubRegistry {
public:
    static VerticalGsubRegistry& shared();

    // The font's record, or none when it has not been read.
    std::shared_ptr<const VerticalGsub> find(fz_font* font) const;
    // Keeps `gsub` as the font's record unless another thread stored one first; the record
    // kept either way.
    std::shared_ptr<const VerticalGsub> insert(fz_context* ctx, fz_font* font,
                                               std::shared_ptr<const VerticalGsub> gsub);
    // Drops the font's record and its reference; every record for NULL.
    void drop(fz_context* ctx, fz_font* font);

private:
    mutable std::mutex mutex_;
    std::unordered_map<fz_font*, std::shared_ptr<const VerticalGsub>> records_;
};
