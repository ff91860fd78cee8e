/*
 * Forwards update and render calls to optional plain functions.
 */
#include "Callback.h"

int Callback::Update(float dt, int)
{
    return mUpdateFunction ? mUpdateFunction(dt) : 1;
}

int Callback::Render()
{
    return mRenderFunction ? mRenderFunction(this) : 1;
}
