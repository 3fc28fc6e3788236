#include "zok_anc_names.h"

#include <map>
#include <utility>

namespace {

struct PairName {
    uint8_t did;
    uint8_t sid;
    const char* name;
};

struct IdName {
    uint8_t id;
    const char* name;
};

constexpr PairName kPairNames[] = {
    {0x08, 0x08, "SMPTE-291 Control Packet"},
    {0x40, 0x01, "RP-305 SDTI Header Data"},
    {0x40, 0x02, "RP-348 HD-SDTI Header Data"},
    {0x40, 0x04, "SMPTE-427 Link Encryp Key Msg 1"},
    {0x40, 0x05, "SMPTE-427 Link Encryp Key Msg 2"},
    {0x40, 0x06, "SMPTE-427 Link Encryp MetaD"},
    {0x41, 0x01, "SMPTE-352M Payload ID"},
    {0x41, 0x05, "SMPTE-2016-3 ADF/Bar Data"},
    {0x41, 0x06, "SMPTE-2016-4 Pan & Scan Data"},
    {0x41, 0x07, "SMPTE-2010 ANSI/SCTE 104 Msgs"},
    {0x41, 0x08, "SMPTE-2031 DVB/SCTE VBI Data"},
    {0x43, 0x01, "BT.1685 Inter-Station Ctrl Data"},
    {0x43, 0x02, "RDD08/OP-47 Teletext Subtitling"},
    {0x43, 0x03, "RDD08/OP-47 VANC Multipacket"},
    {0x43, 0x04, "ARIB TR-B29 AV Sig Error Mon MetaD"},
    {0x43, 0x05, "RDD18 Camera Params"},
    {0x44, 0x04, "RP-214 KLV-Encoded MetaData"},
    {0x44, 0x14, "RP-214 KLV-Encoded MetaData"},
    {0x44, 0x44, "RP-223 UMID & Prog ID Label Data"},
    {0x50, 0x01, "RDD08 WSS Data"},
    {0x50, 0x51, "CineLink-2 Link Encryp MetaD"},
    {0x51, 0x01, "RP-215 Film Transfer Info"},
    {0x51, 0x02, "RDD-18 Cam Param MetaD Set Acq"},
    {0x5F, 0xDF, "ARIB STD-B37 HD Captions"},
    {0x5F, 0xDE, "ARIB STD-B37 SD Captions"},
    {0x5F, 0xDD, "ARIB STD-B37 Analog Captions"},
    {0x5F, 0xDC, "ARIB STD-B37 Mobile Captions"},
    {0x60, 0x60, "SMPTE-12M ATC Timecode"},
    {0x61, 0x01, "SMPTE-334 HD CEA-708 CC"},
    {0x61, 0x02, "SMPTE-334 SD CEA-608 CC"},
    {0x62, 0x01, "RP-207 DTV Program Desc"},
    {0x62, 0x02, "SMPTE-334 Data Broadcast"},
    {0x62, 0x03, "RP-208 VBI Data"},
    {0x64, 0x64, "RP-196 LTC in HANC (Obs)"},
    {0x64, 0x7F, "RP-196 VITC in HANC (Obs)"},
};

constexpr IdName kDIDNames[] = {
    {0x00, "SMPTE-291 Control Packet"},
    {0x08, "SMPTE-291 Ctrl Pkt"},
    {0x40, "RP-305 SDTI / RP-348 HD-SDTI / SMPTE-427 Link Encrypt"},
    {0x41, "SMPTE-352M / SMPTE-2016 / SMPTE-2010 / SMPTE-2031"},
    {0x43, "BT.1685 / RDD08/OP-47 / ARIB TR-B29 / RDD18"},
    {0x44, "RP-214 KLV / RP-223 UMID+ProgramID Labels"},
    {0x45, "RP-2020 Compressed/Dolby Audio"},
    {0x50, "RDD08 WSS Data / CineLink-2 Link Encryption"},
    {0x51, "RP-215 Film Xfer Info / RDD-18 Camera Params"},
    {0x5F, "ARIB STD-B37 Captions"},
    {0x60, "SMPTE-12M ATC Timecode"},
    {0x61, "SMPTE-334 Captions"},
    {0x62, "RP-207 DTV Prog / SMPTE-334 Data / RP-208 VBI"},
    {0x64, "RP-196 LTC/VITC in HANC"},
    {0x80, "SMPTE-291 Ctrl Pkt 'Marked for Deletion'"},
    {0x84, "SMPTE-291 Ctrl Pkt 'End Marker'"},
    {0x88, "SMPTE-291 Ctrl Pkt 'Start Marker'"},
    {0xA0, "SMPTE-299M 3G HD Audio Ctrl Grp8 (Ch 29-32)"},
    {0xA1, "SMPTE-299M 3G HD Audio Ctrl Grp7 (Ch 25-28)"},
    {0xA2, "SMPTE-299M 3G HD Audio Ctrl Grp6 (Ch 21-24)"},
    {0xA3, "SMPTE-299M 3G HD Audio Ctrl Grp5 (Ch 17-20)"},
    {0xA4, "SMPTE-299M 3G HD Audio Data Grp8 (Ch 29-32)"},
    {0xA5, "SMPTE-299M 3G HD Audio Data Grp7 (Ch 25-28)"},
    {0xA6, "SMPTE-299M 3G HD Audio Data Grp6 (Ch 21-24)"},
    {0xA7, "SMPTE-299M 3G HD Audio Data Grp5 (Ch 17-20)"},
    {0xD1, "ZOK QA F1 Test Packet"},
    {0xD2, "ZOK QA F1 Test Packet"},
    {0xD3, "ZOK QA F2 Test Packet"},
    {0xE0, "SMPTE-299M HD Audio Ctrl Grp4 (Ch 13-16)"},
    {0xE1, "SMPTE-299M HD Audio Ctrl Grp3 (Ch 9-12)"},
    {0xE2, "SMPTE-299M HD Audio Ctrl Grp2 (Ch 5-8)"},
    {0xE3, "SMPTE-299M HD Audio Ctrl Grp1 (Ch 1-4)"},
    {0xE4, "SMPTE-299M HD Audio Grp4 (Ch 13-16)"},
    {0xE5, "SMPTE-299M HD Audio Grp3 (Ch 9-12)"},
    {0xE6, "SMPTE-299M HD Audio Grp2 (Ch 5-8)"},
    {0xE7, "SMPTE-299M HD Audio Grp1 (Ch 1-4)"},
    {0xEC, "SMPTE-272M SD Audio Ctrl Grp4 (Ch 13-16)"},
    {0xED, "SMPTE-272M SD Audio Ctrl Grp3 (Ch 9-12)"},
    {0xEE, "SMPTE-272M SD Audio Ctrl Grp2 (Ch 5-8"},
    {0xEF, "SMPTE-272M SD Audio Ctrl Grp1 (Ch 1-4)"},
    {0xF0, "SMPTE-315 Camera Position"},
    {0xF4, "RP-165 Error Detect/Checkwords"},
    {0xF8, "SMPTE-272M SD Audio Ext Data Grp4 (Ch 13-16)"},
    {0xF9, "SMPTE-272M SD Audio Data Grp4 (Ch 13-16)"},
    {0xFA, "SMPTE-272M SD Audio Ext Data Grp3 (Ch 9-12)"},
    {0xFB, "SMPTE-272M SD Audio Data Grp3 (Ch 9-12)"},
    {0xFC, "SMPTE-272M SD Audio Ext Data Grp2 (Ch 5-8"},
    {0xFD, "SMPTE-272M SD Audio Data Grp2 (Ch 5-8"},
    {0xFE, "SMPTE-272M SD Audio Ext Data Grp1 (Ch 1-4)"},
    {0xFF, "SMPTE-272M SD Audio Data Grp1 (Ch 1-4)"},
};

constexpr IdName kAuxNames[] = {
    {0x01, "Audio Clock Regeneration (N/CTS)"},
    {0x02, "Audio Sample (L-PCM & IEC-61937 compressed)"},
    {0x03, "General Control"},
    {0x04, "ACP Packet"},
    {0x05, "ISRC1 Packet"},
    {0x06, "ISRC2 Packet"},
    {0x07, "One Bit Audio Sample Packet"},
    {0x08, "DST Audio Packet"},
    {0x09, "High Bitrate Audio Stream Packet (IEC-61937)"},
    {0x0A, "Gamut Metadata Packet"},
    {0x80, "General InfoFrame Packet"},
    {0x81, "Vendor-Specific InfoFrame"},
    {0x82, "AVI InfoFrame"},
    {0x83, "Source Product Descriptor InfoFrame"},
    {0x84, "Audio InfoFrame"},
    {0x85, "MPEG Source InfoFrame"},
};

using PairMap = std::map<std::pair<uint8_t, uint8_t>, std::string>;

PairMap MakePairMap() {
    PairMap map;
    for (const PairName& entry : kPairNames)
        map.emplace(std::make_pair(entry.did, entry.sid), entry.name);
    for (uint8_t sid = 1; sid <= 9; ++sid)
        map.emplace(std::make_pair(uint8_t(0x45), sid), "RP-2020 Compr/Dolby Aud MetaD");
    // Inserted after the four named ARIB entries, which they leave as they are.
    for (uint32_t sid = 0xD0; sid <= 0xDF; ++sid)
        map.emplace(std::make_pair(uint8_t(0x5F), uint8_t(sid)), "ARIB STD-B37 ??? Captions");
    return map;
}

template <size_t N>
const char* FindName(const IdName (&table)[N], uint8_t id) {
    for (const IdName& entry : table) {
        if (entry.id == id)
            return entry.name;
    }
    return nullptr;
}

}  // namespace

std::string ZOKAncDIDSIDToString(uint8_t did, uint8_t sid) {
    static const PairMap pairs = MakePairMap();
    const auto it = pairs.find({did, sid});
    if (it != pairs.end())
        return it->second;
    const char* name = FindName(kDIDNames, did);
    return name ? name : "";
}

std::string ZOKAncAuxTypeToString(uint8_t auxType) {
    const char* name = FindName(kAuxNames, auxType);
    return name ? name : "";
}
