// The storage thread: how long a small order waits behind large ones that
// were dropped, how long deleting a device takes with dropped orders queued,
// and the process's resident size once storage the thread made is deleted.
// Each device's maker is started (its thread, its context) before timing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/HeadlessContext.h"
#include "platform/gfx/StorageMaker.h"

namespace gfx {
namespace {

constexpr int kDroppedOrders = 8;
constexpr std::uint32_t kLargeSide = 4096, kSmallSide = 16;

std::unique_ptr<Device> MakeStorageDevice(benchmark::State& state)
{
    std::string error;
    std::unique_ptr<Device> device = CreateHeadlessDevice(64, 64, &error);
    if (!device)
        state.SkipWithError(error.c_str());
    return device;
}

// A picture's texture, without storage: only its kind is ordered.
Ref<Texture> MakeUnfilledPicture(Device& device, std::uint32_t side)
{
    Texture* texture = nullptr;
    device.CreateTexture(side, side, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture);
    return Ref<Texture>::Adopt(texture);
}

// Orders `picture`'s storage `count` times and drops the orders.
void OrderAndDrop(Device& device, const Texture& picture, int count)
{
    std::vector<StorageOrder> orders;
    for (int i = 0; i < count; ++i)
        orders.push_back(device.OrderStorage(picture));
}

// Starts the device's maker, and waits until it has nothing left to make.
bool SettleMaker(Device& device, const Texture& small)
{
    return !device.OrderStorage(small).Take().Empty();
}

double ResidentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / double(1 << 20);
}

// A 16 x 16 order behind 8 dropped 4096 x 4096 ones, until it is taken.
void BM_OrderBehindDroppedOrders(benchmark::State& state)
{
    std::unique_ptr<Device> device = MakeStorageDevice(state);
    if (!device)
        return;
    Ref<Texture> large = MakeUnfilledPicture(*device, kLargeSide);
    Ref<Texture> small = MakeUnfilledPicture(*device, kSmallSide);
    if (!SettleMaker(*device, *small)) {
        state.SkipWithError("the maker does not run");
        return;
    }
    OrderAndDrop(*device, *large, kDroppedOrders); // warm-up
    SettleMaker(*device, *small);
    const std::uint64_t made = StorageMaker::StoragesMade();
    for (auto _ : state) {
        OrderAndDrop(*device, *large, kDroppedOrders);
        benchmark::DoNotOptimize(device->OrderStorage(*small).Take());
    }
    state.counters["made_per_round"] =
        double(StorageMaker::StoragesMade() - made) / double(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_OrderBehindDroppedOrders)->Unit(benchmark::kMillisecond)->UseRealTime();

// Deleting a device whose maker has 8 dropped 4096 x 4096 orders queued.
void BM_DeviceDeletedWithDroppedOrders(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Device> device = MakeStorageDevice(state);
        if (device) {
            Ref<Texture> large = MakeUnfilledPicture(*device, kLargeSide);
            Ref<Texture> small = MakeUnfilledPicture(*device, kSmallSide);
            SettleMaker(*device, *small);
            OrderAndDrop(*device, *large, kDroppedOrders);
        }
        state.ResumeTiming();
        if (!device)
            break;
        device.reset();
    }
}
BENCHMARK(BM_DeviceDeletedWithDroppedOrders)->Unit(benchmark::kMillisecond)->UseRealTime();

// The resident size deleted side x side textures made on the storage thread
// leave held: resident after the last one's deletion minus resident before
// the first was ordered (and, for scale, what one adds while it is held).
void BM_ResidentAfterStorageDeleted(benchmark::State& state)
{
    std::unique_ptr<Device> device = MakeStorageDevice(state);
    if (!device)
        return;
    const auto side = std::uint32_t(state.range(0));
    Ref<Texture> picture = MakeUnfilledPicture(*device, side);
    Ref<Texture> small = MakeUnfilledPicture(*device, kSmallSide);
    SettleMaker(*device, *small);
    const double before = ResidentMiB();
    double held = 0, after = 0;
    for (auto _ : state) {
        const double start = ResidentMiB();
        SpareStorage storage = device->OrderStorage(*picture).Take();
        held = ResidentMiB() - start;
        storage = {};
        after = ResidentMiB();
    }
    state.counters["held_MiB"] = held;
    state.counters["left_after_delete_MiB"] = after - before;
}
BENCHMARK(BM_ResidentAfterStorageDeleted)->Arg(4096)->Arg(8192)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace gfx
