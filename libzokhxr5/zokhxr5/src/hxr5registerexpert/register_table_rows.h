// The shapes of the register tables (single rows, per-channel rows, blocks
// repeated at several bases) and the routines that enter them into a
// RegisterDatabase through its primitives. Tables are constant data; the
// routines run while the database is being built, on that thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "register_class.h"
#include "register_database.h"
#include "register_decoder.h"

// One register: AddRegister with up to three classes, then AddRegisterClass
// for the rest; None slots add nothing.
struct RegisterRow {
    uint32_t number;
    const char* name;  // "" leaves the name given before
    RegisterDecoderID decoder;
    RegisterAccess access;
    RegisterClassID classes[8];
};

// The same definition for one register of each of count channels from
// firstChannel on; each also gets its channel's class, after the listed ones.
struct ChannelRegisterRow {
    RegisterDecoderID decoder;
    RegisterAccess access;
    RegisterClassID classes[3];
    uint32_t firstChannel;
    std::span<const uint32_t> numbers;  // numbers[i] belongs to channel firstChannel + i
};

// One register of a block, at an offset from each instance's base.
struct RegisterBlockEntry {
    uint32_t offset;
    const char* label;  // "" gives no name
    RegisterDecoderID decoder;
    RegisterAccess access;
    bool nameOnly;  // only names its register: no decoder, access or classes
};

// One copy of a block: its base register, the number its names carry and the
// channel class its registers get (None for none).
struct RegisterBlockInstance {
    uint32_t base;
    uint32_t number;
    RegisterClassID channel;
};

// Where a block's names carry the instance number.
enum class BlockNumberPlace : uint8_t { None, BeforeLabel, AfterLabel };

// How a block's registers are named and classed: name = prefix, number when
// BeforeLabel, separator, label, number when AfterLabel.
struct RegisterBlockForm {
    const char* prefix;
    BlockNumberPlace numberPlace;
    const char* separator;
    RegisterClassID classes[3];  // every defined register; then the instance's channel class
};

// A RegisterRow from an entry R(name, number, decoder, access, class1, class2,
// class3) of the register lists (hxr5_register_numbers.h).
#define HXR5_REGISTER_ROW(name, number, decoder, access, class1, class2, class3) \
    {number,                                                                     \
     #name,                                                                      \
     RegisterDecoderID::decoder,                                                 \
     kRegAccess_##access,                                                        \
     {RegisterClassID::class1, RegisterClassID::class2, RegisterClassID::class3}},

void DefineRegister(RegisterDatabase& db, const RegisterRow& row);
void DefineRegisterRows(RegisterDatabase& db, std::span<const RegisterRow> rows);
void DefineChannelRows(RegisterDatabase& db, std::span<const ChannelRegisterRow> rows);
// Every entry for every instance, instance by instance, offsets in the order given.
void DefineRegisterBlock(RegisterDatabase& db, const RegisterBlockForm& form,
                         std::span<const RegisterBlockInstance> instances, std::span<const RegisterBlockEntry> entries);
// count instances from firstBase, stride apart, numbered from firstNumber;
// with channelClasses each gets the class of the channel of its number.
std::vector<RegisterBlockInstance> StridedBlockInstances(uint32_t firstBase, uint32_t stride, uint32_t count,
                                                         uint32_t firstNumber, bool channelClasses);
// The name a block entry gets in an instance ("" for an entry without a label).
std::string RegisterBlockName(const RegisterBlockForm& form, const RegisterBlockInstance& instance,
                              const RegisterBlockEntry& entry);
