/*
 * Answers questions about the host from two maps held by ZOKSystemInfoImpl, one of labels and one
 * of values, both under the same keys. Construction and Rescan write the labels and let the impl
 * fill in the values; the getters only look up, so a value is as old as the last scan of its
 * section. GetLabelValuePairs joins the two maps, and ToString passes the joined list to
 * FormatLabelValueList for the text table.
 */
#include "zok_system_info.h"

#include <algorithm>
#include <array>

#include "zok_build_info.h"
#include "zok_string.h"
#include "zok_system_info_impl.h"

namespace {

// Indexed by ZOKSystemInfoKey, so the order must follow the enum and a new key needs its label at
// the same place. A list that is too short still compiles, but ends in null pointers that Rescan
// cannot turn into strings.
const std::array<const char*, ZOK_SystemInfo_KeyCount> kLabels = {
    "System Model",
    "System BIOS",
    "System Name",
    "System Boot Time",
    "OS Product Name",
    "OS Version",
    "OS Build",
    "OS Kernel Version",
    "CPU Type",
    "CPU Num Cores",
    "Memory Total",
    "Memory Used",
    "Memory Free",
    "GPU Type",
    "User Home Path",
    "User Persistence Store Path",
    "System Persistence Store Path",
    "ZOK Applications Path",
    "ZOK Utilities Path",
    "ZOK Firmware Path",
    "ZOK Plugins Path",
    "ZOK Virtual Devices Path",
};

// The value's lines: CR LF and lone CR count as LF; a value ending in a line
// break has a last, empty line.
std::vector<std::string> LinesOf(std::string value) {
    if (value.find_first_of("\r\n") == std::string::npos)
        return {value};
    // CR LF has to go first: replacing lone CR before it would turn each CR LF into two LF and add
    // an empty line.
    ZOKString::Replace(value, "\r\n", "\n");
    ZOKString::Replace(value, "\r", "\n");
    return ZOKString::SplitChar(value, '\n');
}

}  // namespace

void AppendLabelValuePair(ZOKLabelValuePairs& pairs, const std::string& label, const std::string& value) {
    pairs.emplace_back(label, value);
}

std::string HXR5GetSDKVersionString(bool detailed) {
    static const std::string version = "18.0.0.1053";
    const std::string commit = ZOK_BUILD_COMMIT_FULL;
    if (detailed)
        return "HXR5 SDK version " + version + " built " + ZOK_BUILD_TIME_UTC + " from " + commit;
    // substr takes at most 9 characters, so a shorter commit text such as "unknown" comes through
    // whole.
    return "v" + version + " (" + commit.substr(0, 9) + ")";
}

ZOKSystemInfo::ZOKSystemInfo(int32_t memoryUnit, int32_t sections)
    : ZOKSystemInfo(new ZOKSystemInfoImpl(memoryUnit), sections) {}

// Within the constructor the call reaches this class's own Rescan, not an override in a derived
// class. Its status is dropped: with sections 0 the object still exists, with labels but no
// values.
ZOKSystemInfo::ZOKSystemInfo(ZOKSystemInfoImpl* impl, int32_t sections) : impl_(impl) { Rescan(sections); }

// Defined here because the unique_ptr needs the complete ZOKSystemInfoImpl to delete it, and the
// header only declares that type.
ZOKSystemInfo::~ZOKSystemInfo() = default;

ZOKStatus ZOKSystemInfo::Rescan(int32_t sections) {
    if (!impl_)
        return ZOK_STATUS_FAIL;
    // Labels do not depend on the sections, so they are set even when the scan below fails.
    for (int32_t key = 0; key < ZOK_SystemInfo_KeyCount; ++key)
        impl_->labels[key] = kLabels[static_cast<size_t>(key)];
    return impl_->Rescan(sections);
}

namespace {

ZOKStatus Lookup(const std::map<int32_t, std::string>* table, int32_t key, std::string& out) {
    // Cleared before any check, so a failed lookup never leaves the caller's old text behind.
    out.clear();
    if (table == nullptr)
        return ZOK_STATUS_FAIL;
    const auto it = table->find(key);
    if (it == table->end())
        return ZOK_STATUS_FAIL;
    out = it->second;
    return ZOK_STATUS_SUCCESS;
}

}  // namespace

ZOKStatus ZOKSystemInfo::GetValue(int32_t key, std::string& value) const {
    return Lookup(impl_ ? &impl_->values : nullptr, key, value);
}

ZOKStatus ZOKSystemInfo::GetLabel(int32_t key, std::string& label) const {
    return Lookup(impl_ ? &impl_->labels : nullptr, key, label);
}

ZOKStatus ZOKSystemInfo::GetLabelValuePairs(ZOKLabelValuePairs& pairs, bool clearFirst) const {
    if (clearFirst)
        pairs.clear();
    for (int32_t key = 0; key < ZOK_SystemInfo_KeyCount; ++key) {
        std::string label, value;
        if (ZOK_SUCCESS(GetLabel(key, label)) && ZOK_SUCCESS(GetValue(key, value)) && !label.empty())
            AppendLabelValuePair(pairs, label, value);
    }
    // Judges the whole list: with clearFirst false, pairs that the caller already had are enough
    // for success.
    return pairs.empty() ? ZOK_STATUS_FAIL : ZOK_STATUS_SUCCESS;
}

std::string ZOKSystemInfo::ToString(uint64_t valueWrapWidth, uint64_t gapWidth) const {
    ZOKLabelValuePairs pairs;
    // Must be the first pair, since only there does an empty value keep its colon; the list is
    // then extended without clearing.
    AppendLabelValuePair(pairs, "HOST INFO", "");
    GetLabelValuePairs(pairs, false);
    return FormatLabelValueList(pairs, valueWrapWidth, gapWidth);
}

ZOKStatus ZOKSystemInfo::ToString(std::string& text) const {
    text = ToString(0, 3);
    return ZOK_STATUS_SUCCESS;
}

std::string ZOKSystemInfo::FormatLabelValueList(const ZOKLabelValuePairs& pairs, uint64_t valueWrapWidth,
                                                uint64_t gapWidth) {
    const std::string gap(gapWidth, ' ');
    // Values start in one column: with the labels "T", "Head" and "Key" the longest has 4
    // characters, the colon makes 5, and a gap of 3 puts each value after 8 characters.
    size_t column = 0;
    for (const auto& pair : pairs)
        column = std::max(column, pair.first.size());
    column += 1;  // room for the colon

    std::string text;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const std::string& value = pairs[i].second;
        std::string label = pairs[i].first;
        if (value.empty() && i != 0)
            text += '\n';  // a heading: an empty line, no colon
        else
            label += ':';
        label.resize(std::max(label.size(), column), ' ');

        if (valueWrapWidth == 0 && value.find_first_of("\r\n") == std::string::npos) {
            text += label + gap + value + '\n';
            continue;
        }
        std::vector<std::string> pieces;
        for (const std::string& line : LinesOf(value)) {
            // An empty line is kept as a piece of its own; the cutting loop below would produce
            // nothing for it and the line would vanish.
            if (valueWrapWidth == 0 || line.empty()) {
                pieces.push_back(line);
                continue;
            }
            // The width counts bytes: 4 cuts "0123456789" into "0123", "4567" and "89".
            for (size_t at = 0; at < line.size(); at += valueWrapWidth)
                pieces.push_back(line.substr(at, valueWrapWidth));
        }
        const std::string indent(column + gapWidth, ' ');
        for (size_t p = 0; p < pieces.size(); ++p)
            text += (p == 0 ? label + gap : indent) + pieces[p] + '\n';
    }
    return text;
}
