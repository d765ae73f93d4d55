/*
 * Reads and writes a preset: its own value and optional list, then the embedded root section. That
 * section's header is consumed without a check before ReadRootFields.
 */
#include "particles/engine/trees/TreePreset.h"

void KXI_PtclSysPreset::ReadBody(ArchiveReader ar, std::int32_t version)
{
    presetValue = ar.ReadDword();
    // Records older than kListVersion carry no list, and presetList keeps its current contents.
    if (version >= kListVersion)
        ReadCountedVector(ar, presetList, kInt32Bytes, [](ArchiveReader r) { return r.ReadDword(); });
    ar.ReadSectionHeader();
    ReadRootFields(ar);
}

void KXI_PtclSysPreset::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteLong(kWrittenVersion);
    ar->WriteDword(presetValue);
    ar->WriteLong(static_cast<std::int32_t>(presetList.size()));
    for (std::uint32_t value : presetList)
        ar->WriteDword(value);
    KXI_PSTree_Root::Save(ar);
}

int KXI_PtclSysPreset::GetKind() const
{
    // Returns the base scene-object kind and skips the root's particle-system kind.
    return DS_ABObj_Constructor::GetKind();
}
