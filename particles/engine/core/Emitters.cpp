/*
 * Geometries turn a requested count into new particles. The point, circle and sector emitters
 * share EmitAround, which adds an offset drawn for each particle to the point's position. The
 * rectangle draws inside a box. The position array hands out stored positions that are not
 * occupied. Each position-array particle carries an IPR_ArrayPtclDeath that holds its slot index
 * and a weak reference to the shared store, and destroying that routine frees the slot again. The
 * counters turn elapsed time into a count: the even counter carries the unused fraction of rate
 * times time, and the random counter walks a schedule of random intervals.
 */
#include "particles/engine/core/Emitters.h"

#include <algorithm>

#include "objectmodel/Geometry.h"
#include "particles/engine/core/WholeFraction.h"
#include "platform/crt/Random.h"
#include "render/view/RenderContext.h"

namespace {

// (length, 0, 0) turned about Z by a random angle between from and to
// degrees (one draw, after the length's).
math::Vec3 RandomOffset(float length, float from, float to)
{
    math::Vec3 offset;
    RandomDirectionInArc(offset, length, from, to);
    return offset;
}

} // namespace

// The offset functor is called once per particle, in order, so its random draws follow particle
// order. A count of zero or less skips the loop and returns an empty list.
template <class Offset>
InnerParticleList::Handles KXI_PointImitter::EmitAround(std::int32_t count, Offset&& offset) const
{
    InnerParticleList::Handles out;
    for (std::int32_t i = 0; i < count; ++i)
        out.emplace_back(new InnerParticle(position.value + offset()));
    return out;
}

InnerParticleList::Handles KXI_PointImitter::Emit(std::int32_t count)
{
    // The offset is always zero, so every particle starts exactly at position.
    return EmitAround(count, [] { return math::Vec3{}; });
}

void KXI_PointImitter::CentreOnScreen()
{
    // With no render context the position is left unchanged.
    const RenderContext* context = g_RenderContextTls;
    if (!context)
        return;
    // For example, a 640 x 480 picture gives (320, 240, 0).
    position.SetValue({context->pictureWidth / 2.0f, context->pictureHeight / 2.0f, 0.0f}, nullptr);
}

InnerParticleList::Handles KXI_CircleImitter::Emit(std::int32_t count)
{
    return EmitAround(count, [this] {
        // The length is drawn before the angle. A diameter of 100 gives lengths in 0..50.
        const float length = crt::RandomUnit() * (diameter * 0.5f);
        return RandomOffset(length, 0.0f, 360.0f);
    });
}

InnerParticleList::Handles KXI_SectorImitter::Emit(std::int32_t count)
{
    return EmitAround(count, [this] {
        const float length = crt::RandomUnit() * static_cast<float>(distance.value);
        const float angle = static_cast<float>(direction.value);
        // For example, direction 90 with spread 60 gives the arc 60..120 degrees.
        const float half = static_cast<float>(direction.spread.value) / 2.0f;
        return RandomOffset(length, angle - half, angle + half);
    });
}

InnerParticleList::Handles KXI_RectImitter::Emit(std::int32_t count)
{
    const math::Vec3& c0 = area.corners[0].value;
    const math::Vec3& c3 = area.corners[3].value;
    InnerParticleList::Handles out;
    for (std::int32_t i = 0; i < count; ++i) {
        // Corners (0, 0) and (100, 50) give x in 0..100 and y in 0..50. If corner 3 lies below
        // corner 0, the draw still lands between the two corners.
        const float y = crt::RandomUnit() * (c3.y - c0.y) + c0.y;
        const float x = crt::RandomUnit() * (c3.x - c0.x) + c0.x;
        out.emplace_back(new InnerParticle({x, y, 0.0f}));
    }
    return out;
}

// ---- position array ---------------------------------------------------------------

KXI_PosArrImitter::KXI_PosArrImitter() : m_store(std::make_shared<EmitterPositionStore>()) {}

// Delegating to the default constructor gives the copy its own store, so its occupancy never
// touches the original's.
KXI_PosArrImitter::KXI_PosArrImitter(const KXI_PosArrImitter& other) : KXI_PosArrImitter()
{
    for (const EmitterPositionStore::Position& p : other.m_store->positions)
        AddPosition(p.x, p.y, p.z);
}

KXI_PosArrImitter::~KXI_PosArrImitter()
{
    // Emptying the store first means that a death routine which still reaches it finds its index
    // out of range and gives nothing back.
    m_store->positions.clear();
    m_store->freeList.clear();
}

void KXI_PosArrImitter::AddPosition(float x, float y, float z)
{
    // The index is pushed before the position, so size() is the new position's index. With three
    // positions, the new one is index 3 and is free at once.
    m_store->freeList.push_back(static_cast<std::int32_t>(m_store->positions.size()));
    m_store->positions.push_back({x, y, z, nullptr});
}

void KXI_PosArrImitter::ClearPositions()
{
    m_store->positions.clear();
    m_store->freeList.clear();
}

InnerParticleList::Handles KXI_PosArrImitter::Emit(std::int32_t count)
{
    InnerParticleList::Handles out;
    std::vector<std::int32_t>& freeList = m_store->freeList;
    for (std::int32_t i = 0; i < count && !freeList.empty(); ++i) {
        // This picks a random free slot and then erases it from the free list, which keeps the
        // order of the rest. For example, freeList {0, 2, 5} with c = 1 uses position 2 and leaves
        // {0, 5}.
        const auto c = static_cast<std::size_t>(crt::rand()) % freeList.size();
        const std::int32_t p = freeList[c];
        EmitterPositionStore::Position& place = m_store->positions[static_cast<std::size_t>(p)];
        ParticleHandle particle(new InnerParticle({place.x, place.y, place.z}));
        auto* death = new IPR_ArrayPtclDeath(p, m_store);
        // The occupant mark lets the death routine check that the slot is still its own.
        // ClearPositions and AddPosition reset the mark to null.
        place.occupant = death;
        particle->AddRoutine(ParticleRoutineHandle(death), false);
        out.push_back(std::move(particle));
        freeList.erase(freeList.begin() + static_cast<std::ptrdiff_t>(c));
    }
    return out;
}

IPR_ArrayPtclDeath::~IPR_ArrayPtclDeath()
{
    const std::shared_ptr<EmitterPositionStore> store = m_store.lock();
    if (!store || index < 0 || static_cast<std::size_t>(index) >= store->positions.size())
        return;
    EmitterPositionStore::Position& place = store->positions[static_cast<std::size_t>(index)];
    if (place.occupant != this)
        return; // the positions were read again since
    place.occupant = nullptr;
    // A freed index goes to the end of the free list, so the list is no longer in index order. The
    // draw is random, so order does not matter.
    store->freeList.push_back(index);
}

void ReadPositionArray(ArchiveReader ar, KXI_PosArrImitter& emitter)
{
    // Clearing first makes reading replace the positions rather than append to them. Every
    // position read in starts free.
    emitter.ClearPositions();
    const std::size_t count = ar.ReadCount(12);
    for (std::size_t i = 0; i < count; ++i) {
        const float x = ar.ReadFloat();
        const float y = ar.ReadFloat();
        const float z = ar.ReadFloat();
        emitter.AddPosition(x, y, z);
    }
}

void WritePositionArray(ArchiveWriter ar, const KXI_PosArrImitter& emitter)
{
    // The count comes first, then every position in index order, whether it is occupied or free.
    ar->WriteVersion(static_cast<std::int32_t>(emitter.PositionCount()));
    for (const EmitterPositionStore::Position& p : emitter.Store().positions) {
        ar->WriteFloat(p.x);
        ar->WriteFloat(p.y);
        ar->WriteFloat(p.z);
    }
}

// ---- counters ---------------------------------------------------------------------

std::int32_t KXI_EvenImitter::CountDue(float dt)
{
    // The even counter emits rate x 0.2 particles per second. With r = 20 per second and 0.13 s
    // accumulated, accumulator x r is 2.6. Taking 2 whole particles leaves 0.13 - 2/20 = 0.03 s,
    // which is 0.6 of a particle for the next call.
    const float r = rate.Scaled();
    // This test also rejects NaN. Time is not accumulated while the rate is zero, so no backlog
    // builds up.
    if (!(r > 0.0f))
        return 0;
    accumulator += dt;
    double due = 0.0;
    SplitWholeFraction(static_cast<double>(accumulator * r), due);
    const auto whole = static_cast<float>(due);
    accumulator -= whole / r;
    return ClampParticleCount(whole);
}

std::int32_t KXI_RndImitter::CountDue(float dt)
{
    elapsed += dt;
    std::int32_t count = 0;
    // One particle is counted for each scheduled time that has passed. With elapsed 2.0,
    // nextEmission 0 and intervals drawn as 0.8 and then 1.1, the loop counts at 0, 0.8 and 1.9,
    // then stops at 2.9 with a count of 3.
    while (elapsed > nextEmission) {
        if (count >= InnerParticleList::kMaxParticles) {
            nextEmission = elapsed; // drop the backlog
            break;
        }
        ++count;
        if (minimum.value == 0.0f && maximum.value == 0.0f)
            break; // one per call; the next emission time stays
        const float interval = crt::RandomUnit() * (maximum.value - minimum.value) + minimum.value;
        // A non-positive interval would never move the schedule forward. Breaking leaves
        // nextEmission where it is, so the next call counts again.
        if (!(interval > 0.0f))
            break;
        nextEmission += interval;
    }
    return count;
}
