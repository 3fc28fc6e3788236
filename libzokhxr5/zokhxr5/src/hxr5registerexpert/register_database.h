// RegisterDatabase: what is known of each register number: a display name, a
// value decoder, the register classes and, for crosspoint-select registers,
// the input crosspoint of each byte lane. Built by the table set-ups through
// the primitives, where the first name and the first decoder given to a number
// win and classes accumulate. Not locked: one thread builds it; once built, its
// const lookups may run on any number of threads at once. The decoders it
// points to must outlive it (the expert's own decoders live for the process).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hxr5_device_id.h"
#include "hxr5_routing_types.h"
#include "register_class.h"
#include "register_decoder.h"

class RegisterDatabase {
public:
    // (register number, byte lane 0 to 3); lane n is bits 8n to 8n+7.
    typedef std::pair<uint32_t, uint32_t> XptRegisterLane;

    // Entry counts of the containers, as the construction log reports them.
    struct Sizes {
        size_t names = 0;         // registers with a name
        size_t decoders = 0;      // registers with a decoder
        size_t classEntries = 0;  // (class, register) entries, a pair added twice counts twice
        size_t nameIndex = 0;     // entries of the lower-case name index
        size_t inputToLane = 0;   // input crosspoints with a select register lane
        size_t laneToInput = 0;   // select register lanes with an input crosspoint
        size_t classNames = 0;    // always 0: no table fills this set
    };

    // Primitives. An empty name or class changes nothing.
    void AssignRegisterName(uint32_t regNum, const std::string& name);
    // The first decoder given to a number stays, the base decoder included.
    void AssignRegisterDecoder(uint32_t regNum, const RegisterDecoder* decoder);
    // Read-only and write-only add their class; read-write and any other value nothing.
    void AssignRegisterAccess(uint32_t regNum, RegisterAccess access);
    void AddRegisterClass(uint32_t regNum, const std::string& className);
    void AddRegister(uint32_t regNum, const std::string& name, const RegisterDecoder* decoder, RegisterAccess access,
                     const std::string& class1 = std::string(), const std::string& class2 = std::string(),
                     const std::string& class3 = std::string());
    // A crosspoint-select register: the given decoder, read-write, class
    // "kRegClass_Routing" and the input crosspoint of each lane (-1 leaves a
    // lane free); both crosspoint maps keep their first entry.
    void AddCrosspointSelectRegister(uint32_t regNum, const HXR5InputCrosspointID (&lanes)[4],
                                     const RegisterDecoder* decoder);

    // Lookups.
    // The defined name, else "Reg " and the number: decimal up to 512, "0x" and
    // 4 upper-case hex digits up to 0xFFFF, "0x" and 8 above.
    std::string FindRegisterName(uint32_t regNum) const;
    bool HasName(uint32_t regNum) const { return mNames.count(regNum) != 0; }
    // The register's decoder, or null when it has none.
    const RegisterDecoder* FindDecoder(uint32_t regNum) const;
    // The decoder's text; "" without a decoder.
    std::string DecodeRegisterValue(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID) const;
    // Class names compare exactly; "" names no class.
    std::set<uint32_t> FindRegistersOfClass(const std::string& className) const;
    bool RegisterHasClass(uint32_t regNum, const std::string& className) const;
    // The classes of a register, each once, in name order.
    std::set<std::string> FindClassesOfRegister(uint32_t regNum) const;
    // The select register and lane of an input; false (and both 0xFFFFFFFF) without one.
    bool FindCrosspointSelectLane(HXR5InputCrosspointID input, uint32_t& regNum, uint32_t& lane) const;
    // The input of a select register lane, or HXR5_INPUT_CROSSPOINT_INVALID.
    HXR5InputCrosspointID FindInputOfLane(uint32_t regNum, uint32_t lane) const;
    // The registers named so, from the lower-case name index (pass the name in lower case).
    std::vector<uint32_t> FindRegistersNamed(const std::string& lowerCaseName) const;
    Sizes GetSizes() const;

private:
    std::map<uint32_t, std::string> mNames;
    std::map<uint32_t, const RegisterDecoder*> mDecoders;  // not owned
    std::multimap<std::string, uint32_t> mClassRegisters;  // equal keys keep their insertion order
    std::multimap<std::string, uint32_t> mNameIndex;       // lower-case name -> register
    std::map<HXR5InputCrosspointID, XptRegisterLane> mInputLanes;
    std::map<XptRegisterLane, HXR5InputCrosspointID> mLaneInputs;
};
