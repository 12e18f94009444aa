#include "pdf/VerticalGsubRegistry.h"

#include <mupdf/fitz.h>

#include <vector>

VerticalGsubRegistry& VerticalGsubRegistry::shared() {
    // Never destroyed: renders still running while the process exits read it.
    static auto* const registry = new VerticalGsubRegistry;
    return *registry;
}

std::shared_ptr<const VerticalGsub> VerticalGsubRegistry::find(fz_font* font) const {
    const std::lock_guard lock(mutex_);
    const auto found = records_.find(font);
    return found == records_.end() ? nullptr : found->second;
}

std::shared_ptr<const VerticalGsub>
VerticalGsubRegistry::insert(fz_context* ctx, fz_font* font,
                             std::shared_ptr<const VerticalGsub> gsub) {
    const std::lock_guard lock(mutex_);
    const auto [record, inserted] = records_.try_emplace(font, std::move(gsub));
    if (inserted) {
        fz_keep_font(ctx, font);
    }
    return record->second;
}

void VerticalGsubRegistry::drop(fz_context* ctx, fz_font* font) {
    std::vector<fz_font*> released;
    {
        const std::lock_guard lock(mutex_);
        if (font == nullptr) {
            for (const auto& record : records_) {
                released.push_back(record.first);
            }
            records_.clear();
        } else if (records_.erase(font) != 0) {
            released.push_back(font);
        }
    }
    // Letting a font go may free it, which takes MuPDF's own locks: done outside ours.
    for (fz_font* each : released) {
        fz_drop_font(ctx, each);
    }
}
