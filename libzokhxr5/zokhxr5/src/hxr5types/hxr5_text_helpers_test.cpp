/*
 * Covers the decoder's treatment of malformed escapes, the encoder's output and the serial number
 * text. The encoder is checked against fixed pairs and also against Python, if that can be run.
 */
#include "hxr5_text_helpers.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

TEST(HXR5TextHelpers, UrlDecode) {
    // In "%%41" the second percent sign is taken as a first digit worth 0, the 4 completes the
    // byte 0x04, and the 1 is plain text.
    const std::pair<std::string, std::string> cases[] = {
        {"%41", "A"},
        {"%4G", "@"},
        {"%zz", std::string(1, '\0')},
        {"%%41",
         "\x04"
         "1"},
        {"ab%4", "ab"},
        {"a b+c/d", "abcd"},
        {"-._~", "-._~"},
        {"%c3%A9", "\xC3\xA9"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(UrlDecode(text), expected) << text;
}

TEST(HXR5TextHelpers, UrlEncode) {
    const std::pair<std::string, std::string> cases[] = {
        {" ", "%20"},     {"/", "%2F"},     {"\xC3\xA9", "%C3%A9"},
        {"-._~", "-._~"}, {"a+b", "a%2Bb"}, {std::string(1, '\0'), "%00"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(UrlEncode(text), expected) << text;
}

// Every byte value, encoded by us and by Python's urllib.parse.quote with the
// same (unreserved-only) safe set, and back through our decoder.
TEST(HXR5TextHelpers, UrlEncodeAgreesWithPython) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    all += "device://host/path?name=a b&x=\xC3\xA9";
    // Runs before anything that needs Python, so the round trip is checked even where the
    // comparison is skipped.
    ASSERT_EQ(UrlDecode(UrlEncode(all)), all);

    char path[] = "/tmp/hxr5_url_XXXXXX";
    // Replaces the X characters in path with a unique name, so path must be a writable array.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, all.data(), all.size()), ssize_t(all.size()));
    close(fd);
    // The bytes go through a file because they include zero and shell characters, which could not
    // be passed on a command line unchanged.
    const std::string command =
        "python3 -c \"import sys,urllib.parse; "
        "sys.stdout.write(urllib.parse.quote(open(sys.argv[1],'rb').read(), safe=''))\" " +
        std::string(path) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string python;
    if (pipe) {
        char chunk[512];
        size_t n;
        while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
            python.append(chunk, n);
        pclose(pipe);
    }
    // Removed before the skip and the comparison, so neither leaves the file behind.
    unlink(path);
    if (python.empty())
        GTEST_SKIP() << "python3 is not available for the cross-check";
    EXPECT_EQ(UrlEncode(all), python);
}

TEST(HXR5TextHelpers, SerialNumberText) {
    // Packs the bytes with the first one lowest, the order in which the function under test reads
    // them.
    auto bytes = [](std::initializer_list<uint8_t> b) {
        uint64_t v = 0;
        int i = 0;
        for (const uint8_t x : b)
            v |= uint64_t(x) << (8 * i++);
        return v;
    };
    // Bytes after a zero are not examined, so 0x01 and 0xFF do no harm in the second case, while
    // 0x80 before any zero empties the result.
    const std::pair<uint64_t, std::string> cases[] = {
        {0, ""},
        {bytes({'A', 'B', 0, 0x01, 0xFF}), "AB"},
        {bytes({'A', 0x5F, 'C'}), ""},
        {bytes({'1', '2', '3', '4', '5', '6', '7', '8'}), "12345678"},
        {bytes({'x', ' ', '-', 'Z'}), "x -Z"},
        {bytes({0, 'A'}), ""},
        {bytes({'A', 'B', 'C', 0x80}), ""},
    };
    for (const auto& [number, expected] : cases)
        EXPECT_EQ(HXR5SerialNumberToString(number), expected) << std::hex << number;
}
