// The routing helpers that card code calls: one-call questions to the routing
// expert, the widgets and inputs a device has, and the route ROM (registers
// 3072..4095, through which a card states which outputs each input may take).
// They keep no state and may run on any thread. They stand below the register
// expert, which calls them from inside its own locks: the select-register
// conversions take the crosspoint-select map as an argument, and the forms
// on the register expert's own map are in register_expert_routing.h.
#pragma once

#include <cstdint>
#include <vector>

#include "hxr5_channel_types.h"
#include "hxr5_connection.h"
#include "hxr5_device_id.h"
#include "hxr5_register_info.h"
#include "hxr5_routing_types.h"
#include "hxr5_widget_type.h"

// The route ROM: input n is described by registers 3072 + 4n .. 3072 + 4n + 3.
constexpr uint32_t kHXR5RouteROMFirstRegister = 3072;
constexpr uint32_t kHXR5RouteROMLastRegister = 4095;

// Without a routing expert (it could not be built) these answer false, an
// empty set, HXR5_WIDGET_INVALID or HXR5_WgtType_Invalid.
bool GetWidgetInputs(HXR5WidgetID widget, HXR5InputCrosspointSet& inputs);
bool GetWidgetOutputs(HXR5WidgetID widget, HXR5OutputCrosspointSet& outputs);
HXR5WidgetID GetWidgetOfTypeOnChannel(HXR5WidgetType type, HXR5Channel channel);
HXR5WidgetType GetWidgetType(HXR5WidgetID widget);

// The widgets the device has (capability tables); true when there are any.
bool GetWidgetsOfDevice(HXR5DeviceID deviceID, HXR5WidgetSet& widgets);
// The input crosspoints of the device's widgets. A frame buffer's second
// inputs ("DS2") count only on devices with the interleave multiplexer
// (feature 6) or quad-quad mode (feature 83). False when the device has no widget.
bool GetDeviceInputXpts(HXR5DeviceID deviceID, HXR5InputCrosspointSet& inputs);
// The lowest widget that produces the output; with a device other than
// DEVICE_ID_NOTFOUND, the lowest that the device has. widget is
// HXR5_WIDGET_INVALID and the result false when there is none.
bool GetWidgetOfOutputXpt(HXR5OutputCrosspointID output, HXR5WidgetID& widget,
                          HXR5DeviceID deviceID = DEVICE_ID_NOTFOUND);

// Where an input crosspoint's source is chosen: the crosspoint-select
// register and its byte lane 0..3 (bits 8 * lane .. 8 * lane + 7, holding the
// output crosspoint, HXR5_XptBlack for none). False when the input has none.
// The register expert's GetCrosspointSelectGroupRegisterInfo is the card's own.
typedef bool (*HXR5SelectLaneLookup)(HXR5InputCrosspointID input, uint32_t& regNum, uint32_t& lane);

// The select registers of the inputs, once each, ascending, whole-register,
// for one bulk read; inputs without one are left out. Always true.
bool InputXptsToSelectRegisterInfos(const HXR5InputCrosspointSet& inputs, HXR5RegisterInfoList& registers,
                                    HXR5SelectLaneLookup lookup);
// The connections that read-back select registers hold: each input whose
// register is in the list and whose lane is not 0. False when a record of the
// list was not read whole (mask 0xFFFFFFFF, shift 0); connections then keep
// the inputs before it.
bool SelectRegisterInfosToConnections(const HXR5InputCrosspointSet& inputs, const HXR5RegisterInfoList& registers,
                                      HXR5ConnectionMap& connections, HXR5SelectLaneLookup lookup);

// The 1024 route-ROM registers, ascending, whole-register, for one bulk read.
// Always true.
bool ListRouteROMRegisters(HXR5RegisterInfoList& registers);
// Every legal connection that route-ROM values grant, register by register in
// the list's order; other registers in the list are ignored. True when any.
bool RouteROMRegistersToConnections(const HXR5RegisterInfoList& registers, HXR5ConnectionMultimap& connections);
// One route-ROM register decoded: input is (regNum - 3072) / 4, and bit i of the
// value stands for the outputs 32 * (regNum % 4) + i and that plus 128, each
// added when some widget produces it. Without append the set is cleared first.
// False, with input HXR5_INPUT_CROSSPOINT_INVALID, outside the route ROM.
bool GetRouteROMInfoFromReg(uint32_t regNum, uint32_t value, HXR5InputCrosspointID& input,
                            HXR5OutputCrosspointSet& outputs, bool append = false);
