/*
 * Each read looks the stored serial up again: a freed or replaced node clears the link, while a
 * dead one reads as NULL but stays remembered.
 */
#include "EntLink.h"

#include "Obj3Base.h"

void EntLink::Set(Ent* e)
{
    node = e;
    serial = e ? e->serial : 0;
}

Ent* EntLink::Get()
{
    if (!node)
        return nullptr;
    if (EntFindSerial(serial) != node)
    {
        Set(nullptr);
        return nullptr;
    }
    if (node->dead || !node->object)
        return nullptr;
    return node;
}

Obj3Base* EntLink::Object()
{
    Ent* e = Get();
    return e ? static_cast<Obj3Base*>(e->object) : nullptr;
}
