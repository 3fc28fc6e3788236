// Capability tables that name a value as well as a device: pixel formats, video
// formats, routing widgets, input sources, converter modes and timecode sources.
// Unknown IDs and DEVICE_ID_NOTFOUND answer false for every value, and values
// outside an enumeration's range answer false for every device (except timecode
// index 0, which every device reads and writes). Pure; any thread may call them.
#pragma once

#include "hxr5_channel_types.h"
#include "hxr5_conversion_mode.h"
#include "hxr5_device_id.h"
#include "hxr5_routing_types.h"
#include "hxr5_video_types.h"

// The device can hold frames in that pixel format (0..31).
bool HXR5DeviceSupportsFrameBufferFormat(HXR5DeviceID deviceID, HXR5FrameBufferFormat format);

// The device can carry that video format (1..414; 0, unknown, never).
bool HXR5DeviceSupportsVideoFormat(HXR5DeviceID deviceID, HXR5VideoFormat format);

// The device has that routing widget (0..128).
bool HXR5DeviceSupportsWidget(HXR5DeviceID deviceID, HXR5WidgetID widget);

// The device has that input (0 analog, 1..4 HDMI 1..4, 5..12 SDI 1..8).
bool HXR5DeviceSupportsInputSource(HXR5DeviceID deviceID, HXR5InputSource source);

// The device's converter can do that conversion (0..29).
bool HXR5DeviceSupportsConversionMode(HXR5DeviceID deviceID, HXR5ConversionMode mode);

// The timecode source can be read (input) or written (output) on the device:
// it needs the SDI or LTC connector it belongs to; the second VITC (19..26)
// also needs feature 77.
bool HXR5DeviceSupportsInputTCIndex(HXR5DeviceID deviceID, HXR5TCIndex index);
bool HXR5DeviceSupportsOutputTCIndex(HXR5DeviceID deviceID, HXR5TCIndex index);
