// ZOKAncillaryDataFactory: tells which packet class a plain packet belongs
// to (time code, captions, frame status) and makes a packet of that class
// from it. Stateless; any thread.
#pragma once

#include "zok_ancillary_data.h"

class ZOKAncillaryDataFactory {
public:
    // The first class that recognises the packet, in the order ATC, VITC,
    // CEA-708, CEA-608 VANC, CEA-608 line 21, frame status 52/4D, 52/51; 0
    // when none does. HDMI auxiliary packets are never recognised here.
    static ZOKAncDataType RecognizeType(const ZOKAncillaryData* packet);
    // A new packet of the class of type (the caller owns it), copied from
    // source (or the class's defaults for null) and decoded; null for a type
    // without a class (1, 7, 8, 11-13, above 14). A payload that does not
    // decode still gives a packet, with IsPayloadDecoded false.
    static ZOKAncillaryData* CreateForType(ZOKAncDataType type, const ZOKAncillaryData* source = nullptr);
};
