// The storage thread: storage ordered for pictures is made on a context of
// its own and adopted by the drawing thread; orders dropped before the maker
// came to them are never made, and storage the drawing thread deletes is
// freed. The maker's count of what it made tells which orders were made.

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

#include "platform/gfx/StorageMaker.h"
#include "tests/platform/gfx/GfxTestSupport.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/LiveHeap.h"

namespace gfx::test {
namespace {

// Contents of one colour in every level, written a row at a time.
class OneColourContents final : public TextureContents {
public:
    explicit OneColourContents(std::uint32_t colour) : colour_(colour) {}
    bool Fill(Texture& texture) override
    {
        for (std::uint32_t level = 0; level < texture.GetLevelCount(); ++level) {
            SurfaceDesc desc;
            texture.GetLevelDesc(level, &desc);
            const std::vector<std::uint32_t> row(desc.width, colour_);
            const auto bytes = std::as_bytes(std::span(row));
            for (std::uint32_t y = 0; y < desc.height; ++y)
                if (texture.WriteLevelRows(level, y, y + 1,
                                           {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}) != kOk)
                    return false;
        }
        return true;
    }

private:
    std::uint32_t colour_;
};

// Holds the storage maker at the orders it comes to while the test holds
// it, until the test lets it go or the maker is told to stop (its device is
// deleted on the test's thread, which then waits for the maker). A maker
// held longer than a long wait goes on, and the test fails.
class HeldMaker {
public:
    HeldMaker()
    {
        SetStorageMakerHookForTesting([state = state_](StorageMakerStep step) {
            if (step == StorageMakerStep::Stopping) {
                LetGo(*state);
                return;
            }
            std::unique_lock lock(state->mutex);
            if (!state->holding)
                return;
            state->held = true;
            state->changed.notify_all();
            EXPECT_TRUE(testsupport::WaitUntil(state->changed, lock, [&] { return !state->holding; },
                                               "the test to let the held maker go"));
            state->held = false;
        });
    }
    ~HeldMaker()
    {
        SetStorageMakerHookForTesting({});
        LetGo(*state_);
    }
    HeldMaker(const HeldMaker&) = delete;
    HeldMaker& operator=(const HeldMaker&) = delete;

    // The maker stops at the next order it comes to, and stays there.
    void Hold()
    {
        std::lock_guard lock(state_->mutex);
        state_->holding = true;
    }
    // Waits until the maker is held at an order.
    testing::AssertionResult WaitUntilHeld(std::string_view what)
    {
        std::unique_lock lock(state_->mutex);
        return testsupport::WaitUntil(state_->changed, lock, [&] { return state_->held; }, what);
    }
    // The maker makes the order it is held at, and those after it.
    void LetGo() { LetGo(*state_); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool held = false;
    };
    static void LetGo(State& state)
    {
        {
            std::lock_guard lock(state.mutex);
            state.holding = false;
        }
        state.changed.notify_all();
    }
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class StorageMakerTest : public DeviceTest {
protected:
    // A picture's texture, without storage until it is drawn or filled.
    Ref<Texture> MakePicture(std::uint32_t side)
    {
        Texture* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(side, side, 1, 0, Format::A8R8G8B8, Pool::Managed,
                                        std::make_shared<OneColourContents>(0xFF000000u), &texture),
                  kOk);
        return Ref<Texture>::Adopt(texture);
    }

    // Orders `count` storages of `picture`'s kind.
    std::vector<StorageOrder> Order(const Texture& picture, int count)
    {
        std::vector<StorageOrder> orders;
        for (int i = 0; i < count; ++i) {
            orders.push_back(device->OrderStorage(picture));
            EXPECT_FALSE(orders.back().Empty()) << "a headless context shares its objects with another thread";
        }
        return orders;
    }
};

// Storage ordered for a picture is made on another thread: the texture
// adopts it (counted as new storage once, nothing made at its fill) and
// draws its contents; storage of another size is not adopted, a render
// target gets no order, and an order dropped is let go.
TEST_F(StorageMakerTest, StorageOrderedOffTheDrawingThreadIsAdoptedByAPicture)
{
    const auto makePicture = [&](Device& on, std::uint32_t width, std::uint32_t colour) {
        Texture* texture = nullptr;
        EXPECT_EQ(on.CreateTexture(width, kHeight, 2, 0, Format::A8R8G8B8, Pool::Managed,
                                   std::make_shared<OneColourContents>(colour), &texture),
                  kOk);
        return Ref<Texture>::Adopt(texture);
    };
    Ref<Texture> picture = makePicture(*device, kWidth, 0xFF3366CC);
    Ref<Texture> narrower = makePicture(*device, kWidth / 2, 0xFF000000);
    StorageOrder order = device->OrderStorage(*picture);
    ASSERT_FALSE(order.Empty()) << "a headless context shares its objects with another thread";
    StorageOrder another = device->OrderStorage(*picture);
    const std::uint64_t made = device->TextureStoragesMade();
    SpareStorage storage = order.Take();
    ASSERT_FALSE(storage.Empty());
    EXPECT_TRUE(order.Empty());
    EXPECT_EQ(device->TextureStoragesMade(), made + 1);
    EXPECT_FALSE(narrower->AdoptStorage(storage));
    ASSERT_TRUE(picture->AdoptStorage(storage));
    EXPECT_TRUE(picture->FillFromContents());
    EXPECT_EQ(device->TextureStoragesMade(), made + 1);
    device->SetTexture(0, picture.Get());
    ASSERT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, kWidth, kHeight)), kOk);
    device->SetTexture(0, nullptr);
    EXPECT_EQ(ReadTarget(*device), std::vector<std::uint32_t>(kWidth * kHeight, 0xFF3366CCu));
    another = {};

    Ref<Texture> target = MakeRenderTarget(*device, 8, 8);
    EXPECT_TRUE(device->OrderStorage(*target).Empty());
}

// Orders are dropped on hide, a display change, a device loss or reset and
// at exit. The maker is held at the order it has begun while the rest are
// dropped: those it had not begun are skipped, so the order behind them is
// made without theirs, and a device deleted with orders queued ends without
// making them. The one it had begun is made either way.
TEST_F(StorageMakerTest, OrdersDroppedOrLeftWithTheDeviceAreNotMade)
{
    constexpr int kDropped = 8;
    Ref<Texture> picture = MakePicture(16);
    HeldMaker maker;

    std::uint64_t made = StorageMaker::StoragesMade();
    maker.Hold();
    StorageOrder begun = device->OrderStorage(*picture);
    ASSERT_TRUE(maker.WaitUntilHeld("the maker to begin the first order"));
    Order(*picture, kDropped); // dropped as they go
    StorageOrder behind = device->OrderStorage(*picture);
    maker.LetGo();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return behind.Ready(); }, "the order behind the dropped ones"));
    EXPECT_FALSE(behind.Take().Empty());
    EXPECT_FALSE(begun.Take().Empty());
    EXPECT_EQ(StorageMaker::StoragesMade() - made, 2u) << "orders dropped before the maker came to them were made";

    // Left queued with the device, dropped or kept: those kept give nothing
    // when taken afterwards.
    made = StorageMaker::StoragesMade();
    maker.Hold();
    begun = device->OrderStorage(*picture);
    ASSERT_TRUE(maker.WaitUntilHeld("the maker to begin the order before the device goes"));
    Order(*picture, kDropped);
    std::vector<StorageOrder> kept = Order(*picture, kDropped);
    picture = {};
    device.reset(); // tells the maker to stop, which lets it go
    EXPECT_EQ(StorageMaker::StoragesMade() - made, 1u) << "the device's end waited for orders no one can take";
    EXPECT_TRUE(begun.Take().Empty());
    for (StorageOrder& order : kept)
        EXPECT_TRUE(order.Take().Empty());
}

// The maker's context keeps nothing bound once an order is made: storage
// deleted on the drawing context is freed there and then, not when the maker
// makes its next order or the device goes.
TEST_F(StorageMakerTest, StorageMadeByTheMakerIsFreedWhenTheDrawingThreadDeletesIt)
{
    constexpr std::size_t kMade = 64u << 20, kFew = 4u << 20;
    Ref<Texture> large = MakePicture(4096);
    device->OrderStorage(*MakePicture(16)).Take(); // the maker and its context started
    const std::size_t before = testsupport::LiveHeapBytes();

    SpareStorage storage = device->OrderStorage(*large).Take();
    ASSERT_FALSE(storage.Empty());
    EXPECT_GT(testsupport::LiveHeapBytes(), before + kMade - kFew) << "the storage is held until deleted";
    storage = {};
    EXPECT_LT(testsupport::LiveHeapBytes(), before + kFew);
}

} // namespace
} // namespace gfx::test
