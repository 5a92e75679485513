#pragma once
// The common base of the three activity commands (create, delete, modify), so that callers can
// tell an activity change from a reference-data change.

#include "app/Command.h"

class CActivityCommand : public CCommand {};
