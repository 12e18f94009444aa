/*
 * Builds an fz_device whose callbacks append their own names to a Recording owned by the caller,
 * so that a test can compare the order in which calls arrive. MuPDF hands each callback the
 * fz_device base, and recordingOf casts it back to the derived struct to reach the recording.
 * Filled text also leaves one glyph id and one writing mode per item, while the other text calls
 * leave just their name. Device functions not set here stay null, and MuPDF skips those, so such
 * calls leave no trace.
 */
#pragma once
// A MuPDF device for the PDF tests that writes down what reaches it: the name of every call,
// and the glyph ids and writing modes of the text it is given to fill.

#include <mupdf/fitz.h>

#include <string>
#include <vector>

namespace pdftest {

// Nothing here empties the lists: they grow over all drawings until the test clears them.
struct Recording {
    std::vector<std::string> calls;
    std::vector<int> glyphs;       // of filled text, in order
    std::vector<int> writingModes; // one per glyph
};

// The fz_device must stay the first member, because the cast in recordingOf relies on both having
// the same address.
struct RecordingDevice {
    fz_device super;
    Recording* recording;
};

// Valid only for devices made by newRecordingDevice; another fz_device has no recording behind its
// base.
inline Recording& recordingOf(fz_device* device) {
    return *reinterpret_cast<RecordingDevice*>(device)->recording;
}

// A device writing into `recording`, which outlives it. Drop it with fz_drop_device.
inline fz_device* newRecordingDevice(fz_context* ctx, Recording& recording) {
    RecordingDevice* device = fz_new_derived_device(ctx, RecordingDevice);
    device->recording = &recording;
    // The callbacks are plain C function pointers, so the lambdas can capture nothing and find the
    // recording through the device.
    device->super.fill_text = [](fz_context*, fz_device* dev, const fz_text* text, fz_matrix,
                                 fz_colorspace*, const float*, float, fz_color_params) {
        Recording& out = recordingOf(dev);
        out.calls.push_back("fill_text");
        // A text object may hold several spans. The writing mode belongs to the span, so it is
        // repeated for each item to keep both lists the same length.
        for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
            for (int i = 0; i < span->len; ++i) {
                out.glyphs.push_back(span->items[i].gid);
                out.writingModes.push_back(int(span->wmode));
            }
        }
    };
    device->super.stroke_text = [](fz_context*, fz_device* dev, const fz_text*,
                                   const fz_stroke_state*, fz_matrix, fz_colorspace*, const float*,
                                   float, fz_color_params) {
        recordingOf(dev).calls.push_back("stroke_text");
    };
    device->super.clip_text = [](fz_context*, fz_device* dev, const fz_text*, fz_matrix, fz_rect) {
        recordingOf(dev).calls.push_back("clip_text");
    };
    device->super.ignore_text = [](fz_context*, fz_device* dev, const fz_text*, fz_matrix) {
        recordingOf(dev).calls.push_back("ignore_text");
    };
    device->super.fill_path = [](fz_context*, fz_device* dev, const fz_path*, int, fz_matrix,
                                 fz_colorspace*, const float*, float, fz_color_params) {
        recordingOf(dev).calls.push_back("fill_path");
    };
    device->super.stroke_path = [](fz_context*, fz_device* dev, const fz_path*,
                                   const fz_stroke_state*, fz_matrix, fz_colorspace*, const float*,
                                   float, fz_color_params) {
        recordingOf(dev).calls.push_back("stroke_path");
    };
    device->super.clip_path = [](fz_context*, fz_device* dev, const fz_path*, int, fz_matrix,
                                 fz_rect) { recordingOf(dev).calls.push_back("clip_path"); };
    device->super.pop_clip = [](fz_context*, fz_device* dev) {
        recordingOf(dev).calls.push_back("pop_clip");
    };
    device->super.fill_image = [](fz_context*, fz_device* dev, fz_image*, fz_matrix, float,
                                  fz_color_params) {
        recordingOf(dev).calls.push_back("fill_image");
    };
    device->super.begin_group = [](fz_context*, fz_device* dev, fz_rect, fz_colorspace*, int, int,
                                   int, float) { recordingOf(dev).calls.push_back("begin_group"); };
    device->super.end_group = [](fz_context*, fz_device* dev) {
        recordingOf(dev).calls.push_back("end_group");
    };
    device->super.begin_mask = [](fz_context*, fz_device* dev, fz_rect, int, fz_colorspace*,
                                  const float*, fz_color_params) {
        recordingOf(dev).calls.push_back("begin_mask");
    };
    device->super.end_mask = [](fz_context*, fz_device* dev) {
        recordingOf(dev).calls.push_back("end_mask");
    };
    device->super.begin_tile = [](fz_context*, fz_device* dev, fz_rect, fz_rect, float, float,
                                  fz_matrix, int) {
        recordingOf(dev).calls.push_back("begin_tile");
        // Zero tells MuPDF that no cached tile exists, so the caller goes on to draw the tile's
        // content and those calls are recorded too.
        return 0;
    };
    device->super.end_tile = [](fz_context*, fz_device* dev) {
        recordingOf(dev).calls.push_back("end_tile");
    };
    return &device->super;
}

} // namespace pdftest
