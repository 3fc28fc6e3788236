// Test support: builds BIT bitstream files in memory, field by field, so that
// a test can make a valid file or break exactly one part of it, and writes
// them into a scratch folder of its own. Tests only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

struct HXR5BitTestImage {
    std::string design = "tibu5_12bit;UserID=0x01000302;COMPRESS=TRUE";
    std::string part = "xcku040-ffva1156-2-e";
    std::string date = "2023/07/14";
    std::string time = "09:41:27";
    uint32_t programLength = 64;           // bytes of configuration data
    uint32_t syncAt = 16;                  // offset of the sync word inside the configuration data
    bool nulTerminated = true;             // text fields carry a NUL that their length counts
    uint32_t programWritten = 0xFFFFFFFF;  // bytes of configuration data Bytes() holds, at most programLength
    // Not 0: the configuration data writes this UserID into the FPGA's AXSS
    // register (packet 0x3001A001 and the word) right after the sync word.
    uint32_t userAccess = 0;

    // Offsets of the tag bytes 'a'..'e' in Bytes() (13 is 'a').
    uint32_t TagOffset(char tag) const {
        uint32_t offset = 13;
        const std::string* texts[] = {&design, &part, &date, &time};
        for (int i = 0; i < tag - 'a'; ++i)
            offset += 3 + uint32_t(texts[i]->size() + (nulTerminated ? 1 : 0));
        return offset;
    }
    uint32_t ProgramOffset() const { return TagOffset('e') + 5; }

    // The configuration data: a counting pattern with the sync word at syncAt.
    std::vector<uint8_t> Program() const {
        std::vector<uint8_t> program(programLength < programWritten ? programLength : programWritten);
        for (uint32_t i = 0; i < program.size(); ++i)
            program[i] = uint8_t(i * 7 + 3);
        static const uint8_t sync[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
        for (uint32_t i = 0; i < 8 && syncAt + i < program.size(); ++i)
            program[syncAt + i] = sync[i];
        if (userAccess != 0) {
            const uint8_t write[8] = {0x30,
                                      0x01,
                                      0xA0,
                                      0x01,
                                      uint8_t(userAccess >> 24),
                                      uint8_t(userAccess >> 16),
                                      uint8_t(userAccess >> 8),
                                      uint8_t(userAccess)};
            for (uint32_t i = 0; i < 8 && syncAt + 8 + i < program.size(); ++i)
                program[syncAt + 8 + i] = write[i];
        }
        return program;
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
        const std::string* texts[] = {&design, &part, &date, &time};
        for (int i = 0; i < 4; ++i) {
            const uint32_t length = uint32_t(texts[i]->size() + (nulTerminated ? 1 : 0));
            out.push_back(uint8_t('a' + i));
            out.push_back(uint8_t(length >> 8));
            out.push_back(uint8_t(length));
            out.insert(out.end(), texts[i]->begin(), texts[i]->end());
            if (nulTerminated)
                out.push_back(0);
        }
        out.push_back('e');
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(programLength >> shift));
        const std::vector<uint8_t> program = Program();
        out.insert(out.end(), program.begin(), program.end());
        return out;
    }
};

// A fresh folder under the system's temporary folder, removed afterwards.
class HXR5ScratchFolder {
public:
    HXR5ScratchFolder() {
        std::random_device rd;
        for (;;) {
            fPath = std::filesystem::temp_directory_path() /
                    ("hxr5fw-" + std::to_string(rd()) + "-" + std::to_string(rd()));
            if (std::filesystem::create_directory(fPath))
                break;
        }
    }
    ~HXR5ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(fPath, ec);
    }
    HXR5ScratchFolder(const HXR5ScratchFolder&) = delete;
    HXR5ScratchFolder& operator=(const HXR5ScratchFolder&) = delete;

    std::string Path() const { return fPath.string(); }
    std::string PathOf(const std::string& name) const { return (fPath / name).string(); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(fPath / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return PathOf(name);
    }
    std::string Write(const std::string& name, const std::string& text) const {
        return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

    // A BIT file padded to at least 512 bytes (files shorter than that do not open).
    std::string WriteBitfile(const std::string& name, HXR5BitTestImage image) const {
        const uint32_t minimum = 512 + 64;
        if (image.ProgramOffset() + image.programLength < minimum)
            image.programLength = minimum - image.ProgramOffset();
        return Write(name, image.Bytes());
    }

private:
    std::filesystem::path fPath;
};
