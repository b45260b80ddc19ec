// The host's item-file reader on any text: every line is split and its value read as text
// and as an integer, and every key found is looked up again through the file.
#include "host/scenario/ItemFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    host::ItemFile file;
    file.LoadText(text);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view key, value;
        if (host::SplitItemLine(text.substr(start, end - start), key, value)) {
            int number = 0;
            host::ParseItemInt(value, number);
            file.ReadInt(key, number);
            char shortText[8];
            file.ReadString(key, shortText, sizeof shortText);
            std::string found;
            file.Find(key, found);
        }
        start = end + 1;
    }
    return 0;
}
