/*
 * Stores a value under a type tag and converts it on demand to text or to an unsigned 32-bit
 * number. Each constructor sets the tag together with the matching union member, or m_text for
 * strings, and both conversions switch on that tag to read the same member back. Text formatting
 * and parsing go through ZOKString.
 */
#include "zok_variant.h"

#include <cmath>

#include "zok_string.h"

namespace {

// Truncation toward zero that stays defined for every double.
int64_t TruncateToInt64(double value) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // As a double this constant rounds up to 2^63, the first value that does not fit, so >= is
    // needed.
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

}  // namespace

ZOKVariant::ZOKVariant(bool value) : m_type(kBool) { m_value.b = value; }
ZOKVariant::ZOKVariant(float value) : m_type(kFloat) { m_value.f = value; }
ZOKVariant::ZOKVariant(double value) : m_type(kDouble) { m_value.d = value; }
// Signed integers are sign-extended into i and unsigned ones zero-extended into u; AsUInt32 relies
// on this when it takes the low 32 bits.
ZOKVariant::ZOKVariant(int8_t value) : m_type(kInt8) { m_value.i = value; }
ZOKVariant::ZOKVariant(uint8_t value) : m_type(kUInt8) { m_value.u = value; }
ZOKVariant::ZOKVariant(int16_t value) : m_type(kInt16) { m_value.i = value; }
ZOKVariant::ZOKVariant(uint16_t value) : m_type(kUInt16) { m_value.u = value; }
ZOKVariant::ZOKVariant(int32_t value) : m_type(kInt32) { m_value.i = value; }
ZOKVariant::ZOKVariant(uint32_t value) : m_type(kUInt32) { m_value.u = value; }
ZOKVariant::ZOKVariant(int64_t value) : m_type(kInt64) { m_value.i = value; }
ZOKVariant::ZOKVariant(uint64_t value) : m_type(kUInt64) { m_value.u = value; }
ZOKVariant::ZOKVariant(const std::string& text) : m_type(kString), m_text(text) {}
// A null pointer gives an empty kString, not kNone.
ZOKVariant::ZOKVariant(const char* text) : m_type(kString), m_text(text ? text : "") {}

std::string ZOKVariant::AsString() const {
    switch (m_type) {
    case kBool: return m_value.b ? "true" : "false";
    case kFloat: return ZOKString::ToString(m_value.f);
    case kDouble: return ZOKString::ToString(m_value.d);
    case kInt8:
    case kInt16:
    case kUInt8:
    case kUInt16:
        // All 8-bit and 16-bit values fit in int32_t, so one overload serves the four types.
        return ZOKString::ToString(
            static_cast<int32_t>(m_type == kInt8 || m_type == kInt16 ? m_value.i : int64_t(m_value.u)));
    case kInt32: return ZOKString::ToString(static_cast<int32_t>(m_value.i));
    case kUInt32: return ZOKString::ToString(static_cast<uint32_t>(m_value.u));
    case kInt64: return ZOKString::ToString(m_value.i);
    case kUInt64: return ZOKString::ToString(m_value.u);
    case kString: return m_text;
    default: return std::string();
    }
}

uint32_t ZOKVariant::AsUInt32() const {
    switch (m_type) {
    case kBool: return m_value.b ? 1 : 0;
    // Going through int64_t keeps negative values defined: -2.75 becomes -2, then 0xFFFFFFFE.
    case kFloat: return static_cast<uint32_t>(TruncateToInt64(m_value.f));
    case kDouble: return static_cast<uint32_t>(TruncateToInt64(m_value.d));
    case kInt8:
    case kInt16:
    case kInt32:
    case kInt64: return static_cast<uint32_t>(m_value.i);
    case kUInt8:
    case kUInt16:
    case kUInt32:
    case kUInt64: return static_cast<uint32_t>(m_value.u);
    // Oversized text saturates at 4294967295, whereas a kUInt64 wraps to its low 32 bits.
    case kString: return m_text.empty() ? 0 : ZOKString::ToUInt(m_text, nullptr, 0);
    default: return 0;
    }
}
