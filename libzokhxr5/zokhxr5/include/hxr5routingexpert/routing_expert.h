// RoutingExpert: the process-wide, read-only knowledge of the crosspoint fabric:
// which crosspoints belong to which widget, which widgets produce an output,
// each widget's type and channel, and the crosspoints' names. It holds no card
// state; which widgets a device really has comes from the capability tables.
// Built on first use by GetInstance, shared through a counted RoutingExpertRef;
// queries may run on any thread and serialise on the expert's own lock. The
// expert never calls out of routing while it holds that lock.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "hxr5_channel_types.h"
#include "hxr5_connection.h"
#include "hxr5_routing_types.h"
#include "hxr5_widget_type.h"
#include "zok_lock.h"

class RoutingExpert;

// A counted reference to the process-wide expert. One reference is the
// process's own; every GetInstance adds a use that the caller gives back.
struct RoutingExpertRef {
    int32_t useCount;
    RoutingExpert* expert;  // null when no expert has been built (or building failed)

    // Gives back one use. The last one destroys the expert and frees this
    // reference, so the caller must not touch it afterwards.
    void Release();
};

class RoutingExpert {
public:
    // Hands out the process-wide reference with one more use, building the
    // expert first when none exists and create is set. True when the reference
    // carries an expert. ref is null only when not even a reference could be
    // had (out of memory); otherwise the caller releases it.
    static bool GetInstance(RoutingExpertRef*& ref, bool create = true);

    // Experts ever built and experts alive in this process.
    static int32_t TotalCount();
    static int32_t ExtantCount();

    // Each clears the set, fills it and is true when it is not empty.
    bool GetWidgetInputXpts(HXR5WidgetID widget, HXR5InputCrosspointSet& inputs) const;
    bool GetWidgetOutputXpts(HXR5WidgetID widget, HXR5OutputCrosspointSet& outputs) const;
    // The widgets that produce the output.
    bool GetOutputXptWidgets(HXR5OutputCrosspointID output, HXR5WidgetSet& widgets) const;
    // The widgets that take the input.
    bool GetInputXptWidgets(HXR5InputCrosspointID input, HXR5WidgetSet& widgets) const;

    // Some widget produces the output.
    bool IsOutputXptKnown(HXR5OutputCrosspointID output) const;
    // The lowest widget of that type on that channel, HXR5_WIDGET_INVALID when none.
    HXR5WidgetID WidgetOfTypeOnChannel(HXR5WidgetType type, HXR5Channel channel) const;
    // HXR5_WgtType_Invalid for a value that is no widget.
    HXR5WidgetType WidgetTypeOf(HXR5WidgetID widget) const;
    // HXR5_CHANNEL_INVALID for a value that is no widget.
    HXR5Channel WidgetChannelOf(HXR5WidgetID widget) const;

    // Lookups by text, in any letter case: a short name ("FB1", "CSC1Key"), an
    // enumerator name with or without its "HXR5_Xpt" prefix (inputs also
    // without "Input") or an alias ("compressor", "anlgout"). False when unknown.
    bool StringToInputXpt(const std::string& text, HXR5InputCrosspointID& input) const;
    bool StringToOutputXpt(const std::string& text, HXR5OutputCrosspointID& output) const;
    // The short name, "" when the crosspoint has none.
    std::string InputXptToShortName(HXR5InputCrosspointID input) const;
    std::string OutputXptToShortName(HXR5OutputCrosspointID output) const;

private:
    friend struct RoutingExpertRef;

    RoutingExpert();
    ~RoutingExpert();
    RoutingExpert(const RoutingExpert&) = delete;
    RoutingExpert& operator=(const RoutingExpert&) = delete;

    void BuildInputNames();
    void BuildOutputNames();
    void BuildWidgetLinks();
    void Report(const char* method) const;

    mutable ZOKLock mLock;  // orders the readers; the tables never change after construction

    std::map<std::string, HXR5InputCrosspointID> mNameToInpXpt;  // lower-case keys
    std::map<HXR5InputCrosspointID, std::string> mInpXptToShortName;
    std::multimap<HXR5InputCrosspointID, HXR5WidgetID> mInpXptToWgts;
    std::map<std::string, HXR5OutputCrosspointID> mNameToOutXpt;  // lower-case keys
    std::map<HXR5OutputCrosspointID, std::string> mOutXptToShortName;
    std::multimap<HXR5OutputCrosspointID, HXR5WidgetID> mOutXptToWgts;
    std::multimap<HXR5WidgetID, HXR5OutputCrosspointID> mWgtToOutXpts;
    std::multimap<HXR5WidgetID, HXR5InputCrosspointID> mWgtToInpXpts;
    std::map<HXR5WidgetID, HXR5Channel> mWgtToChannel;
    std::map<HXR5WidgetID, HXR5WidgetType> mWgtToType;
};
