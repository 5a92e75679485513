/*
 * Gives CObject's virtual destructor its one out-of-line definition.
 */
#include "framework/core/Object.h"

CObject::~CObject() = default;
