// The vertex and index buffer bound to the device, and the shared dynamic buffers that most immediate
// drawing goes through.
#pragma once

#include "D3dIndexBuffer.h"
#include "D3dVertexBuffer.h"

#include <cstdint>

// Names the shared buffers (NULL: none). The application creates them after the device and after every
// reset: D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, D3D_DYNAMIC_VB_VERTICES) and
// D3dIbCreate(D3D_BUFFER_DYNAMIC, D3D_DYNAMIC_IB_INDICES).
void D3dSetDynamicVb(D3dVertexBuffer* vb);
void D3dSetDynamicIb(D3dIndexBuffer* ib);
D3dVertexBuffer* D3dGetDynamicVb();
D3dIndexBuffer* D3dGetDynamicIb();
// Frees the shared buffers and forgets them. Safe to repeat: a reset that failed after the buffers were
// freed runs it again before the next try.
void D3dFreeDynamicBuffers();

int D3dDynamicVbLock(int n);
int D3dDynamicVbUnlock();
uint16_t* D3dDynamicIbLock(int n);
int D3dDynamicIbUnlock();

// Sets the format and stream 0 when vb is not the bound buffer. -1 for NULL or a failed call.
int D3dVbBind(D3dVertexBuffer* vb);
// Sets the indices with the bound vertex buffer's baseVertex as the base vertex index, every time, since
// that base changes with every vertex lock. -1 for NULL, no bound vertex buffer or one never locked.
int D3dIbBind(D3dIndexBuffer* ib);
int D3dDynamicVbBind();
int D3dDynamicIbBind();
D3dVertexBuffer* D3dGetBoundVb();
D3dIndexBuffer* D3dGetBoundIb();
// After a device reset: the next bind reaches the device again.
void D3dForgetBufferBindings();

// The index buffer of the last index lock (NULL when none, or freed since).
D3dIndexBuffer* D3dGetWrittenIb();
void D3dBindingSetWrittenIb(D3dIndexBuffer* ib);

// Called by the buffer frees so that nothing keeps pointing at a freed buffer.
void D3dBindingDropVb(const D3dVertexBuffer* vb);
void D3dBindingDropIb(const D3dIndexBuffer* ib);
