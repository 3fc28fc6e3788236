/*
 * Stores what is known about each register in several maps and answers look-ups in both
 * directions: number to name and name to numbers, class to registers and register to classes,
 * crosspoint input to lane and lane to input. The Assign and Add methods fill the maps, and the
 * const Find methods only read them. For names and decoders the first entry for a register wins,
 * while classes add up.
 */
#include "register_database.h"

#include "register_text.h"
#include "zok_string.h"

void RegisterDatabase::AssignRegisterName(uint32_t regNum, const std::string& name) {
    // A second name for the same register is dropped before it reaches the name index, so the two
    // maps agree.
    if (name.empty() || !mNames.emplace(regNum, name).second)
        return;
    std::string lower = name;
    mNameIndex.emplace(ZOKString::Lower(lower), regNum);
}

// Stores the pointer and not a copy, so the decoder must outlive the database. A null pointer is
// stored as well and keeps a later decoder from taking its place.
void RegisterDatabase::AssignRegisterDecoder(uint32_t regNum, const RegisterDecoder* decoder) {
    mDecoders.emplace(regNum, decoder);
}

// Read-write access adds no class, so it shows only as the absence of the other two.
void RegisterDatabase::AssignRegisterAccess(uint32_t regNum, RegisterAccess access) {
    if (access == kRegAccess_ReadOnly)
        AddRegisterClass(regNum, RegisterClassName(RegisterClassID::ReadOnly));
    else if (access == kRegAccess_WriteOnly)
        AddRegisterClass(regNum, RegisterClassName(RegisterClassID::WriteOnly));
}

void RegisterDatabase::AddRegisterClass(uint32_t regNum, const std::string& className) {
    if (!className.empty())
        mClassRegisters.emplace(className, regNum);
}

// Calling this again for a register keeps its first name and decoder but still adds the classes.
// Empty class names are skipped, so unused class arguments can be empty.
void RegisterDatabase::AddRegister(uint32_t regNum, const std::string& name, const RegisterDecoder* decoder,
                                   RegisterAccess access, const std::string& class1, const std::string& class2,
                                   const std::string& class3) {
    AssignRegisterName(regNum, name);
    AssignRegisterDecoder(regNum, decoder);
    AssignRegisterAccess(regNum, access);
    AddRegisterClass(regNum, class1);
    AddRegisterClass(regNum, class2);
    AddRegisterClass(regNum, class3);
}

void RegisterDatabase::AddCrosspointSelectRegister(uint32_t regNum, const HXR5InputCrosspointID (&lanes)[4],
                                                   const RegisterDecoder* decoder) {
    // The empty name adds nothing, so the register's name has to come from another call.
    AddRegister(regNum, std::string(), decoder, kRegAccess_ReadWrite, RegisterClassName(RegisterClassID::Routing));
    for (uint32_t lane = 0; lane < 4; ++lane) {
        const HXR5InputCrosspointID input = lanes[lane];
        // An unused lane gets no entry, and FindInputOfLane then returns the same invalid value
        // for it.
        if (input == HXR5_INPUT_CROSSPOINT_INVALID)
            continue;
        mLaneInputs.emplace(XptRegisterLane(regNum, lane), input);
        mInputLanes.emplace(input, XptRegisterLane(regNum, lane));
    }
}

// Unnamed registers get a placeholder: 512 gives "Reg 512", 513 gives "Reg 0x0201" and 0x12345
// gives "Reg 0x00012345". PrintCode recognises it by the space, so real names must not contain
// one.
std::string RegisterDatabase::FindRegisterName(uint32_t regNum) const {
    const auto it = mNames.find(regNum);
    if (it != mNames.end())
        return it->second;
    if (regNum <= 512)
        return "Reg " + std::to_string(regNum);
    return "Reg " + HexText0x(regNum, regNum <= 0xFFFF ? 4 : 8);
}

const RegisterDecoder* RegisterDatabase::FindDecoder(uint32_t regNum) const {
    const auto it = mDecoders.find(regNum);
    return it != mDecoders.end() ? it->second : nullptr;
}

// Empty text if the register has no decoder or a null one.
std::string RegisterDatabase::DecodeRegisterValue(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID) const {
    const RegisterDecoder* decoder = FindDecoder(regNum);
    return decoder ? (*decoder)(regNum, value, deviceID) : std::string();
}

// The set sorts the numbers and folds a register that was added to the class twice.
std::set<uint32_t> RegisterDatabase::FindRegistersOfClass(const std::string& className) const {
    std::set<uint32_t> registers;
    const auto range = mClassRegisters.equal_range(className);
    for (auto it = range.first; it != range.second; ++it)
        registers.insert(it->second);
    return registers;
}

bool RegisterDatabase::RegisterHasClass(uint32_t regNum, const std::string& className) const {
    const auto range = mClassRegisters.equal_range(className);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == regNum)
            return true;
    }
    return false;
}

// The map is keyed by class, so this walks through all its entries; RegisterHasClass looks at one
// class only and is the cheaper test.
std::set<std::string> RegisterDatabase::FindClassesOfRegister(uint32_t regNum) const {
    std::set<std::string> classes;
    for (const auto& [className, number] : mClassRegisters) {
        if (number == regNum)
            classes.insert(className);
    }
    return classes;
}

// On a miss both outputs are 0xFFFFFFFF, so old values in the caller's variables do not survive.
bool RegisterDatabase::FindCrosspointSelectLane(HXR5InputCrosspointID input, uint32_t& regNum, uint32_t& lane) const {
    regNum = 0xFFFFFFFF;
    lane = 0xFFFFFFFF;
    const auto it = mInputLanes.find(input);
    if (it == mInputLanes.end())
        return false;
    regNum = it->second.first;
    lane = it->second.second;
    return true;
}

HXR5InputCrosspointID RegisterDatabase::FindInputOfLane(uint32_t regNum, uint32_t lane) const {
    const auto it = mLaneInputs.find(XptRegisterLane(regNum, lane));
    return it != mLaneInputs.end() ? it->second : HXR5_INPUT_CROSSPOINT_INVALID;
}

// The index holds lower-case names and the argument is not converted, so one with capitals finds
// nothing. Registers may share a name, hence the list.
std::vector<uint32_t> RegisterDatabase::FindRegistersNamed(const std::string& lowerCaseName) const {
    std::vector<uint32_t> registers;
    const auto range = mNameIndex.equal_range(lowerCaseName);
    for (auto it = range.first; it != range.second; ++it)
        registers.push_back(it->second);
    return registers;
}

RegisterDatabase::Sizes RegisterDatabase::GetSizes() const {
    Sizes sizes;
    sizes.names = mNames.size();
    sizes.decoders = mDecoders.size();
    // Counts pairs of class and register, so a register with three classes adds three.
    sizes.classEntries = mClassRegisters.size();
    sizes.nameIndex = mNameIndex.size();
    sizes.inputToLane = mInputLanes.size();
    sizes.laneToInput = mLaneInputs.size();
    return sizes;
}
