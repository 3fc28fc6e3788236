/*
 * Builds the lookup tables for crosspoint names and widget links once and shares them within the
 * process. GetInstance creates the expert on demand under a global lock and hands out counted
 * references; each must be given back with Release, and the last one deletes the expert. The
 * constructor fills the name maps from enumerator texts and the widget maps from the rows of
 * HXR5WidgetRows. The queries then only read those maps, each under the expert's own lock.
 */
#include "routing_expert.h"

#include <atomic>
#include <cstdio>
#include <new>

#include "hxr5_widget_row.h"
#include "zok_atomic.h"
#include "zok_auto_lock.h"
#include "zok_debug.h"
#include "zok_string.h"

namespace {

// Inputs whose short names the fabric never had.
bool InputHasShortName(int32_t input) {
    // Both ends of the ranges are included. Such inputs can still be found by their enumerator
    // texts.
    return !((input >= 40 && input <= 43) || (input >= 117 && input <= 125) || input == 129);
}

// Texts by which users name crosspoints that no enumerator text spells.
struct Alias {
    // Must be lower case, because the lookups lower the user's text before they search.
    const char* text;  // lower case
    uint32_t crosspoint;
};
constexpr Alias kInputAliases[] = {
    {"anlgout", HXR5_XptAnalogOutInput},         {"compress", HXR5_XptCompressionModInput},
    {"compressor", HXR5_XptCompressionModInput}, {"convert", HXR5_XptConversionModInput},
    {"converter", HXR5_XptConversionModInput},
};
constexpr Alias kOutputAliases[] = {
    {"4kdcyuv", HXR5_Xpt4KDownConverterOut},
};

std::string Lower(std::string text) { return ZOKString::Lower(text); }

std::string WithoutBlanks(const std::string& text) {
    std::string result;
    for (char c : text)
        if (c != ' ')
            result += c;
    return result;
}

// The text without one blank-separated word.
std::string WithoutWord(const std::string& text, const std::string& word) {
    std::string result;
    for (const std::string& piece : ZOKString::Split(text, " ")) {
        // Compares whole pieces, so a word that merely contains the given one stays.
        if (piece == word)
            continue;
        result += result.empty() ? piece : " " + piece;
    }
    return result;
}

std::string WithoutPrefix(const std::string& name) {
    static const std::string kPrefix = "HXR5_Xpt";
    // A name without the prefix comes back unchanged.
    return name.compare(0, kPrefix.size(), kPrefix) == 0 ? name.substr(kPrefix.size()) : name;
}

// The process-wide reference and the lock that serialises GetInstance. Never
// destroyed, so that a caller late in process exit still finds them.
struct Global {
    ZOKLock lock;
    RoutingExpertRef* ref = nullptr;  // the process's own reference; null until the first GetInstance
};

Global& TheGlobal() {
    static Global* global = new Global();
    return *global;
}

// Gives back the process's own reference at exit: the expert goes when no
// other user still holds it.
struct ReleaseAtExit {
    ~ReleaseAtExit() {
        Global& global = TheGlobal();
        RoutingExpertRef* ref;
        {
            ZOKAutoLock guard(&global.lock);
            // Taken out under the lock, so a GetInstance running at the same time sees either the
            // old reference or none. The release itself happens after the lock is let go.
            ref = global.ref;
            global.ref = nullptr;
        }
        if (ref)
            ref->Release();
    }
};

// Changed and read atomically, since experts can be built, destroyed and reported on different
// threads.
int32_t gTotal = 0;   // experts ever built
int32_t gExtant = 0;  // experts alive

}  // namespace

void RoutingExpertRef::Release() {
    if (std::atomic_ref<int32_t>(useCount).load() == 0)
        return;
    // Only the caller that brings the count to zero goes on to delete.
    if (ZOKAtomic::Decrement(&useCount) != 0)
        return;
    // The expert may be null here, which delete accepts. The reference deletes itself last, so it
    // must come from new and nobody may touch it after its final Release.
    delete expert;
    expert = nullptr;
    delete this;
}

// The result tells whether there is an expert, not whether ref was set. With create false and
// nothing built yet, ref is a counted reference with a null expert, so callers must release
// whenever ref is not null.
bool RoutingExpert::GetInstance(RoutingExpertRef*& ref, bool create) {
    Global& global = TheGlobal();
    // Built on the first call, so its destructor is registered only in processes that use the
    // expert.
    static ReleaseAtExit releaseAtExit;
    ZOKAutoLock guard(&global.lock);
    ref = nullptr;
    try {
        // A reference made earlier without an expert is replaced, not filled in: users who hold it
        // keep seeing a null expert.
        if (create && (global.ref == nullptr || global.ref->expert == nullptr)) {
            RoutingExpert* expert = new RoutingExpert();
            RoutingExpertRef* fresh;
            try {
                // Count 1 is the process's own share. If this allocation fails, the finished
                // expert would have no owner, hence the delete before the exception goes on.
                fresh = new RoutingExpertRef{1, expert};
            } catch (...) {
                delete expert;
                throw;
            }
            // Drops only the process's share of the reference without an expert. Release does not
            // take the global lock, so it can be called while that is held.
            if (global.ref)
                global.ref->Release();
            global.ref = fresh;
        }
        if (global.ref == nullptr)
            global.ref = new RoutingExpertRef{1, nullptr};
    } catch (const std::bad_alloc&) {
        // The global reference stays as it was; callers see a missing expert.
        ZOK_DEBUG_REPORT(ZOK_DebugUnit_RoutingGeneric, ZOK_DebugSeverity_Error,
                         "RoutingExpert::GetInstance: out of memory while building the routing expert");
    }
    // Reached only when memory ran out before there was any reference.
    if (global.ref == nullptr)
        return false;
    // Counted while the lock is held, so the release at exit cannot drop the last share in
    // between. A fresh reference now stands at 2: process and caller.
    ZOKAtomic::Increment(&global.ref->useCount);
    ref = global.ref;
    return ref->expert != nullptr;
}

int32_t RoutingExpert::TotalCount() { return std::atomic_ref<int32_t>(gTotal).load(); }

int32_t RoutingExpert::ExtantCount() { return std::atomic_ref<int32_t>(gExtant).load(); }

RoutingExpert::RoutingExpert() {
    BuildInputNames();
    BuildOutputNames();
    BuildWidgetLinks();
    // Counted after the tables are complete. If building throws, the destructor does not run, and
    // the counts still agree.
    ZOKAtomic::Increment(&gTotal);
    ZOKAtomic::Increment(&gExtant);
    Report("RoutingExpert::RoutingExpert");
}

RoutingExpert::~RoutingExpert() {
    // Comes before the report, so the number printed no longer includes this expert.
    ZOKAtomic::Decrement(&gExtant);
    Report("RoutingExpert::~RoutingExpert");
}

void RoutingExpert::Report(const char* method) const {
    // Spares the text building when nobody listens.
    if (!ZOKDebug::IsActive(ZOK_DebugUnit_RoutingGeneric))
        return;
    char address[32];
    std::snprintf(address, sizeof address, "0x%016llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    ZOK_DEBUG_REPORT(ZOK_DebugUnit_RoutingGeneric, ZOK_DebugSeverity_Notice,
                     std::string(address) + "::" + method + ": " + std::to_string(ExtantCount()) + " extant, " +
                         std::to_string(TotalCount()) + " total");
}

void RoutingExpert::BuildInputNames() {
    // All name maps are filled with emplace, which keeps the first entry of a key. If two inputs
    // share a text, the lower number wins.
    for (int32_t value = 0; value <= HXR5_XptFrameSync1Input; ++value) {
        const auto input = static_cast<HXR5InputCrosspointID>(value);
        const std::string name = HXR5InputCrosspointIDToString(input, false);
        if (name.empty())
            continue;
        std::string bare = WithoutPrefix(name);
        const size_t word = bare.find("Input");
        if (InputHasShortName(value)) {
            const std::string shortName = WithoutBlanks(HXR5InputCrosspointIDToString(input, true));
            mInpXptToShortName.emplace(input, shortName);
            mNameToInpXpt.emplace(Lower(shortName), input);
        }
        mNameToInpXpt.emplace(Lower(name), input);
        mNameToInpXpt.emplace(Lower(bare), input);
        // Without the 5 letters of "Input", HXR5_XptSDIOut1Input is also found as "sdiout1". This
        // has to come after the full bare name is stored, because erase changes it.
        if (word != std::string::npos)
            mNameToInpXpt.emplace(Lower(bare.erase(word, 5)), input);
    }
    // Added last, so an alias cannot displace a name that is already in the map.
    for (const Alias& alias : kInputAliases)
        mNameToInpXpt.emplace(alias.text, static_cast<HXR5InputCrosspointID>(alias.crosspoint));
}

void RoutingExpert::BuildOutputNames() {
    // Black and the outputs that some widget produces carry short names.
    std::set<uint32_t> named = {HXR5_XptBlack};
    for (const HXR5WidgetRow& row : HXR5WidgetRows())
        named.insert(row.outputs, row.outputs + row.outputCount);
    for (uint32_t value = 0; value <= HXR5_XptDuallinkIn8DS2; ++value) {
        const auto output = static_cast<HXR5OutputCrosspointID>(value);
        const std::string name = HXR5OutputCrosspointIDToString(output, false);
        if (name.empty())
            continue;
        // Other outputs are reachable by their enumerator texts only and have no short name.
        if (named.count(value)) {
            // "CSC 1 Vid YUV" is "CSC1" and, by its colour form, "CSC1YUV".
            std::string shortName = WithoutBlanks(WithoutWord(HXR5OutputCrosspointIDToString(output, true), "Vid"));
            const std::string yuv = "YUV";
            // The length test keeps a name that is just "YUV" from being cut to nothing.
            if (shortName.size() > yuv.size() &&
                shortName.compare(shortName.size() - yuv.size(), yuv.size(), yuv) == 0) {
                mNameToOutXpt.emplace(Lower(shortName), output);
                shortName.resize(shortName.size() - yuv.size());
            }
            // Stored after the cut, so "CSC 1 Vid YUV" is reported as "CSC1". Users may also type
            // "csc1yuv" or, from the line after next, "csc1vidyuv".
            mOutXptToShortName.emplace(output, shortName);
            mNameToOutXpt.emplace(Lower(shortName), output);
            mNameToOutXpt.emplace(Lower(WithoutBlanks(HXR5OutputCrosspointIDToString(output, true))), output);
        }
        mNameToOutXpt.emplace(Lower(name), output);
        mNameToOutXpt.emplace(Lower(WithoutPrefix(name)), output);
    }
    for (const Alias& alias : kOutputAliases)
        mNameToOutXpt.emplace(alias.text, static_cast<HXR5OutputCrosspointID>(alias.crosspoint));
}

void RoutingExpert::BuildWidgetLinks() {
    for (const HXR5WidgetRow& row : HXR5WidgetRows()) {
        for (uint8_t i = 0; i < row.inputCount; ++i) {
            // Only the first inputCount entries of the row are meaningful. Each link is stored in
            // both directions, so the two maps must be changed together.
            const auto input = static_cast<HXR5InputCrosspointID>(row.inputs[i]);
            mWgtToInpXpts.emplace(row.widget, input);
            mInpXptToWgts.emplace(input, row.widget);
        }
    }
    for (const HXR5WidgetRow& row : HXR5WidgetRows()) {
        for (uint8_t i = 0; i < row.outputCount; ++i) {
            const auto output = static_cast<HXR5OutputCrosspointID>(row.outputs[i]);
            mWgtToOutXpts.emplace(row.widget, output);
            // Several widgets may produce the same output, hence a multimap. This map also decides
            // which outputs count as known.
            mOutXptToWgts.emplace(output, row.widget);
        }
    }
    for (const HXR5WidgetRow& row : HXR5WidgetRows())
        mWgtToChannel.emplace(row.widget, row.channel);
    for (const HXR5WidgetRow& row : HXR5WidgetRows())
        mWgtToType.emplace(row.widget, row.type);
}

namespace {

// The values of one key of a multimap, as a set; true when there are any.
template <typename Key, typename Value>
bool CollectValues(const std::multimap<Key, Value>& map, Key key, std::set<Value>& values) {
    // The set puts the values in ascending order and drops repeats. An unknown key leaves it empty
    // and gives false.
    values.clear();
    const auto range = map.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        values.insert(it->second);
    return !values.empty();
}

}  // namespace

bool RoutingExpert::GetWidgetInputXpts(HXR5WidgetID widget, HXR5InputCrosspointSet& inputs) const {
    ZOKAutoLock guard(&mLock);
    return CollectValues(mWgtToInpXpts, widget, inputs);
}

bool RoutingExpert::GetWidgetOutputXpts(HXR5WidgetID widget, HXR5OutputCrosspointSet& outputs) const {
    ZOKAutoLock guard(&mLock);
    return CollectValues(mWgtToOutXpts, widget, outputs);
}

bool RoutingExpert::GetOutputXptWidgets(HXR5OutputCrosspointID output, HXR5WidgetSet& widgets) const {
    ZOKAutoLock guard(&mLock);
    return CollectValues(mOutXptToWgts, output, widgets);
}

bool RoutingExpert::GetInputXptWidgets(HXR5InputCrosspointID input, HXR5WidgetSet& widgets) const {
    ZOKAutoLock guard(&mLock);
    return CollectValues(mInpXptToWgts, input, widgets);
}

bool RoutingExpert::IsOutputXptKnown(HXR5OutputCrosspointID output) const {
    ZOKAutoLock guard(&mLock);
    // Known means that some widget produces it. Having a name is not enough: black has a short
    // name but is not known.
    return mOutXptToWgts.count(output) != 0;
}

HXR5WidgetID RoutingExpert::WidgetOfTypeOnChannel(HXR5WidgetType type, HXR5Channel channel) const {
    ZOKAutoLock guard(&mLock);
    // Walks all widgets and returns the first match in map order. WidgetChannelOf takes mLock
    // again on the same thread, so the lock has to allow nesting.
    for (const auto& [widget, widgetType] : mWgtToType) {
        if (widgetType == type && WidgetChannelOf(widget) == channel)
            return widget;
    }
    return HXR5_WIDGET_INVALID;
}

HXR5WidgetType RoutingExpert::WidgetTypeOf(HXR5WidgetID widget) const {
    ZOKAutoLock guard(&mLock);
    const auto it = mWgtToType.find(widget);
    return it == mWgtToType.end() ? HXR5_WgtType_Invalid : it->second;
}

HXR5Channel RoutingExpert::WidgetChannelOf(HXR5WidgetID widget) const {
    ZOKAutoLock guard(&mLock);  // also taken, nested, by WidgetOfTypeOnChannel
    const auto it = mWgtToChannel.find(widget);
    return it == mWgtToChannel.end() ? HXR5_CHANNEL_INVALID : it->second;
}

bool RoutingExpert::StringToInputXpt(const std::string& text, HXR5InputCrosspointID& input) const {
    ZOKAutoLock guard(&mLock);
    // Only the case is evened out. Short names are stored without blanks, so text typed with
    // blanks does not find them. On a miss, input keeps its old value.
    const auto it = mNameToInpXpt.find(Lower(text));
    if (it == mNameToInpXpt.end())
        return false;
    input = it->second;
    return true;
}

bool RoutingExpert::StringToOutputXpt(const std::string& text, HXR5OutputCrosspointID& output) const {
    ZOKAutoLock guard(&mLock);
    const auto it = mNameToOutXpt.find(Lower(text));
    if (it == mNameToOutXpt.end())
        return false;
    output = it->second;
    return true;
}

std::string RoutingExpert::InputXptToShortName(HXR5InputCrosspointID input) const {
    ZOKAutoLock guard(&mLock);
    const auto it = mInpXptToShortName.find(input);
    // Empty for inputs without a short name, such as 40 to 43, as well as for numbers outside the
    // table.
    return it == mInpXptToShortName.end() ? std::string() : it->second;
}

std::string RoutingExpert::OutputXptToShortName(HXR5OutputCrosspointID output) const {
    ZOKAutoLock guard(&mLock);
    const auto it = mOutXptToShortName.find(output);
    // Empty for outputs that no widget produces, except black.
    return it == mOutXptToShortName.end() ? std::string() : it->second;
}
