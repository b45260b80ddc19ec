// The generator's fixture files: every valid one parses and decodes on every level, every
// hostile one is refused for the reason its index line gives.
#include "platform/dds/DdsReader.h"
#include "platform/dds/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Reads in 64 KiB chunks until fread returns 0. `found` reports only whether the file opened, so
// an empty file gives an empty vector with `found` true; callers must test `found`, not the size.
std::vector<uint8_t> ReadWholeFile(const std::string& path, bool& found)
{
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    found = file != nullptr;
    if (!file) return bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

TEST(GeneratorFixtures, ValidFilesParseAndHostileFilesAreRefusedForTheirReason)
{
    bool found = false;
    const std::vector<uint8_t> index = ReadWholeFile("fixtures/index.txt", found);
    ASSERT_TRUE(found) << "fixtures/index.txt";
    const std::string text(index.begin(), index.end());

    int valid = 0, hostile = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A last line without a newline is still processed, and moving `start` to the text's size
        // then ends the loop. A final newline leaves `start` there too, so it adds no empty line.
        start = end == std::string::npos ? text.size() : end + 1;
        const size_t tab = line.find('\t');
        // A blank line in the middle has no tab and stops the test here.
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string name = line.substr(0, tab), expect = line.substr(tab + 1);

        const std::vector<uint8_t> bytes = ReadWholeFile("fixtures/" + name, found);
        ASSERT_TRUE(found) << name;
        dds::DdsImage image;
        const dds::DdsStatus status = dds::ReadDds(bytes.data(), bytes.size(), image);
        // rfind with position 0 matches only at the start, so "ok" followed by more text still
        // counts as valid. Any other text is the expected refusal reason.
        if (expect.rfind("ok", 0) == 0) {
            ++valid;
            ASSERT_EQ(status, dds::DdsStatus::Ok) << name << ": " << dds::DdsStatusText(status);
            for (const dds::DdsLevel& l : image.levels) {
                dds::Rgba8Image decoded;
                EXPECT_TRUE(dds::DecodeImage({image.desc.format, l.width, l.height, l.data, l.slicePitch, l.rowPitch},
                                             decoded))
                    << name;
            }
        } else {
            ++hostile;
            EXPECT_NE(status, dds::DdsStatus::Ok) << name;
            // The index text need only occur somewhere within the status text.
            EXPECT_NE(std::string(dds::DdsStatusText(status)).find(expect), std::string::npos)
                << name << ": \"" << dds::DdsStatusText(status) << "\" does not say \"" << expect << "\"";
        }
    }
    // Every layout (13) twice, the 11 with a DXGI twin once more with a DX10 header, the odd
    // BC1 size; and the hostile set.
    EXPECT_EQ(valid, 13 * 2 + 11 + 1);
    // Fixed totals (38 valid, 15 hostile) catch a shortened index, which the loop alone would
    // pass. Adding or removing a fixture means changing them.
    EXPECT_EQ(hostile, 15);
}

}  // namespace
