// HXR5WidgetRow: one widget of the card family's routing fabric with its type,
// channel and crosspoints, and the table of all 129 widgets (one row per
// widget, in widget order). Constant data; any thread may read it.
#pragma once

#include <cstdint>
#include <span>

#include "hxr5_channel_types.h"
#include "hxr5_routing_types.h"
#include "hxr5_widget_type.h"

struct HXR5WidgetRow {
    HXR5WidgetID widget;
    HXR5WidgetType type;
    HXR5Channel channel;
    uint8_t inputCount;
    uint8_t inputs[4];  // HXR5InputCrosspointID values, the first inputCount are used
    uint8_t outputCount;
    uint8_t outputs[8];  // HXR5OutputCrosspointID values, the first outputCount are used
};

// Widgets 0..128; row i describes widget i.
std::span<const HXR5WidgetRow> HXR5WidgetRows();
