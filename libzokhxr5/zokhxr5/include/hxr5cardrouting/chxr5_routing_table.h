// CHXR5RoutingTable: a set of crosspoint connections, one source per input,
// that a caller fills and hands to a card to apply (CHXR5Card::ApplyRoutingTable)
// or has a card fill from its registers (CHXR5Card::GetRouting,
// CHXR5Card::GetRoutingForChannel). The four operations the card calls are
// virtual, in this order, so that a caller may supply a table of its own kind.
// A plain value; one thread at a time.
#pragma once

#include <cstddef>
#include <ostream>

#include "hxr5_connection.h"
#include "hxr5_register_info.h"

class CHXR5RoutingTable {
public:
    CHXR5RoutingTable() = default;
    explicit CHXR5RoutingTable(const HXR5ConnectionMap& connections);
    virtual ~CHXR5RoutingTable() = default;
    CHXR5RoutingTable(const CHXR5RoutingTable&) = default;
    CHXR5RoutingTable& operator=(const CHXR5RoutingTable&) = default;

    // Records that the input takes the output (HXR5_XptBlack: the input is to
    // be disconnected); an input added again takes the newer output. False,
    // with nothing recorded, for an input outside 0..131 or an output above 254.
    virtual bool Add(HXR5InputCrosspointID input, HXR5OutputCrosspointID output);
    virtual void Clear();
    // One masked write per connection, into the byte lane of the input's
    // crosspoint-select register, in ascending input order. False, with the
    // list empty, when an input has no select register.
    virtual bool GetRegisterWrites(HXR5RegisterInfoList& writes) const;
    // One connection a line ("HXR5_XptSDIOut1Input <== HXR5_XptFrameBuffer1YUV",
    // compact: "SDI Out 1 <== FB 1 YUV"), in ascending input order, lines
    // separated by a line feed; "no connections" when empty.
    virtual std::ostream& Print(std::ostream& out, bool compact = false) const;

    const HXR5ConnectionMap& Connections() const { return _connections; }
    size_t Size() const { return _connections.size(); }
    bool IsEmpty() const { return _connections.empty(); }
    // The input's output, or HXR5_XptBlack with false when the table lacks the input.
    bool GetOutput(HXR5InputCrosspointID input, HXR5OutputCrosspointID& output) const;

    bool operator==(const CHXR5RoutingTable& other) const { return _connections == other._connections; }

private:
    HXR5ConnectionMap _connections;
};

// Print (out, compact = false).
std::ostream& operator<<(std::ostream& out, const CHXR5RoutingTable& table);
