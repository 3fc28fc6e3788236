/*
 * Expands the constant register tables into calls on a RegisterDatabase. Single rows, per-channel
 * rows and blocks are each turned into register numbers, their decoder and class ids are resolved,
 * and the results go to AddRegister and AddRegisterClass. For a block, the caller supplies the
 * instances, by hand or from StridedBlockInstances, and every entry's name is composed from form,
 * instance and label. No state is kept here: names, decoders and classes gather in the database
 * passed in.
 */
#include "register_table_rows.h"

#include <string>

namespace {

const RegisterDecoder* DecoderOf(RegisterDecoderID id) { return &RegisterDecoderFor(id); }

}  // namespace

void DefineRegister(RegisterDatabase& db, const RegisterRow& row) {
    db.AddRegister(row.number, row.name, DecoderOf(row.decoder), row.access, RegisterClassName(row.classes[0]),
                   RegisterClassName(row.classes[1]), RegisterClassName(row.classes[2]));
    // AddRegister takes three classes, so slots 3 to 7 of the eight follow one by one.
    for (size_t i = 3; i < std::size(row.classes); ++i)
        db.AddRegisterClass(row.number, RegisterClassName(row.classes[i]));
}

void DefineRegisterRows(RegisterDatabase& db, std::span<const RegisterRow> rows) {
    for (const RegisterRow& row : rows)
        DefineRegister(db, row);
}

void DefineChannelRows(RegisterDatabase& db, std::span<const ChannelRegisterRow> rows) {
    for (const ChannelRegisterRow& row : rows) {
        for (uint32_t i = 0; i < row.numbers.size(); ++i) {
            const uint32_t number = row.numbers[i];
            db.AddRegister(number, std::string(), DecoderOf(row.decoder), row.access, RegisterClassName(row.classes[0]),
                           RegisterClassName(row.classes[1]), RegisterClassName(row.classes[2]));
            // The position in numbers decides the channel: with firstChannel 2, numbers[0] gets
            // the class of channel 2 and numbers[6] that of channel 8.
            db.AddRegisterClass(number, RegisterClassName(RegisterChannelClass(row.firstChannel + i)));
        }
    }
}

std::string RegisterBlockName(const RegisterBlockForm& form, const RegisterBlockInstance& instance,
                              const RegisterBlockEntry& entry) {
    // Checked before the prefix is used, so an entry without a label never gets a bare prefix as
    // its name.
    if (entry.label == nullptr || *entry.label == '\0')
        return std::string();
    const std::string number = std::to_string(instance.number);
    std::string name = form.prefix;
    if (form.numberPlace == BlockNumberPlace::BeforeLabel)
        name += number;
    name += form.separator;
    name += entry.label;
    if (form.numberPlace == BlockNumberPlace::AfterLabel)
        name += number;
    return name;
}

void DefineRegisterBlock(RegisterDatabase& db, const RegisterBlockForm& form,
                         std::span<const RegisterBlockInstance> instances,
                         std::span<const RegisterBlockEntry> entries) {
    for (const RegisterBlockInstance& instance : instances) {
        for (const RegisterBlockEntry& entry : entries) {
            const uint32_t number = instance.base + entry.offset;
            const std::string name = RegisterBlockName(form, instance, entry);
            // Skipping the rest also leaves out the instance's channel class.
            if (entry.nameOnly) {
                db.AssignRegisterName(number, name);
                continue;
            }
            db.AddRegister(number, name, DecoderOf(entry.decoder), entry.access, RegisterClassName(form.classes[0]),
                           RegisterClassName(form.classes[1]), RegisterClassName(form.classes[2]));
            db.AddRegisterClass(number, RegisterClassName(instance.channel));
        }
    }
}

std::vector<RegisterBlockInstance> StridedBlockInstances(uint32_t firstBase, uint32_t stride, uint32_t count,
                                                         uint32_t firstNumber, bool channelClasses) {
    std::vector<RegisterBlockInstance> instances;
    for (uint32_t i = 0; i < count; ++i) {
        // One number serves as name number and as channel. StridedBlockInstances(2048, 8, 8, 1,
        // true) ends with base 2048 + 8 x 7 = 2104, number 8 and the class of channel 8.
        const uint32_t number = firstNumber + i;
        instances.push_back(
            {firstBase + stride * i, number, channelClasses ? RegisterChannelClass(number) : RegisterClassID::None});
    }
    return instances;
}
