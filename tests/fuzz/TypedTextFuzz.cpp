// The launch dialog's readers of typed text (window sizes, edited numbers) on any bytes,
// through the dialog library's own entry point.
#include "dialog/TypedText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzTypedText(data, size);
}
