// Fuzz target (libFuzzer) over the parsers of outside input in the device
// records: driver-message validation and reply reading, buffer range
// operations, hex and URL texts, RP188 texts and serial numbers.
// Built and run by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "crp188.h"
#include "hxr5_buffer.h"
#include "hxr5_message_kind.h"
#include "hxr5_read_registers_message.h"
#include "hxr5_register_info_printers.h"
#include "hxr5_text_helpers.h"
#include "hxr5_write_registers_message.h"

namespace {

uint32_t Word(const uint8_t* data, size_t size, size_t at) {
    uint32_t word = 0;
    for (size_t i = 0; i < 4 && at + i < size; ++i)
        word |= uint32_t(data[at + i]) << (8 * i);
    return word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    HXR5MessageKind::Validate(data, size, error);

    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string decoded = UrlDecode(text);
    if (UrlDecode(UrlEncode(text)) != text)
        std::abort();

    HXR5Buffer hex;
    hex.SetFromHexString(text);

    HXR5Buffer view(data, uint32_t(size));
    std::vector<uint32_t> words;
    std::string string;
    HXR5Buffer segment, copy(64);
    const uint32_t a = Word(data, size, 0), b = Word(data, size, 4), c = Word(data, size, 8);
    view.GetU32s(words, a, b, c & 1);
    view.GetString(string, a, b);
    view.Segment(segment, a, b);
    copy.CopyFrom(view, a, b & 63, c);
    copy.PutU32s(words, a, false);
    view.IsContentEqual(copy, a, b);
    view.GetHostAddress(a, c & 1);
    view.AsString(uint16_t(b));

    // A driver reply: counts and numbers as the bytes give them.
    HXR5RegisterInfoList regs;
    for (size_t i = 12; i + 4 <= size && regs.size() < 16; i += 4)
        regs.emplace_back(Word(data, size, i));
    HXR5ReadRegistersMessage read(regs);
    read.fNumRegsRead = a;
    read.fOutRegNumbers.PutU32s(words);
    HXR5RegisterInfoList out;
    read.GetRegisterValues(out);
    HXR5WriteRegistersMessage write(regs);
    write.numFailures = b;
    write.outBadRegIndexes.PutU32s(words);
    std::ostringstream printed;
    printed << write;

    CRP188 rp188(text, HXR5TimecodeFormat(a % 12));
    HXR5RP188 tc;
    rp188.GetRP188Registers(tc);

    uint64_t serial = 0;
    std::memcpy(&serial, data, size < 8 ? size : 8);
    HXR5SerialNumberToString(serial);
    return 0;
}
