/*
 * Ties the fields of surface and pair records to named keys, so that a single VarDbLoad call fills
 * a whole record from one section. Each of the two record types shares one key table among its
 * instances: the constructor that finds the count at 0 builds it, and the destructor that brings
 * the count back to 0 frees it. The tables hold field offsets, not addresses, so LoadFrom can use
 * the same table for any instance by passing its own this pointer.
 */
#include "Surface.h"

#include "VarDb.h"

#include <cstddef>

namespace
{
// Must match the number of VarDbAdd calls in CreateSurfaceVars; a new key needs both changed.
constexpr int kSurfaceVarCount = 9;
constexpr int kPairVarCount = 4;

VarDb* sSurfaceVars = nullptr;
int sSurfaces = 0;
VarDb* sPairVars = nullptr;
int sPairs = 0;

VarDb* CreateSurfaceVars()
{
    VarDb* db = VarDbCreate(kSurfaceVarCount);
    if (!db)
        return nullptr;
    VarDbAddString(db, "name", offsetof(Surface, name), kSurfaceNameSize, "!", 0);
    VarDbAddFloat(db, "mu1", offsetof(Surface, mu1), 0, 0, kSurfaceValueMax, 0);
    VarDbAddFloat(db, "mu2", offsetof(Surface, mu2), 0, 0, kSurfaceValueMax, 0);
    VarDbAddFloat(db, "elasticity", offsetof(Surface, elasticity), 0, 0, kSurfaceValueMax, 0);
    VarDbAddInt(db, "flags", offsetof(Surface, flags), 0, 0, 0, 0);
    VarDbAddFloat(db, "slip1", offsetof(Surface, slip1), 0, 0, kSurfaceValueMax, 0);
    VarDbAddFloat(db, "slip2", offsetof(Surface, slip2), 0, 0, kSurfaceValueMax, 0);
    VarDbAddInt(db, "cats", offsetof(Surface, cats), -1, 0, -1, 0);
    VarDbAddInt(db, "collideCats", offsetof(Surface, collideCats), -1, 0, -1, 0);
    return db;
}

VarDb* CreatePairVars()
{
    VarDb* db = VarDbCreate(kPairVarCount);
    if (!db)
        return nullptr;
    VarDbAddFloat(db, "mu1", offsetof(SurfaceInterface, mu1), 0, 0, kSurfaceValueMax, 0);
    VarDbAddFloat(db, "mu2", offsetof(SurfaceInterface, mu2), 0, 0, kSurfaceValueMax, 0);
    VarDbAddFloat(db, "elasticity", offsetof(SurfaceInterface, elasticity), 0, 0, kSurfaceValueMax, 0);
    VarDbAddInt(db, "flags", offsetof(SurfaceInterface, flags), 0, 0, 0, 0);
    return db;
}
} // namespace

Surface::Surface()
{
    // The count rises even when the table cannot be made, so later surfaces do not retry until the
    // count is back at 0; meanwhile LoadFrom returns -1 and leaves the fields as they are.
    if (sSurfaces++ == 0)
        sSurfaceVars = CreateSurfaceVars();
}

Surface::~Surface()
{
    if (--sSurfaces > 0)
        return;
    VarDbFree(sSurfaceVars);
    sSurfaceVars = nullptr;
}

VarDb* Surface::Vars()
{
    return sSurfaceVars;
}

int Surface::LoadFrom(const char* section)
{
    if (!sSurfaceVars)
        return -1;
    // SurfaceTable::Load calls this between SlTextLoad and SlTextUnload, while the file's text is
    // loaded.
    return VarDbLoad(sSurfaceVars, nullptr, section, this);
}

SurfaceInterface::SurfaceInterface()
{
    if (sPairs++ == 0)
        sPairVars = CreatePairVars();
}

SurfaceInterface::~SurfaceInterface()
{
    if (--sPairs > 0)
        return;
    VarDbFree(sPairVars);
    sPairVars = nullptr;
}

VarDb* SurfaceInterface::Vars()
{
    return sPairVars;
}

int SurfaceInterface::LoadFrom(const char* section)
{
    if (!sPairVars)
        return -1;
    return VarDbLoad(sPairVars, nullptr, section, this);
}
