// The capability query over the tables: answers each yes/no question
// (HXR5FeatureID) and numeric question (HXR5QuantityID) for a device ID, the way
// the card object's capability query needs it. A few questions are read from the
// card's registers; those the tables cannot answer report "not answered" so the
// card can. Pure; any thread may call them; each answer costs a table lookup.
#pragma once

#include "hxr5_device_features.h"
#include "hxr5_device_id.h"
#include "hxr5_device_quantities.h"

#include <cstdint>

// Answers a yes/no question. Returns false and leaves value untouched when the
// tables do not answer it: 26, values above 124 and the questions the card
// itself answers (70 local device; 85, 90, 106, 108, 109 and 111 from registers).
// audioMixer is the card's answer to 85 (kFeatureAudioMixer), which 116 needs.
bool HXR5DeviceGetBoolParam(HXR5DeviceID deviceID, HXR5FeatureID feature, bool audioMixer, bool& value);

// Answers a numeric question, widened to 32 bits; value is 0 first. Returns
// false for 2045, for 2044 (read from the card's registers) and for every value
// outside 2000..2050. audioMixer is the card's answer to 85, which 2046 and 2047
// need.
bool HXR5DeviceGetNumericParam(HXR5DeviceID deviceID, HXR5QuantityID quantity, bool audioMixer, uint32_t& value);
