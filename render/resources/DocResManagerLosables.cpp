/*
 * Keeps a per-thread current owner and a name-ordered registry of losable objects. Each object, on
 * construction or copy, takes a GUID name and enters the current manager's registry with the
 * thread's current owner. On destruction it removes its name through a weak handle, so a registry
 * already destroyed is skipped. Device notifications first gather the selected names, then look
 * each one up again, so an entry removed by a callback is not called and an entry added during the
 * walk is not reached.
 */
#include "render/resources/DocResManagerLosables.h"

#include <vector>

#include "platform/crt/Guid.h"
#include "platform/gfx/Texture.h"
#include "render/resources/DocResManager.h"

namespace {

// Per thread, so a scope on one thread never changes the owner recorded by objects made on
// another.
thread_local LosableOwner t_currentOwner = nullptr;

} // namespace

// Saving the owner already in force is what lets scopes nest: each destructor puts back exactly
// what its constructor replaced.
LosableOwnerScope::LosableOwnerScope(LosableOwner owner) : m_previous(t_currentOwner)
{
    t_currentOwner = owner;
}

LosableOwnerScope::~LosableOwnerScope()
{
    t_currentOwner = m_previous;
}

LosableOwner CurrentLosableOwner()
{
    return t_currentOwner;
}

void LosableRegistry::Set(const LinkKey& name, KXI_LosableObj* object, LosableOwner owner)
{
    if (!object) {
        m_entries.erase(name);
        return;
    }
    // emplace leaves an existing entry untouched, so a duplicate name keeps its first object and
    // owner.
    m_entries.emplace(name, Entry{object, owner});
}

LosableOwner LosableRegistry::OwnerOf(const LinkKey& name) const
{
    const auto found = m_entries.find(name);
    return found != m_entries.end() ? found->second.owner : nullptr;
}

template <class Select, class Call>
void LosableRegistry::ForEachEntry(Select select, Call call)
{
    // Objects may come and go while they are called: walk a snapshot of
    // the names and look each one up again.
    std::vector<LinkKey> names;
    names.reserve(m_entries.size());
    // Owners are tested once, while the names are gathered; the second loop only checks that each
    // name still exists.
    for (const auto& [name, entry] : m_entries) {
        if (select(entry.owner))
            names.push_back(name);
    }
    for (const LinkKey& name : names) {
        const auto found = m_entries.find(name);
        if (found != m_entries.end())
            call(*found->second.object);
    }
}

void LosableRegistry::NotifyLost()
{
    ForEachEntry([](LosableOwner) { return true; }, [](KXI_LosableObj& object) { object.OnLostDevice(); });
}

void LosableRegistry::NotifyReset()
{
    ForEachEntry([](LosableOwner) { return true; }, [](KXI_LosableObj& object) { object.OnResetDevice(); });
}

void LosableRegistry::NotifyLostOf(LosableOwner owner)
{
    ForEachEntry([owner](LosableOwner entryOwner) { return entryOwner == owner; },
                 [](KXI_LosableObj& object) { object.OnLostDevice(); });
}

void LosableRegistry::NotifyResetOf(LosableOwner owner)
{
    // Unlike NotifyLostOf, this also reaches entries with no owner, which every slide may use.
    ForEachEntry([owner](LosableOwner entryOwner) { return entryOwner == owner || entryOwner == nullptr; },
                 [](KXI_LosableObj& object) { object.OnResetDevice(); });
}

std::vector<gfx::Texture*> LosableRegistry::RenderTargetsWithoutStorageOf(LosableOwner owner) const
{
    std::vector<gfx::Texture*> targets;
    for (const auto& [name, entry] : m_entries) {
        if (entry.owner == owner)
            entry.object->CollectRenderTargets(targets);
    }
    // Nulls and textures that already have storage are removed after collecting. The result
    // follows entry name order, then each object's own collection order.
    std::erase_if(targets, [](const gfx::Texture* texture) { return !texture || texture->HasStorage(); });
    return targets;
}

LinkKey MakeGuidName()
{
    return LinkKey{crt::FormatGuidWide(crt::CreateGuid()), 0};
}

KXI_LosableObj::KXI_LosableObj()
{
    Register();
}

KXI_LosableObj::KXI_LosableObj(const KXI_LosableObj&)
{
    Register();
}

KXI_LosableObj::~KXI_LosableObj()
{
    // lock fails once the registry is destroyed, and then there is no entry to remove.
    if (const auto registry = m_registry.lock())
        registry->Set(m_name, nullptr);
}

void KXI_LosableObj::Register()
{
    m_name = MakeGuidName();
    DS_DocResManager* manager = CurrentDocResManager();
    // Without a manager the object keeps its name but no registry handle, so IsRegistered reports
    // false.
    if (!manager)
        return;
    m_registry = manager->LosableRegistryHandle();
    manager->Losables().Set(m_name, this, CurrentLosableOwner());
}
