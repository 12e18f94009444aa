#include "pdf/fontmap.h"

#include <cerrno>
#include <iconv.h>
#include <memory>
#include <type_traits>

namespace {

constexpr int kEmptyInput = -1;
constexpr int kOutputFull = -5;
constexpr int kFailed = -6;

const iconv_t kNoConverter = iconv_t(-1);
constexpr size_t kIconvFailed = size_t(-1);

struct ConverterClose {
    void operator()(void* converter) const { iconv_close(iconv_t(converter)); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, ConverterClose>;

} // namespace

int charset_convert(const char* from, const char* to, char* output, size_t output_size,
                    const char* input, size_t input_length) {
    if (!input || input_length == 0) {
        return kEmptyInput;
    }
    if (!from || !to || !output) {
        return kFailed;
    }
    if (output_size == 0) {
        return kOutputFull;
    }
    const iconv_t opened = iconv_open(to, from);
    if (opened == kNoConverter) {
        return kFailed;
    }
    const Converter converter(opened);
    char* in = const_cast<char*>(input); // iconv's signature; the input is only read
    size_t inLeft = input_length;
    char* out = output;
    size_t outLeft = output_size - 1; // room for the terminator
    while (inLeft > 0) {
        if (iconv(converter.get(), &in, &inLeft, &out, &outLeft) != kIconvFailed) {
            break;
        }
        if (errno == EILSEQ) {
            // A byte the source set does not allow is dropped and the rest converted.
            ++in;
            --inLeft;
        } else if (errno == EINVAL) {
            break; // an incomplete sequence at the end
        } else {
            *out = '\0';
            return errno == E2BIG ? kOutputFull : kFailed;
        }
    }
    if (iconv(converter.get(), nullptr, nullptr, &out, &outLeft) == kIconvFailed) {
        *out = '\0';
        return errno == E2BIG ? kOutputFull : kFailed;
    }
    *out = '\0';
    return int(out - output);
}
