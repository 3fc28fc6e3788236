// The daemon's build information: version, build time, source commit and
// the tunnel message protocol number, fixed when the program is built. Each
// text lives in a static buffer of its own for the life of the process.
#pragma once

const char* getVersionString();
// ISO 8601 UTC, "YYYY-MM-DDTHH:MM:SSZ".
const char* getBuildTime();
// 40 hexadecimal digits, or the first 7 in the short form.
const char* getGitCommit(bool shortForm = false);
// The number of the tunnel message protocol ("messageProtocol" of the
// channel-detail message).
int getMessageProtocol();
