// CHXR5Card: the object through which a user of the device library reaches
// one HXR5 card: it opens the card in its constructor (by index, or by a
// device specification) and carries every operation of the card, declared
// area by area in the classes it derives from (CHXR5CardCore, CHXR5CardStatus,
// CHXR5CardVideo, CHXR5CardRouting, CHXR5CardAudio, CHXR5CardStreaming), and
// dynamic reconfiguration. Every operation that touches the card goes through
// the transport's ReadRegister, WriteRegister and HXR5Message. A card object
// is used by one thread at a time; its device port must outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chxr5_card_streaming.h"

class CHXR5Card : public CHXR5CardStreaming {
public:
    // Construction (chxr5_card.cpp)
    // Stays closed until an Open.
    explicit CHXR5Card(std::shared_ptr<HXR5DevicePort> port = nullptr);
    // Opens by specification when it is not blank, else by index; a failed
    // open leaves the card closed (test IsOpen) and reports nothing of its own.
    explicit CHXR5Card(uint32_t index, const std::string& specification = std::string(),
                       std::shared_ptr<HXR5DevicePort> port = nullptr);
    ~CHXR5Card() override;

    // The card itself: its IsSupported, GetNumSupported and GetSupportedItems.
    virtual CHXR5Card& GetCapabilities() { return *_capabilities; }

    // Dynamic reconfiguration (chxr5_card_dynamic_device.cpp): a card whose
    // design takes partial bitstreams becomes another device through a clear
    // bitstream of the running design and a partial one of the target, both
    // from the process-wide bitstream manager. AddBitfile and
    // AddBitfileDirectory fill that one catalogue from any card object, open
    // or not; callers keep the catalogue and the switches to one thread.
    // Open, the bitstream status readable and its design word not 0.
    virtual bool IsReconfigurable();
    // Reconfigurable and a bitstream write has succeeded (kVRegDynFirmwareUpdateCounts).
    virtual bool HasLoadedDynamicFirmware();
    // kVRegBaseFirmwareDeviceID; DEVICE_ID_NOTFOUND unless reconfigurable.
    virtual HXR5DeviceID GetBaseFirmwareDeviceID();
    // The devices of the catalogue's partial bitstreams of the running design,
    // when its clear bitstream is catalogued too; never DEVICE_ID_NOTFOUND.
    virtual std::vector<HXR5DeviceID> GetLoadableDeviceList();
    virtual std::set<HXR5DeviceID> GetLoadableDeviceSet();
    virtual bool IsLoadableDevice(HXR5DeviceID deviceID);
    // Writes the clear and then the target's newest partial bitstream; a
    // target outside the loadable set is refused before anything is written.
    virtual bool LoadDynamicDevice(HXR5DeviceID target);
    virtual bool AddBitfile(const std::string& path);
    virtual bool AddBitfileDirectory(const std::string& directory);

private:
    // The running design: from the UserID register when it reads non-zero,
    // else from the bitstream status word (bitfile ID from the device ID,
    // bitfile version the newest).
    struct DesignValues {
        uint32_t designID = 0;
        uint32_t designVersion = 0;
        uint32_t bitfileID = 0;
        uint32_t bitfileVersion = 0;
    };
    bool ReadDesignStatusWord(uint32_t& word);
    DesignValues CurrentDesignValues(uint32_t statusWord);

    void CacheFrameFigures();

    CHXR5Card* _capabilities;  // this card
};
