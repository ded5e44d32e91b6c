// CSmart: the drive's SMART attribute and threshold tables and the checks on them.
#pragma once

#include "ata/cata.h"

class CSmart : public virtual CAta {
public:
};
