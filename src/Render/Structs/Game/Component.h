#pragma once
// The job, pack and component records live with the element record, which they refer to.
#include "Render/Structs/Game/Element.h"
