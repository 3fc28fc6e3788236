/*
 * Builds the JSON that states this end's protocol number and judges the other end's. The checks in
 * judge run from text to object to integer to value and stop at the first that fails; protocol
 * stays 0 unless an integer was read. Its verdict and number are what describe puts into words.
 */
#include "channel_details.h"

#include <climits>

#include <nlohmann/json.hpp>

std::string ChannelDetails::make() {
    const nlohmann::json details = {{"messageProtocol", kMessageProtocol}};
    return details.dump();
}

ChannelDetails::Verdict ChannelDetails::judge(const uint8_t* payload, size_t length, long long& protocol) {
    protocol = 0;
    const std::string text(reinterpret_cast<const char*>(payload), length);
    // No JSON text has a NUL, and a reader may stop at it.
    if (text.find('\0') != std::string::npos)
        return Verdict::NotJson;
    // With exceptions turned off, a parse error comes back as a discarded value, which the next
    // test catches.
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded())
        return Verdict::NotJson;
    if (!value.is_object() || !value.contains("messageProtocol"))
        return Verdict::NotFound;
    // The protocol number is an integer: neither a boolean nor a fraction is
    // taken for one.
    const nlohmann::json& field = value["messageProtocol"];
    if (!field.is_number_integer())
        return Verdict::NotAnInteger;
    // An unsigned value above LLONG_MAX, such as 9223372036854775808, does not fit the signed
    // type, so it becomes LLONG_MAX and ends as Mismatch.
    protocol =
        field.is_number_unsigned() && field.get<unsigned long long>() > LLONG_MAX ? LLONG_MAX : field.get<long long>();
    return protocol == kMessageProtocol ? Verdict::Accepted : Verdict::Mismatch;
}

std::string ChannelDetails::describe(Verdict verdict, long long protocol) {
    switch (verdict) {
    case Verdict::Accepted: return {};
    case Verdict::Mismatch:
        return "message protocol " + std::to_string(protocol) + ", this server's is " +
               std::to_string(kMessageProtocol);
    case Verdict::NotFound: return "no \"messageProtocol\"";
    case Verdict::NotJson: return "not JSON";
    case Verdict::NotAnInteger: return "\"messageProtocol\" is not an integer";
    }
    return {};
}
