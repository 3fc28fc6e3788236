// ChannelDetails: the client's channel details as the control protocol
// carries them (a "ChannelDetail" payload, the JSON object
// {"messageProtocol":0}), and the one rule by which a server takes or
// refuses them. The tunnel manager and a server's port that admits its
// clients itself judge them alike. Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ChannelDetails {
public:
    // How a server judges a client's details.
    enum class Verdict {
        Accepted,     // the number is this daemon's
        Mismatch,     // another number (`protocol` tells which)
        NotFound,     // JSON, but no "messageProtocol" in an object
        NotJson,      // the payload does not parse (or carries a NUL)
        NotAnInteger  // "messageProtocol" is a boolean, a fraction, a text...
    };

    // The daemon's message-protocol number.
    static constexpr int kMessageProtocol = 0;

    // This daemon's details in the compact JSON form the wire carries.
    static std::string make();
    // The details of `length` bytes at `payload`; `protocol` is set to the
    // number read (Accepted and Mismatch), clamped to the range of long long.
    static Verdict judge(const uint8_t* payload, size_t length, long long& protocol);
    // What is wrong with refused details, for a log line ("not JSON", ...);
    // empty for Accepted.
    static std::string describe(Verdict verdict, long long protocol);
};
