/*
 * Splits one text line into at most three tokens separated by white space and classifies it by how
 * many it finds. Tokens that are too long are cut to fit their fields.
 */
#include "EntityFile.h"

#include <cstring>

namespace
{
int IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Copies the token at *cursor into out (cut to size - 1) and moves the cursor past it. 0 when none is left.
int NextToken(const char** cursor, char* out, size_t size)
{
    const char* p = *cursor;
    while (*p && IsSeparator(*p))
        p++;
    const char* start = p;
    while (*p && !IsSeparator(*p))
        p++;
    *cursor = p;
    size_t length = static_cast<size_t>(p - start);
    // Leaves room for the terminator, so size must be at least 1. With size 4, "Mower" is stored
    // as "Mow" and the cursor still moves past all five letters.
    size_t kept = length < size - 1 ? length : size - 1;
    memcpy(out, start, kept);
    out[kept] = '\0';
    return length > 0;
}

int IsComment(const char* token)
{
    return token[0] == '/' || (token[0] && token[1] == '/');
}
} // namespace

int EntityFileParseLine(const char* line, EntityFileLine* out)
{
    if (!line || !out)
        return ENTITY_LINE_SKIP;
    // Fields that an early return does not reach stay empty strings.
    memset(out, 0, sizeof *out);
    const char* cursor = line;
    if (!NextToken(&cursor, out->name, sizeof out->name))
        return ENTITY_LINE_SKIP;
    if (IsComment(out->name))
        return ENTITY_LINE_SKIP;
    if (!NextToken(&cursor, out->className, sizeof out->className))
        return ENTITY_LINE_BAD;
    NextToken(&cursor, out->parent, sizeof out->parent);
    return ENTITY_LINE_ENTITY;
}
