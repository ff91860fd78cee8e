#include "EntGame.h"

namespace
{
// Passed by every property declaration; nothing interprets it.
constexpr int kPropertyFlags = 3;
constexpr char kDefaultName[] = "!";
} // namespace

EntGame::~EntGame() = default;

void EntGame::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&EntGame::mName), kEntNameSize, kDefaultName, kPropertyFlags);
}

int EntGame::GameEvent(int, int)
{
    return 0;
}

int EntGame::Reserved82(int)
{
    return 1;
}
