// The lines of a track entity file's "Entities" section: "name class [parent]", one entity per line.
#pragma once

#include "Ent.h"
#include "EntClass.h"

constexpr const char* kEntityFileSection = "Entities";
// The loader's table holds this many entities of one file.
constexpr int kEntityFileMaxEntities = 1024;
// Longer lines are cut before they are split.
constexpr int kEntityFileLineSize = 512;

struct EntityFileLine
{
    // Cut to the field sizes, so that a long name matches the cut name its entity carries.
    char name[kEntNameSize];
    char className[kEntClassNameSize];
    // "" when the line names no parent.
    char parent[kEntNameSize];
};

enum EntityFileLineKind
{
    ENTITY_LINE_SKIP = 0,
    ENTITY_LINE_ENTITY = 1,
    // A name without a class.
    ENTITY_LINE_BAD = -1,
};

// Blank lines and comment lines (the first token has '/' as its first or second character) are skipped.
// Tokens beyond the third are ignored.
int EntityFileParseLine(const char* line, EntityFileLine* out);
