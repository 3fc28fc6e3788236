// MBChannel: the channel of a tunnel through an HXR5 card's mailbox. It is
// given its card's registry entry and keeps it (and so the card object) alive
// while it exists. In the server role it gives
// its Mailbox the hooks that reach the card: register reads and writes
// through the card object, whole-block transfers as 'mail' driver messages;
// frames are then taken by a receiver thread of the channel and the run loop
// waits on its descriptor. Its name is the card's model and serial number.
// The run loop calls it; the receiver thread only receives.
#pragma once

#include <memory>
#include <string>

#include "card_entry.h"
#include "channel_if.h"
#include "mailbox.h"
#include "mailbox_receiver.h"

class MBChannel : public ChannelIF {
public:
    // card: the entry of the settings' card id; null when there is none (the
    // channel then cannot serve).
    MBChannel(const QuillorSettings& settings, CardEntryPtr card);
    ~MBChannel() override;

    // Clears both FIFOs; false (nothing else changed) when that fails.
    bool connect() override;
    bool stop() override;
    bool initServer() override;
    bool initClient() override;
    bool isRecvReady() override;
    bool isSendReady() override;
    // A blocking receive is not offered (Error).
    ZOKResult receive(MessagePtr& out, bool blocking) override;
    ZOKResult sendMessage(const MessagePtr& message) override;
    bool isConnected() override { return connected; }
    void onSendTimeout() override;
    void onRecvTimeout() override;
    int getWaitDescriptor() const override;
    bool hasPendingReceive() const override;

    const CardEntryPtr& getCardEntry() const { return card; }
    Mailbox& getMailbox() { return mailbox; }

private:
    // One 'mail' transfer of the card: direction 1 sends, 2 receives.
    ZOKResult transfer(void* data, uint32_t length, uint32_t timeoutMs, uint32_t delayUs, uint32_t direction);

    CardEntryPtr card;
    bool connected = false;
    Mailbox mailbox;
    std::unique_ptr<MailboxReceiver> receiver;  // with the transfer hooks
};
