// CHXR5CardStatus: what the card reports on itself (board status, firmware
// identity, main-flash programming) and the register operations that go to
// the driver in one message. Part of CHXR5Card, which alone is constructed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "chxr5_card_core.h"
#include "hxr5_board_status_types.h"
#include "hxr5_sdi_statistics_message.h"

class CHXR5CardStatus : public CHXR5CardCore {
public:
    // Register operations in one driver message, with register fall-backs
    // where the driver does not take it (chxr5_card_register_messages.cpp).
    // Bank-select write, then a read of the target into target.fRegValue.
    virtual bool BankSelectReadRegister(const HXR5RegisterInfo& bankSelect, HXR5RegisterInfo& target);
    // Every write in order; false (and one report naming the failed ones)
    // when any failed or the card is closed; an empty list is true.
    virtual bool WriteRegisters(const HXR5RegisterInfoList& registers);
    virtual bool BankSelectWriteRegister(const HXR5RegisterInfo& bankSelect, const HXR5RegisterInfo& target);
    // A tagged block of the driver's virtual data; no fall-back.
    virtual bool WriteVirtualData(uint32_t tag, const void* data, uint32_t byteCount);
    virtual bool ReadVirtualData(uint32_t tag, void* data, uint32_t byteCount);
    // The driver's mailbox lock; true when granted (released, aborted).
    virtual bool AcquireMailBoxLock();
    virtual bool ReleaseMailBoxLock();
    virtual bool AbortMailBoxLock();
    // The SDI receivers' statistics into the message's eight records, from
    // the driver or else from the receiver registers; false when closed or
    // without SDI error checks.
    virtual bool GetSDIStatistics(HXR5SDIStatisticsMessage& statistics);

    // Board status, firmware identity and main-flash programming
    // (chxr5_card_board_status.cpp). Getters that set an out first say so.
    virtual bool GetPCIDeviceID(uint32_t& id);
    virtual bool GetFlashProgramRegister(uint32_t& value);
    virtual bool IsFlashProgramBit9Set();
    // Programs and verifies the card's main bitstream; false, with the reason
    // in the debug log, when the file cannot be loaded or programmed.
    virtual bool ProgramMainFlash(const std::string& bitfilePath, bool requestHostAccess = false, bool quiet = false);
    // Each value the driver answers; the others keep their initial values. Always true.
    virtual bool GetFlashStatus(HXR5FlashStatus& status);
    // 0 first; IP-video devices only.
    virtual bool ReadRegister4000B(uint32_t& value);
    // 0 first; the card must be open. The core's GetFirmwareRevision() stays in view.
    using CHXR5CardCore::GetFirmwareRevision;
    virtual bool GetFirmwareRevision(uint16_t& revision);
    // "2024/03/15" and "09:59:01"; both empty unless date and time are valid.
    virtual bool GetBitfileDateTime(std::string& date, std::string& time);
    // The BCD fields decoded (0 unless read); true only for a plausible date
    // (year from 2011) or time.
    virtual bool GetBitfileDate(uint16_t& year, uint16_t& month, uint16_t& day);
    virtual bool GetBitfileTime(uint16_t& hours, uint16_t& minutes, uint16_t& seconds);
    virtual bool GetFirmwareUserID(uint32_t& id);
    // The FPGA die temperature in the scale; 0 and false for an unknown scale.
    virtual bool GetDieTemperature(double& value, HXR5TemperatureScale scale = HXR5_TEMPERATURE_CELSIUS);
    virtual bool GetCoreVoltage(double& volts);
    // Only where the CPLD can force a reload.
    virtual bool SetForceReload(bool on);

protected:
    // Takes the port CHXR5Card hands down and does nothing else: only CHXR5Card opens.
    explicit CHXR5CardStatus(std::shared_ptr<HXR5DevicePort> port) : CHXR5CardCore(std::move(port)) {}
};
