// CHXR5DeviceScanner: the process-wide list of the devices that can be
// opened, one HXR5DeviceInfo per physical card in index order, and lookups
// that open a caller's card on a listed device by index, serial number,
// device ID or model name. Static only. Any thread may call it: one
// recursive lock serialises every rescan and lookup, and a lookup holds it
// until its open has returned. The cards are reached through the device port
// a caller hands (a rescan's, or the card's own for a lookup), else through
// the process default; the list is the one of the last rescan, whichever port
// it went through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hxr5_device_id.h"
#include "hxr5_device_info.h"
#include "hxr5_unreadable_device.h"

class CHXR5Card;
class HXR5DevicePort;

class CHXR5DeviceScanner {
public:
    CHXR5DeviceScanner() = delete;

    // Rebuilds the list: cards at index 0, 1, ... until the first index the
    // driver lists no device at (devices behind a gap are not listed); an
    // index whose device ID reads as not found is left out, and so is one
    // whose device the driver lists but that does not open (a damaged card,
    // one whose lock another process keeps): that is its own trouble, and
    // the cards behind it are listed all the same. Then the virtual devices
    // of the two folders of virtual-device files (CHXR5VirtualDeviceFiles).
    // The cards are opened through the port (null: the process default).
    static void ScanHardware(const std::shared_ptr<HXR5DevicePort>& port = nullptr);
    // Records in the list as it stands (no rescan; may be stale on return).
    static uint64_t GetNumDevices();
    // The devices of the last rescan that the driver listed but that did not
    // open, in index order, each with why (no rescan).
    static std::vector<HXR5UnreadableDevice> GetUnreadableDevices();

    // Each of these closes the card, rescans through the card's own port (the
    // one it was handed, else the process default), and opens the card on the
    // first record that matches; false (the card closed) when none does or
    // the open fails.
    static bool GetDeviceAtIndex(uint32_t index, CHXR5Card& card);
    static bool FindDeviceBySerial(const std::string& serial, CHXR5Card& card);
    static bool FindDeviceByID(HXR5DeviceID deviceID, CHXR5Card& card);
    // The first record whose display name contains the text, ignoring case;
    // "ux4kplus" also finds the display form "Quev BryIV".
    static bool FindDeviceByName(const std::string& name, CHXR5Card& card);

    // A copy of the record of that index, rescanned first (through the port)
    // when asked; false (info untouched) when there is none.
    static bool GetDeviceInfoAtIndex(uint32_t index, HXR5DeviceInfo& info, bool rescan,
                                     const std::shared_ptr<HXR5DevicePort>& port = nullptr);

    // Append the virtual devices of the virtual-devices folder and of the
    // "virtualdevices" folder of the persistence store (CHXR5VirtualDeviceFiles:
    // its folders, and root's own only for a process running as root); false
    // when a folder is missing or refused or a file of it cannot be read.
    static bool GetVDevList(std::vector<HXR5DeviceInfo>& list);
    static bool GetCP2DevList(std::vector<HXR5DeviceInfo>& list);

    // The parts of a record asked of an open card.
    static void SetVideoAttributes(HXR5DeviceInfo& info, CHXR5Card& card);
    static void SetAudioAttributes(HXR5DeviceInfo& info, CHXR5Card& card);

private:
    // Opens the card on a found record (called with the lock held).
    static bool OpenOn(const HXR5DeviceInfo& info, CHXR5Card& card);
    template <typename Match>
    static bool FindAndOpen(CHXR5Card& card, Match match);
};
