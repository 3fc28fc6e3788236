/*
 * Formats the build's constants on the first call into function statics, which later calls return
 * unchanged.
 */
#include "build_info.h"

#include <cstdio>
#include <string>

#include "zok_build_info.h"

namespace {

constexpr int kVersion[4] = {1, 0, 0, 0};
constexpr int kMessageProtocol = 0;

std::string isoBuildTime() {
    // The build records "YYYY-MM-DD HH:MM:SS" in UTC.
    std::string text = ZOK_BUILD_TIME;
    // Only a 19-character text with a blank at index 10 is rewritten, to "YYYY-MM-DDTHH:MM:SSZ";
    // other text is returned as it came.
    if (text.size() == 19 && text[10] == ' ')
        text = text.substr(0, 10) + "T" + text.substr(11) + "Z";
    return text;
}

}  // namespace

const char* getVersionString() {
    static char text[32];
    static const int done =
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", kVersion[0], kVersion[1], kVersion[2], kVersion[3]);
    (void)done;
    return text;
}

const char* getBuildTime() {
    static const std::string text = isoBuildTime();
    return text.c_str();
}

const char* getGitCommit(bool shortForm) {
    static const std::string full = ZOK_BUILD_COMMIT_FULL;
    // Declared after full, which it copies from; a text under 7 characters stays whole.
    static const std::string brief = full.substr(0, 7);
    return shortForm ? brief.c_str() : full.c_str();
}

int getMessageProtocol() { return kMessageProtocol; }
