// TunIF: the virtual network adapter of one tunnel as the tunnel manager sees
// it: addresses, identity, session and packet moves as "IP" messages. Used
// from the run-loop thread only, except that an adapter whose
// sendsFromAnyThread is true takes sendPacket from one other thread while its
// session is open (through the tunnel's AdapterWriter, lent to a channel that
// receives on a thread of its own and taken back before the session closes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ipv4_address.h"
#include "message.h"
#include "zok_result.h"

class TunIF {
public:
    TunIF();
    virtual ~TunIF();
    TunIF(const TunIF&) = delete;
    TunIF& operator=(const TunIF&) = delete;

    // Loads what the adapter needs; the base has nothing to load.
    virtual bool open();
    virtual int getDescriptor();
    virtual const std::string& getName();
    virtual bool setOwnAddress(IPv4Address address);
    virtual std::string getOwnAddress();
    virtual bool setSubnetMask(IPv4Address mask);
    virtual std::string getSubnetMask();
    virtual bool setP2pAddress(IPv4Address address);
    virtual std::string getP2pAddress();
    virtual bool setId(int id);
    virtual int getId();
    virtual uint32_t getMaxPacketSize();

    virtual bool isOpen() = 0;
    virtual bool openSession() = 0;
    virtual bool closeSession() = 0;
    // Whether the adapter has gone from under the tunnel (someone deleted
    // its interface): nothing passes, and receiving and sending fail with
    // NotFound, until remakeAdapter has made it anew. Any thread.
    virtual bool isGone() const { return false; }
    // Closes what is left of a gone adapter and makes it anew, under the
    // name it had and with the own address, without a session; false when
    // it cannot be made now (it stays gone, to be tried again).
    virtual bool remakeAdapter() { return true; }
    // The name the system gave the adapter when it was last made
    // ("zoktun-s1"), kept while it is gone; empty before it was first made
    // (or where the adapter has none).
    virtual std::string getInterfaceName() const { return {}; }
    // Ok with one "IP" message in out; Null when nothing waits; NotImplemented
    // for a packet that was dropped; NotFound when the adapter is gone.
    virtual ZOKResult recvMsg(MessagePtr& out) = 0;
    virtual ZOKResult sendMsg(const MessagePtr& message) = 0;
    // One packet's bytes, as sendMsg writes an "IP" message's payload.
    virtual ZOKResult sendPacket(const uint8_t* packet, size_t length);
    // The next packet as recvMsg would give it, without a message: Ok with
    // its bytes at `packet` (`length` of them, at most Message::kMaxPayload),
    // which stay valid until releasePacket; Null when nothing waits,
    // NotImplemented for a packet dropped, other failures as recvMsg. One
    // packet is held at a time. The base takes it through recvMsg.
    virtual ZOKResult receivePacket(const uint8_t*& packet, size_t& length);
    virtual void releasePacket(const uint8_t* packet);
    virtual bool sendsFromAnyThread() const { return false; }
    virtual bool isRecvReady() = 0;
    virtual bool isSendReady() = 0;
    // An adapter that holds back log lines a peer can cause (a LogLimiter):
    // flushLog writes the counts whose period is over, logDueMs says when the
    // next is due (0: now; -1: nothing held back), as on ChannelIF.
    virtual void flushLog() {}
    virtual int64_t logDueMs() const { return -1; }

protected:
    int id = -1;
    std::string name = "Unknown";
    IPv4Address ownAddress;
    IPv4Address subnetMask{"255.255.255.252"};
    IPv4Address p2pAddress;
    // Largest packet in bytes the adapter moves; 0 until a subclass sets it.
    uint32_t maxPacketSize = 0;

private:
    MessagePtr heldPacket;  // the base's receivePacket: the message it came in
};
