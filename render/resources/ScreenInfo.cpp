/*
 * Finds the ScreenInfo of this thread's resource manager through its ScreenInfoOwner base, and
 * falls back to one shared read-only default.
 */
#include "render/resources/ScreenInfo.h"

#include "objectmodel/DocumentClasses.h"

namespace {

const ScreenInfo& DefaultScreenInfo()
{
    // Built once, on first use, under the static-initialisation guard.
    static const ScreenInfo defaultRecord;
    return defaultRecord;
}

} // namespace

ScreenInfo* GetCurrentScreenInfoForWriting()
{
    // Null when no manager is current or it does not derive from ScreenInfoOwner.
    auto* owner = dynamic_cast<ScreenInfoOwner*>(g_DocResManagerTls);
    return owner ? &owner->ScreenInfoRecord() : nullptr;
}

const ScreenInfo& GetScreenInfo()
{
    const ScreenInfo* current = GetCurrentScreenInfoForWriting();
    return current ? *current : DefaultScreenInfo();
}
