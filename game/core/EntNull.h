// "EntNull": the plain grouping node of the root tree and the world skeleton.
#pragma once

#include "EntClassOf.h"

class EntNull : public EntClassOf<EntNull, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "EntNull";

    ~EntNull() override;
};
