// The printers of register records and of the 'regW' message: they name each
// register and decode its value through the register expert, so they live
// with it, above the records themselves. Any thread; the expert's queries
// serialise on its lock. HXR5RegisterInfo::PrintCode is defined here too.
#pragma once

#include <ostream>

#include "hxr5_register_info.h"
#include "hxr5_write_registers_message.h"

// Short form "[name|num: val=0x... msk=0x... shf=n]", or the source-code form.
std::ostream& HXR5PrintRegisterInfo(std::ostream& out, const HXR5RegisterInfo& info, bool asCode = false);
std::ostream& operator<<(std::ostream& out, const HXR5RegisterInfo& info);

// Header, counts, buffers and trailer; then one "Failure i:\t[...]" line per
// reported index that names a record.
std::ostream& operator<<(std::ostream& out, const HXR5WriteRegistersMessage& message);
