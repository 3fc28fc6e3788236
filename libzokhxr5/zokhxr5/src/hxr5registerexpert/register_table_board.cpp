// The small register families above the numbered blocks: multi-raster,
// breakout box, LED and clock monitor registers, named by their lists.
#include "hxr5_register_names.h"
#include "register_table_rows.h"
#include "register_tables.h"

namespace {

constexpr RegisterRow kMultiRasterRows[] = {HXR5_MULTI_RASTER_REGISTERS(HXR5_REGISTER_ROW)};
constexpr RegisterRow kBreakoutBoxRows[] = {HXR5_BREAKOUT_BOX_REGISTERS(HXR5_REGISTER_ROW)};
constexpr RegisterRow kLEDRows[] = {HXR5_LED_REGISTERS(HXR5_REGISTER_ROW)};
constexpr RegisterRow kClockMonitorRows[] = {HXR5_CLOCK_MONITOR_REGISTERS(HXR5_REGISTER_ROW)};

}  // namespace

void SetupMultiRasterRegs(RegisterDatabase& db) { DefineRegisterRows(db, kMultiRasterRows); }
void SetupBOBRegs(RegisterDatabase& db) { DefineRegisterRows(db, kBreakoutBoxRows); }
void SetupLEDRegs(RegisterDatabase& db) { DefineRegisterRows(db, kLEDRows); }
void SetupClockMonitorRegs(RegisterDatabase& db) { DefineRegisterRows(db, kClockMonitorRows); }
