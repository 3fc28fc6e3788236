// Cost of a register request through the card object against the same
// request sent straight to the simulated driver's port, side by side in one
// run (trace off in both): what the transport adds on the hot path.
#include <benchmark/benchmark.h>

#include "chxr5_card.h"
#include "hxr5_register_ioctl.h"
#include "hxr5_sim_test_support.h"

namespace {

struct DriverInterfaceBench {
    DriverInterfaceBench() {
        bus.Add();
        port = std::make_shared<HXR5SimDevicePort>(bus.name);
        card = std::make_unique<CHXR5Card>(0, "", port);
        port->Open(HXR5SimDevicePort::DevicePath(bus.name, 0), true, handle);
        std::shared_ptr<HXR5SimCard> sim = port->CardOf(handle);
        HXR5SimCard::Guard guard(*sim);
        sim->Shared().traceEnabled = 0;
    }
    ~DriverInterfaceBench() { port->Close(handle); }
    HXR5SimTestBus bus;
    std::shared_ptr<HXR5SimDevicePort> port;
    std::unique_ptr<CHXR5Card> card;
    HXR5DevicePort::Handle handle = HXR5DevicePort::kInvalidHandle;
};

void BM_PortRegisterRead(benchmark::State& state) {
    DriverInterfaceBench b;
    HXR5RegisterIoctl record(HXR5IoctlHeader::kFlagGet, 300, 0, 0xFFFFFFFF, 0);
    for (auto _ : state) {
        uint32_t returned = 0;
        b.port->IoControl(b.handle, 0x221800, &record, sizeof record, &record, sizeof record, returned);
        benchmark::DoNotOptimize(record.value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortRegisterRead);

void BM_CardRegisterRead(benchmark::State& state) {
    DriverInterfaceBench b;
    for (auto _ : state) {
        uint32_t value = 0;
        b.card->ReadRegister(300, value, 0xFF00, 8);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CardRegisterRead);

void BM_CardRegisterWrite(benchmark::State& state) {
    DriverInterfaceBench b;
    uint32_t value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(b.card->WriteRegister(300, ++value, 0xFF00, 8));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CardRegisterWrite);

}  // namespace
