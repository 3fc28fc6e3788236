// Fuzz target (libFuzzer) over device specifications, their query options and
// the dictionary text form: none may crash, and the parser's outcome must be
// self-consistent. Built and run by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "hxr5_device_spec_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const HXR5DeviceSpecParser parser(text);
    if (parser.Position() > text.size())
        std::abort();
    if (!text.empty() && !parser.HasErrors() && (parser.Position() != text.size() || !parser.HasSchemeEntry()))
        std::abort();
    std::ostringstream out;
    parser.Print(out, true);
    parser.PrintErrors(out);
    if (parser.ResultDictionary().hasKey("deviceindex") && !parser.HasErrors() &&
        parser.DeviceIndexValue() != std::stoul(parser.ResultDictionary().valueForKey("deviceindex")))
        std::abort();

    HXR5Dictionary options;
    HXR5Dictionary params;
    params.insert("query", text);
    HXR5DeviceSpecParser::ParseQueryParams(params, options);
    HXR5DeviceSpecParser::ParseQueryParams(parser.ResultDictionary(), options);

    // A text that deserializes whole comes back from its entries unchanged.
    HXR5Dictionary dictionary;
    if (dictionary.deserialize(text)) {
        std::string again;
        for (const auto& [key, value] : dictionary)
            again += (again.empty() ? "" : "\n") + key + "\t" + value;
        HXR5Dictionary second;
        if (!second.deserialize(again) || !(second == dictionary))
            std::abort();
    }
    dictionary.print(out, true);
    dictionary.print(out, false);
    return 0;
}
