// CHXR5CardRouting: the card's signal routing and colour processing:
// crosspoint connections, colour-space converters and look-up tables. Part
// of CHXR5Card, which alone is constructed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chxr5_card_video.h"
#include "hxr5_connection.h"
#include "hxr5_csc_coefficient_set.h"
#include "hxr5_csc_method.h"

class CHXR5RoutingTable;

class CHXR5CardRouting : public CHXR5CardVideo {
public:
    // Crosspoint routing (chxr5_card_routing.cpp). Inputs 0..131; each owns a
    // byte lane of a crosspoint-select register that names the output feeding
    // it (HXR5_XptBlack: none). Reports go to ZOK_DebugUnit_RoutingGeneric.
    // The output in the input's lane; 255 when the lane cannot be read.
    virtual bool GetConnectedOutput(HXR5InputCrosspointID input, HXR5OutputCrosspointID& output);
    // The lowest input the output feeds, HXR5_INPUT_CROSSPOINT_INVALID (and
    // still true) when none does.
    virtual bool FindInputOfOutput(HXR5OutputCrosspointID output, HXR5InputCrosspointID& input);
    // Every input the output feeds; false for black, outputs above 254 and none.
    virtual bool FindInputsOfOutput(HXR5OutputCrosspointID output, HXR5InputCrosspointSet& inputs);
    // Writes the output into the input's lane; black disconnects. With
    // validate, a route ROM that does not grant the connection refuses it (a
    // card without one connects unchecked).
    virtual bool Connect(const HXR5Connection& connection, bool validate = false);
    virtual bool Connect(HXR5InputCrosspointID input, HXR5OutputCrosspointID output, bool validate = false);
    virtual bool Disconnect(HXR5InputCrosspointID input);
    virtual bool TestConnection(const HXR5Connection& connection, bool& connected);
    // connected: the input is fed by something other than black.
    virtual bool TestInputConnected(HXR5InputCrosspointID input, bool& connected);
    virtual bool TestConnection(HXR5InputCrosspointID input, HXR5OutputCrosspointID output, bool& connected);
    // Whether the route ROM grants the connection; false (can false) without a
    // route ROM or for an input above 131 or an output above 254.
    virtual bool CanConnect(const HXR5Connection& connection, bool& can);
    virtual bool CanConnect(HXR5InputCrosspointID input, HXR5OutputCrosspointID output, bool& can);
    // The outputs the route ROM grants the input; true when there are any.
    virtual bool ListROMOutputsForInput(HXR5InputCrosspointID input, HXR5OutputCrosspointSet& outputs);
    // Connects each entry in input order, validated where the card has a route
    // ROM, going on after failures; replace clears all routing first.
    virtual bool ApplyConnections(const HXR5ConnectionMap& connections, bool replace = false);
    // The table's register writes in one WriteRegisters; replace clears first.
    virtual bool ApplyRoutingTable(const CHXR5RoutingTable& table, bool replace = false);
    virtual bool DisconnectInputs(const HXR5InputCrosspointSet& inputs);
    // Writes 0 to every crosspoint-select register up to the device's highest register.
    virtual bool ClearRouting();
    // Every connection of the device's widgets, one lane read each, logged.
    virtual bool GetRouting(CHXR5RoutingTable& table);
    // Every connection of the device's inputs, from one bulk register read;
    // inputs on black are left out.
    virtual bool ReadAllConnections(HXR5ConnectionMap& connections);
    // The connections upstream of the channel's SDI output, through the
    // widgets the device has; each input is followed once.
    virtual bool GetRoutingForChannel(HXR5Channel channel, CHXR5RoutingTable& table);

    // Colour-space converters (chxr5_card_csc.cpp) and colour look-up tables
    // (chxr5_card_lut.cpp: tables; chxr5_card_lut_controls.cpp: controls), in
    // the order of the card's operations. Converters and LUTs are numbered
    // 0..7; a LUT's host-access bank number is 2 x LUT + bank.
    virtual bool SetCSCMethod(HXR5CSCMethod method, HXR5Channel converter);
    // The out form's answer (HXR5_CSC_METHOD_UNKNOWN when refused).
    virtual HXR5CSCMethod GetCSCMethod(HXR5Channel converter);
    // A converter of a group whose leader (1 or 5) runs enhanced quad reports enhanced quad.
    virtual bool GetCSCMethod(HXR5CSCMethod& method, HXR5Channel converter);
    // 0 Rec709, 1 Rec601.
    virtual bool SetCSCMatrixSelect(uint32_t value, HXR5Channel converter);
    virtual bool GetCSCMatrixSelect(uint32_t& value, HXR5Channel converter);
    // Tables of 1024 (10-bit) or 4096 (12-bit) entries a colour, more are
    // ignored: enables the LUT, selects the host-access bank 2 x lut + bank,
    // writes the set and disables the LUT again. The pointer form's one table
    // serves all three colours.
    virtual bool DownloadLUTToHW(const double* table, HXR5Channel lut, uint32_t bank);
    virtual bool DownloadLUTToHW(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                 const std::vector<uint16_t>& blue, HXR5Channel lut, uint32_t bank);
    virtual bool DownloadLUTToHW(const std::vector<double>& red, const std::vector<double>& green,
                                 const std::vector<double>& blue, HXR5Channel lut, uint32_t bank);
    virtual bool Download12BitLUTToHW(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                      const std::vector<uint16_t>& blue, HXR5Channel lut, uint32_t bank);
    virtual bool Download12BitLUTToHW(const std::vector<double>& red, const std::vector<double>& green,
                                      const std::vector<double>& blue, HXR5Channel lut, uint32_t bank);
    virtual bool SetLUTEnable(bool enable, HXR5Channel lut);
    // Values (0.0 .. 1023.0 or 4095.0) are rounded half up and held to the range.
    virtual bool LoadLUTTables(const std::vector<double>& red, const std::vector<double>& green,
                               const std::vector<double>& blue);
    virtual bool Load12BitLUTTables(const std::vector<double>& red, const std::vector<double>& green,
                                    const std::vector<double>& blue);
    // To the LUT and bank selected for host access; in 12-bit mode a 10-bit
    // entry v fills four 12-bit entries v x 4. A colour whose page cannot be
    // selected is not written, and the result is false.
    virtual bool WriteLUTTables(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                const std::vector<uint16_t>& blue);
    virtual bool Write12BitLUTTables(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                     const std::vector<uint16_t>& blue);
    // The outputs are resized to the set's size first.
    virtual bool GetLUTTables(std::vector<double>& red, std::vector<double>& green, std::vector<double>& blue);
    virtual bool Get12BitLUTTables(std::vector<double>& red, std::vector<double>& green, std::vector<double>& blue);
    virtual bool ReadLUTTables(std::vector<uint16_t>& red, std::vector<uint16_t>& green, std::vector<uint16_t>& blue);
    virtual bool Read12BitLUTTables(std::vector<uint16_t>& red, std::vector<uint16_t>& green,
                                    std::vector<uint16_t>& blue);
    virtual bool SetV2LUTHostAccessBank(uint32_t number);
    virtual bool GetV2LUTHostAccessBank(uint32_t& number, HXR5Channel lut);
    virtual bool SetV3LUTHostAccessBank(uint32_t number);
    virtual bool GetV3LUTHostAccessBank(uint32_t& number, HXR5Channel lut);
    virtual bool SetV2LUTOutputBank(HXR5Channel lut, uint32_t bank);
    virtual bool GetV2LUTOutputBank(HXR5Channel lut, uint32_t& bank);
    virtual bool SetV3LUTOutputBank(HXR5Channel lut, uint32_t bank);
    virtual bool GetV3LUTOutputBank(HXR5Channel lut, uint32_t& bank);
    virtual bool Is12BitLUTMode(HXR5Channel lut);
    // Page 3 red, 2 green, 1 blue. The third layout keeps a page per LUT; a
    // LUT number at or above the count (kEveryLUT) sets every LUT's.
    virtual bool Set12BitLUTPage(uint32_t page, HXR5Channel lut);
    virtual bool Get12BitLUTPage(uint32_t& page, HXR5Channel lut);
    // 0 full range, 1 SMPTE range.
    virtual bool SetCSCRGBRange(uint32_t value, HXR5Channel converter);
    // 2 unless read.
    virtual bool GetCSCRGBRange(uint32_t& value, HXR5Channel converter);
    virtual bool SetCSCUseCustomCoeffs(uint32_t value, HXR5Channel converter);
    virtual bool GetCSCUseCustomCoeffs(uint32_t& value, HXR5Channel converter);
    virtual bool SetCSCMakeAlphaFromKey(bool on, HXR5Channel converter);
    virtual bool GetCSCMakeAlphaFromKey(uint32_t& value, HXR5Channel converter);
    // false unless read as failing.
    virtual bool GetCSCVideoKeySyncFail(bool& fail, HXR5Channel converter);
    // 11-bit coefficients; the first failing access ends it.
    virtual bool SetCSCCustomCoefficients(const HXR5CSCCoefficientSet& coefficients, HXR5Channel converter);
    virtual bool GetCSCCustomCoefficients(HXR5CSCCoefficientSet& coefficients, HXR5Channel converter);
    // 13-bit coefficients: the first of each pair is stored packed (upper 11
    // bits, then the lower 2) and read back as written.
    virtual bool SetCSCCustomCoefficientsExt(const HXR5CSCCoefficientSet& coefficients, HXR5Channel converter);
    virtual bool GetCSCCustomCoefficientsExt(HXR5CSCCoefficientSet& coefficients, HXR5Channel converter);
    virtual bool SetLUTSecondSet(uint32_t value);
    virtual bool GetLUTSecondSet(uint32_t& value);
    // First layout: 0 off, 1 RGB, 2 YCbCr, 3 3-way.
    virtual bool SetLUTMode(HXR5Channel lut, uint32_t mode);
    virtual bool GetLUTMode(HXR5Channel lut, uint32_t& mode);
    virtual bool SetLUTOutputBank(HXR5Channel lut, uint32_t bank);
    virtual bool GetLUTOutputBank(HXR5Channel lut, uint32_t& bank);
    // Host-access bank number 0..15 (0..9 in the first layout).
    virtual bool SetLUTHostAccessBank(uint32_t number);
    virtual bool GetLUTHostAccessBank(uint32_t& number, HXR5Channel lut);
    virtual bool SetLUTSaturation(HXR5Channel lut, uint32_t value);
    virtual bool GetLUTSaturation(HXR5Channel lut, uint32_t& value);
    // 1024 values for all three colours.
    virtual bool LoadLUTTable(const double* table);
    // Loads from frame memory: the word address of (frame, block of 256 KiB)
    // with the frame size of channel 1 (four times in quad or 2SI mode, four
    // times again in quad-quad mode); the trigger is a 0-then-1 pulse.
    virtual bool SetDeviceTableLoadAddress(uint32_t frame, uint32_t block);
    virtual bool TriggerDeviceTableLoad();
    virtual bool SetLUTLoadAddress(HXR5Channel lut, uint32_t frame, uint32_t block);
    virtual bool TriggerLUTLoad(HXR5Channel lut);

    // The LUT number that names every LUT for Set12BitLUTPage.
    static constexpr HXR5Channel kEveryLUT = HXR5_CHANNEL_INVALID;

protected:
    // Takes the port CHXR5Card hands down and does nothing else: only CHXR5Card opens.
    explicit CHXR5CardRouting(std::shared_ptr<HXR5DevicePort> port) : CHXR5CardVideo(std::move(port)) {}

private:
    // Routing: where an input's source is chosen.
    struct SelectLane {
        enum Fault { kUsable, kNoRegister, kBadRegister, kBadLane } fault = kNoRegister;
        uint32_t reg = 0xFFFFFFFF;
        uint32_t lane = 0xFFFFFFFF;
        uint32_t mask = 0;
        uint32_t shift = 0;
    };
    SelectLane FindSelectLane(HXR5InputCrosspointID input);
    // Adds what the input's four route-ROM registers grant; a failed read
    // counts as 0, or with onlyRead is left out.
    void ReadRouteROM(HXR5InputCrosspointID input, HXR5OutputCrosspointSet& outputs, bool onlyRead);
    // "0x<address>::<method>: <display name><text>" to the routing unit, when it has a reader.
    void ReportRouting(int32_t severity, const char* method, int32_t line, const std::string& text);

    // LUTs: the LUT a table transfer asks for 12-bit mode and the LUT whose page it selects.
    struct LUTTarget {
        HXR5Channel modeLUT;
        HXR5Channel pageLUT;
    };
    uint32_t LUTVersion();
    // The bit of the third layout's capability register reads 1.
    bool V3CapabilityBit(uint32_t lut, uint32_t bit);
    bool PulseLoadTrigger(uint32_t registerNumber);
    uint32_t LUTLoadAddress(uint32_t frame, uint32_t block);
    // "0x<address>::<method>: <text>" to the LUT unit, when it has a reader.
    void ReportLUT(int32_t severity, const char* method, int32_t line, const std::string& text);
    bool WriteLUTSet(const LUTTarget& target, const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                     const std::vector<uint16_t>& blue);
    bool Write12BitLUTSet(const LUTTarget& target, const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                          const std::vector<uint16_t>& blue);
    bool LoadLUTSet(const LUTTarget& target, const std::vector<double>& red, const std::vector<double>& green,
                    const std::vector<double>& blue);
    bool Load12BitLUTSet(const LUTTarget& target, const std::vector<double>& red, const std::vector<double>& green,
                         const std::vector<double>& blue);
    bool Read12BitLUTSet(const LUTTarget& target, std::vector<uint16_t>& red, std::vector<uint16_t>& green,
                         std::vector<uint16_t>& blue);
    bool GetLUTValues(bool twelveBit, std::vector<double>& red, std::vector<double>& green, std::vector<double>& blue);
    // The failure and all-zero reports that end a table read or write; false after failures.
    bool FinishTableTransfer(const char* method, uint32_t failures, uint32_t nonZero, const char* call);
    // False, with the size error reported, when there is one.
    bool TablesFit(const char* method, const std::string& sizeProblem);
    // The download's arguments: the tables' sizes, then the LUT and the bank (reported when asked).
    bool CheckDownload(const char* method, const std::string& sizeProblem, HXR5Channel lut, uint32_t bank, bool report);
    template <typename Write>
    bool DownloadLUT(bool twelveBit, HXR5Channel lut, uint32_t bank, Write write);
};
