// Built with the 32-bit compiler only (compile, no link): the records' sizes and offsets in a
// 32-bit build, with 4-byte pointers and handles.
#include "sdk/VandrelAPI.h"

#if defined(_WIN64)
#error "this check is for the 32-bit compiler"
#endif

// Checks at compile time that the plug-in interface's records keep fixed sizes and member offsets
// when pointers take four bytes. Nothing here runs: a changed layout stops the compile at the
// assertion it breaks. The pointer-size check comes first because the offsets after it depend on
// that width.
static_assert(sizeof(void*) == 4);
static_assert(sizeof(NTVERTEX) == 32);
static_assert(sizeof(MATERIAL) == 68);
// Vtx and Idx take four bytes each, so nVtx begins at 8; wider pointers would move the members
// behind them.
static_assert(offsetof(MESHGROUPEX, Vtx) == 0 && offsetof(MESHGROUPEX, Idx) == 4);
static_assert(offsetof(MESHGROUPEX, nVtx) == 8 && offsetof(MESHGROUPEX, nIdx) == 12);
static_assert(offsetof(MESHGROUPEX, MtrlIdx) == 16 && offsetof(MESHGROUPEX, TexIdx) == 20);
static_assert(offsetof(MESHGROUPEX, UsrFlag) == 24 && offsetof(MESHGROUPEX, TexIdxEx) == 32);
static_assert(offsetof(MESHGROUPEX, TexMixEx) == 36 && sizeof(MESHGROUPEX) == 40);
static_assert(sizeof(SurftileSpec) == 24);
// Four bytes for mesh at 16 put tex at 20, and tex ends the record at 24.
static_assert(offsetof(SurftileSpec, mesh) == 16 && offsetof(SurftileSpec, tex) == 20);
static_assert(sizeof(BEACONLIGHTSPEC) == 64);
static_assert(offsetof(BEACONLIGHTSPEC, size) == 16 && offsetof(BEACONLIGHTSPEC, active) == 56);
static_assert(sizeof(ANIMATION) == 24);
static_assert(offsetof(PARTICLESTREAMSPEC, srcsize) == 8);
static_assert(offsetof(PARTICLESTREAMSPEC, ltype) == 64);
static_assert(offsetof(PARTICLESTREAMSPEC, levelmap) == 68);
static_assert(offsetof(PARTICLESTREAMSPEC, atmsmap) == 88);
static_assert(offsetof(PARTICLESTREAMSPEC, tex) == 112);
static_assert(offsetof(ATMCONST, horizonalt) == 64 && offsetof(ATMCONST, color0) == 72);
static_assert(sizeof(VCDISPLAYSPEC) == 8);
static_assert(sizeof(VideoSettings) == 24);
