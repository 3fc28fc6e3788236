// Debug reports of the ancillary-data library: the text expression is only
// evaluated while the unit is enabled in the debug log, so a report costs a
// lookup when nobody reads. Any thread.
#pragma once

#include "zok_debug.h"

#define ZOK_ANC_REPORT(unit, severity, textExpr)                                             \
    do {                                                                                     \
        if (ZOKDebug::IsActive(unit))                                                        \
            ZOKDebug::Report((unit), (severity), __FILE__, __LINE__, std::string(textExpr)); \
    } while (0)
