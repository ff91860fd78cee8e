#include "EntNull.h"

// Out of line so that the class's virtual table is emitted here only.
EntNull::~EntNull() = default;
