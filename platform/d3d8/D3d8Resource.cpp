/*
 * Enrolls each resource that has a device with that device, and removes it again on destruction
 * unless orphaned.
 */
#include "D3d8Resource.h"

#include "D3d8Device.h"

D3d8Resource::D3d8Resource(D3d8Device* device, D3DPOOL pool, int implicit)
    : mTracker(device), mPool(pool), mImplicit(implicit)
{
    if (mTracker)
        mTracker->Track(this);
}

D3d8Resource::~D3d8Resource()
{
    if (mTracker)
        mTracker->Untrack(this);
}
