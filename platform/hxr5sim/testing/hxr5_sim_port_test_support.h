// HXR5SimPortFixture: the test fixture of one simulated card on a bus of its
// own, open through a port of that bus. Tests only.
#pragma once

#include <gtest/gtest.h>

#include "hxr5_sim_test_support.h"

// One card on a bus of its own, open through a port of that bus.
class HXR5SimPortFixture : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_EQ(bus.Add(Options()), 0) << bus.error;
        port = std::make_unique<HXR5SimDevicePort>(bus.name);
        ASSERT_EQ(port->Open(HXR5SimDevicePort::DevicePath(bus.name, 0), false, handle), 0u);
        card = port->CardOf(handle);
        ASSERT_TRUE(card);
    }
    void TearDown() override {
        if (port && handle != HXR5DevicePort::kInvalidHandle)
            port->Close(handle);
    }
    // The card's profile; tests override it to change the card.
    virtual HXR5SimProfile::Options Options() {
        HXR5SimProfile::Options options;
        options.serial = "QX123456";
        return options;
    }
    uint32_t Register(uint32_t number) {
        uint32_t value = 0;
        EXPECT_EQ(card->ReadRegister(number, value), 0u) << "register " << number;
        return value;
    }
    uint32_t Send(uint32_t id, std::vector<uint8_t>& record, uint32_t replySize = 0) {
        return HXR5SimTestSend(*port, handle, id, record, replySize);
    }

    HXR5SimTestBus bus;
    std::unique_ptr<HXR5SimDevicePort> port;
    HXR5DevicePort::Handle handle = HXR5DevicePort::kInvalidHandle;
    std::shared_ptr<HXR5SimCard> card;
};

// The same with FIFOs of four words, to fill them.
class HXR5SimSmallFifoFixture : public HXR5SimPortFixture {
public:
    HXR5SimProfile::Options Options() override {
        HXR5SimProfile::Options options;
        options.fifoDepth = 4;
        return options;
    }
};
